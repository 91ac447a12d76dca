#include "requests/field_ranges.h"

#include "platform/translation.h"
#include "requests/function_codes.h"

namespace {

constexpr FieldRange kCoilLengthRange{1, 250};
constexpr FieldRange kRegisterLengthRange{1, 125};

} // namespace

FieldRange LengthRange(int function) {
    return IsCoilFunction(function) ? kCoilLengthRange : kRegisterLengthRange;
}

std::optional<QString> OutOfRange(const QString& field, qint64 value, FieldRange range) {
    if (value >= range.min && value <= range.max)
        return std::nullopt;
    return Translate("%1 %2 out of range (%3 to %4)")
        .arg(field)
        .arg(value)
        .arg(range.min)
        .arg(range.max);
}

std::optional<QString> RequestFieldError(int function, qint64 slave, qint64 address,
                                         qint64 length) {
    if (auto error = OutOfRange(Translate("Slave"), slave, kSlaveRange))
        return error;
    if (auto error = OutOfRange(Translate("Address"), address, kAddressRange))
        return error;
    return OutOfRange(Translate("Length"), length, LengthRange(function));
}
