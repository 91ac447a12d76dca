#include "execution/typed_write.h"

#include "modbus/pdu.h"
#include "platform/translation.h"
#include "requests/function_codes.h"
#include "requests/write_fields.h"
#include "results/value_encoding.h"

namespace {

using Words = std::variant<std::vector<std::uint16_t>, QString>;

// A read/write of registers has less room for its write than a write of registers.
Words FittingReadWrite(int function, Words words) {
    const auto* encoded = std::get_if<std::vector<std::uint16_t>>(&words);
    if (function == mbfcReadWriteNRegister && encoded && encoded->size() > kMaxReadWriteWrites)
        return Translate("A read/write of registers writes at most %1 registers; this needs %2")
            .arg(kMaxReadWriteWrites)
            .arg(encoded->size());
    return words;
}

Words ListWords(const ExecutorRequest& request) {
    switch (request.function) {
    case mbfcWriteNRegister:
    case mbfcReadWriteNRegister:
        return EncodeValueList(WriteItems::Registers, request.writeValue);
    case mbfcWriteNCoil:
        return EncodeValueList(WriteItems::Coils, request.writeValue);
    default:
        return Translate("A list of values needs a write of several registers or coils");
    }
}

Words FormatWords(const ExecutorRequest& request) {
    const std::optional<WriteFormat> format = ParseWriteFormat(request.writeAs);
    if (!format)
        return Translate("\"%1\" is no format to write a value as").arg(request.writeAs);
    if (IsCoilFunction(request.function))
        return Translate("Coils cannot be written as %1").arg(WriteFormatName(*format));
    Words words = EncodeValue(*format, request.writeValue);
    const auto* encoded = std::get_if<std::vector<std::uint16_t>>(&words);
    if (encoded && request.function == mbfcWrite1Register && encoded->size() != 1)
        return Translate("A single register write sends one register; %1 needs %2")
            .arg(WriteFormatName(*format))
            .arg(encoded->size());
    return words;
}

} // namespace

std::optional<Words> TypedWriteWords(const ExecutorRequest& request) {
    if (request.writeAs.isEmpty() || !TakesTypedWrite(request.function))
        return std::nullopt;
    if (IsListWrite(request.writeAs))
        return FittingReadWrite(request.function, ListWords(request));
    return FittingReadWrite(request.function, FormatWords(request));
}
