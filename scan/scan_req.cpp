#include "scan/scan_req.h"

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

Exchange TScanRequest::ProbeOf(std::uint8_t slave) const {
    Exchange probe;
    probe.slave = slave;
    probe.function = static_cast<std::uint8_t>(ModbusFunctionCode(function));
    probe.address = WireAddress();
    const int count = ReadsRegisters() ? std::min(length, kMaxProbeRegisters) : length;
    probe.count = static_cast<std::uint16_t>(count);
    return probe;
}

QStringList ScanRequestFunctionItems() {
    QStringList items;
    for (int position = mbfcReadCoilStatus; position <= mbfcReadNInputRegister; ++position)
        items << FunctionEditorItem(position);
    return items;
}
