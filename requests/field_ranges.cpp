#include "requests/field_ranges.h"

#include "platform/number_refusal.h"
#include "platform/translation.h"
#include "requests/function_codes.h"

#include <cmath>

namespace {

constexpr FieldRange kCoilLengthRange{1, 250};
constexpr FieldRange kRegisterLengthRange{1, 125};
// From 2^63 on a value has no 64-bit integer to take the register's low 16 bits from, the
// bound the write itself keeps to (write_value.h).
constexpr double kTwoPow63 = 9223372036854775808.0;

bool IsCoilWrite(int function) {
    return function == mbfcWriteCoil || function == mbfcWriteNCoil;
}

// A single write sends one item whatever LENGTH holds; the editor leaves that field off. Of
// the functions after the item functions only the read/write of registers reads a count.
bool UsesLength(int function) {
    if (!IsItemFunction(function))
        return function == mbfcReadWriteNRegister;
    return function != mbfcWriteCoil && function != mbfcWrite1Register;
}

// VALUE goes on the wire: the writes, the read/write of registers without a typed write, the
// diagnostics echo.
bool SendsValue(int function) {
    return IsWriteFunction(function) || function == mbfcReadWriteNRegister ||
           function == mbfcDiagnostics;
}

std::optional<QString> AddressError(int function, qint64 address) {
    if (!UsesAddress(function))
        return std::nullopt;
    return OutOfRange(Translate("Address"), address, kAddressRange);
}

std::optional<QString> LengthError(int function, qint64 length) {
    if (!UsesLength(function))
        return std::nullopt;
    return OutOfRange(Translate("Length"), length, LengthRange(function));
}

std::optional<QString> ValueError(int function, double value) {
    if (!SendsValue(function))
        return std::nullopt;
    if (!std::isfinite(value) || std::fabs(value) >= kTwoPow63)
        return Translate("Value out of range");
    if (IsCoilWrite(function))
        return OutOfRange(Translate("Value"), static_cast<qint64>(std::trunc(value)),
                          kCoilValueRange);
    return std::nullopt;
}

} // namespace

FieldRange LengthRange(int function) {
    return IsCoilFunction(function) ? kCoilLengthRange : kRegisterLengthRange;
}

std::optional<QString> OutOfRange(const QString& field, qint64 value, FieldRange range) {
    if (value >= range.min && value <= range.max)
        return std::nullopt;
    return OutOfRangeText(field, value, range.min, range.max);
}

std::optional<QString> RequestFieldError(const RequestFields& fields) {
    if (fields.function < 0 || fields.function >= kFunctionCount)
        return Translate("Unknown function");
    if (auto error = OutOfRange(Translate("Slave"), fields.slave, kSlaveRange))
        return error;
    if (auto error = AddressError(fields.function, fields.address))
        return error;
    if (auto error = LengthError(fields.function, fields.length))
        return error;
    return ValueError(fields.function, fields.value);
}

std::vector<RecordFieldError> RecordFieldErrors(const TRequestRecord& record) {
    const int function = RequestFunctionPosition(record.AsString(RequestField::FUNCTION));
    std::vector<RecordFieldError> errors;
    const auto add = [&errors](RequestField field, std::optional<QString> error) {
        if (error)
            errors.push_back({field, std::move(*error)});
    };
    add(RequestField::PORT,
        OutOfRange(Translate("Port"), record.AsInteger(RequestField::PORT), kPortRange));
    if (function < 0 || function >= kFunctionCount) {
        add(RequestField::FUNCTION, Translate("Unknown function"));
        return errors;
    }
    add(RequestField::SLAVE,
        OutOfRange(Translate("Slave"), record.AsInteger(RequestField::SLAVE), kSlaveRange));
    add(RequestField::ADDRESS, AddressError(function, record.AsInteger(RequestField::ADDRESS)));
    add(RequestField::LENGTH, LengthError(function, record.AsInteger(RequestField::LENGTH)));
    add(RequestField::VALUE, ValueError(function, record.AsFloat(RequestField::VALUE)));
    return errors;
}
