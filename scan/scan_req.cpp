#include "scan/scan_req.h"

#include "platform/translation.h"
#include "requests/field_ranges.h"
#include "requests/function_codes.h"

#include <algorithm>

void TScanRequest::SetAddress(int value) {
    address = std::clamp(value, 0, kMaxAddress);
}

void TScanRequest::SetLength(int value) {
    length = std::clamp(value, 1, kMaxLength);
}

void TScanRequest::SetFunction(int item) {
    function = item >= 0 && item < kFunctionItems ? item : -1;
}

std::optional<QString> TScanRequest::Refusal() const {
    if (!active || function < 0)
        return std::nullopt;
    const QString refusal = [this]() -> QString {
        if (auto error = OutOfRange(Translate("Address"), address, kAddressRange))
            return *error;
        if (auto error = OutOfRange(Translate("Length"), length, LengthRange(function)))
            return *error;
        return AddressSpanError(address, length).value_or(QString());
    }();
    if (refusal.isEmpty())
        return std::nullopt;
    return Translate("Custom request: %1").arg(refusal);
}

Exchange TScanRequest::ProbeOf(std::uint8_t slave) const {
    Exchange probe;
    probe.slave = slave;
    probe.function = static_cast<std::uint8_t>(ModbusFunctionCode(function));
    probe.address = static_cast<std::uint16_t>(address);
    probe.count = static_cast<std::uint16_t>(length);
    return probe;
}

QStringList ScanRequestFunctionItems() {
    QStringList items;
    for (int position = mbfcReadCoilStatus; position <= mbfcReadNInputRegister; ++position)
        items << FunctionEditorItem(position);
    return items;
}
