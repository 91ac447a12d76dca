#include "requests/field_ranges.h"

#include "modbus/exchange.h"
#include "platform/number_refusal.h"
#include "platform/translation.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"
#include "requests/function_parameters.h"
#include "requests/write_fields.h"

#include <cmath>

namespace {

constexpr FieldRange kBitReadLengthRange{1, 250};
constexpr FieldRange kCoilWriteLengthRange{1, 1968};
constexpr FieldRange kRegisterReadLengthRange{1, 125};
constexpr FieldRange kRegisterWriteLengthRange{1, 123};
constexpr qint64 kLastAddress = 65535;
// From 2^63 on a coil value has no 64-bit integer to truncate to.
constexpr double kTwoPow63 = 9223372036854775808.0;

bool IsCoilWrite(int function) {
    return function == mbfcWriteCoil || function == mbfcWriteNCoil;
}

// VALUE goes on the wire: the writes and the read/write of registers without a typed write,
// the diagnostics echo.
bool SendsValue(const RequestFields& fields) {
    if (fields.typedWrite)
        return false;
    if (fields.function == mbfcDiagnostics)
        return fields.subFunction == kDiagReturnQueryData;
    return IsWriteFunction(fields.function) || fields.function == mbfcReadWriteNRegister;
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

// The items a request reaches from ADDRESS on; a typed write counts its own.
std::optional<QString> SpanError(const RequestFields& fields) {
    if (!UsesAddress(fields.function) || (fields.typedWrite && IsWriteFunction(fields.function)))
        return std::nullopt;
    return AddressSpanError(fields.address, UsesLength(fields.function) ? fields.length : 1);
}

std::optional<QString> ValueError(const RequestFields& fields) {
    if (!SendsValue(fields))
        return std::nullopt;
    if (!fields.value)
        return Translate("Value is missing");
    const double value = *fields.value;
    if (!IsCoilWrite(fields.function))
        return RegisterValueError(Translate("Value"), value);
    if (!std::isfinite(value) || std::fabs(value) >= kTwoPow63)
        return Translate("Value out of range");
    return OutOfRange(Translate("Value"), static_cast<qint64>(std::trunc(value)), kCoilValueRange);
}

} // namespace

bool UsesLength(int function) {
    if (!IsItemFunction(function))
        return function == mbfcReadWriteNRegister;
    return function != mbfcWriteCoil && function != mbfcWrite1Register;
}

FieldRange LengthRange(int function) {
    if (IsCoilFunction(function))
        return function == mbfcWriteNCoil ? kCoilWriteLengthRange : kBitReadLengthRange;
    return function == mbfcWriteNRegister ? kRegisterWriteLengthRange : kRegisterReadLengthRange;
}

std::optional<QString> OutOfRange(const QString& field, qint64 value, FieldRange range) {
    if (value >= range.min && value <= range.max)
        return std::nullopt;
    return OutOfRangeText(field, value, range.min, range.max);
}

std::optional<QString> RegisterValueError(const QString& field, double value) {
    const FieldRange range = kRegisterValueRange;
    if (!std::isfinite(value))
        return Translate("%1 out of range (%2 to %3)").arg(field).arg(range.min).arg(range.max);
    if (value < range.min || value > range.max)
        return Translate("%1 %2 out of range (%3 to %4)")
            .arg(field, FloatFieldText(value))
            .arg(range.min)
            .arg(range.max);
    if (value != std::trunc(value))
        return Translate("%1 %2 is not a whole number (%3 to %4)")
            .arg(field, FloatFieldText(value))
            .arg(range.min)
            .arg(range.max);
    return std::nullopt;
}

std::optional<QString> AddressSpanError(qint64 address, qint64 count) {
    if (count < 1 || address + count - 1 <= kLastAddress)
        return std::nullopt;
    return Translate("%1 items from address %2 run past address %3")
        .arg(count)
        .arg(address)
        .arg(kLastAddress);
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
    if (auto error = SpanError(fields))
        return error;
    return ValueError(fields);
}

std::optional<double> RecordValue(const TRequestRecord& record) {
    if (StripBlanks(record.AsString(RequestField::VALUE)).isEmpty())
        return std::nullopt;
    return record.AsFloat(RequestField::VALUE);
}

RequestFields RecordFields(const TRequestRecord& record) {
    RequestFields fields;
    fields.function = RequestFunctionPosition(record.AsString(RequestField::FUNCTION));
    fields.slave = record.AsInteger(RequestField::SLAVE);
    fields.address = record.AsInteger(RequestField::ADDRESS);
    fields.length = record.AsInteger(RequestField::LENGTH);
    fields.value = RecordValue(record);
    fields.typedWrite =
        TakesTypedWrite(fields.function) && !ReadTypedWrite(record).writeAs.isEmpty();
    fields.subFunction = ReadFunctionParameters(record, fields.function).subFunction;
    return fields;
}

std::optional<RecordFieldError> UnreadableNumberField(const TRequestRecord& record) {
    const int function = RequestFunctionPosition(record.AsString(RequestField::FUNCTION));
    const struct {
        RequestField field;
        LaterText label;
        FieldRange range;
        bool used;
    } numbers[] = {
        {RequestField::SLAVE, TranslateLater("Slave"), kSlaveRange, true},
        {RequestField::ADDRESS, TranslateLater("Address"), kAddressRange, UsesAddress(function)},
        {RequestField::LENGTH, TranslateLater("Length"), LengthRange(function),
         UsesLength(function)},
    };
    for (const auto& number : numbers) {
        const FieldText& text = record.Text(number.field);
        if (!number.used || StripBlanks(text).isEmpty() || ReadIntegerField(text))
            continue;
        return RecordFieldError{number.field,
                                TypedNumberRefusal(Translate(number.label), ShownInMessage(text),
                                                   number.range.min, number.range.max)
                                    .value_or(QString())};
    }
    return std::nullopt;
}

std::vector<RecordFieldError> RecordFieldErrors(const TRequestRecord& record) {
    const RequestFields fields = RecordFields(record);
    const int function = fields.function;
    std::vector<RecordFieldError> errors;
    const std::optional<RecordFieldError> unreadable = UnreadableNumberField(record);
    const auto add = [&errors, &unreadable](RequestField field, std::optional<QString> error) {
        if (unreadable && unreadable->field == field)
            errors.push_back(*unreadable);
        else if (error)
            errors.push_back({field, std::move(*error)});
    };
    add(RequestField::PORT,
        OutOfRange(Translate("Port"), record.AsInteger(RequestField::PORT), kPortRange));
    if (function < 0 || function >= kFunctionCount) {
        add(RequestField::FUNCTION, Translate("Unknown function"));
        return errors;
    }
    add(RequestField::SLAVE, OutOfRange(Translate("Slave"), fields.slave, kSlaveRange));
    const std::optional<QString> address = AddressError(function, fields.address);
    const std::optional<QString> length = LengthError(function, fields.length);
    add(RequestField::ADDRESS, address);
    add(RequestField::LENGTH, address || length ? length : SpanError(fields));
    add(RequestField::VALUE, ValueError(fields));
    return errors;
}
