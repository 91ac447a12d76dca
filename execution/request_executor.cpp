#include "execution/request_executor.h"

#include "execution/typed_write.h"
#include "execution/write_value.h"
#include "platform/translation.h"
#include "requests/function_codes.h"

RunEnd RunEndOf(ReplyStatus status) {
    switch (status) {
    case ReplyStatus::Ok:
        return RunEnd::Success;
    case ReplyStatus::Exception:
        return RunEnd::Exception;
    case ReplyStatus::NoAnswer:
        return RunEnd::NoAnswer;
    case ReplyStatus::NotConnected:
    case ReplyStatus::LinkFailed:
        return RunEnd::ConnectionFailure;
    case ReplyStatus::WrongAnswer:
    case ReplyStatus::Refused:
        return RunEnd::OtherError;
    }
    return RunEnd::OtherError;
}

QString ExceptionOutcomeText(std::uint8_t code) {
    return QStringLiteral("Exception %1: %2").arg(code).arg(QLatin1String(ExceptionName(code)));
}

QString SuccessOutcomeText(const ExecutorRequest& request) {
    return request.parameters.broadcast ? Untranslated(TranslateLater("Broadcast sent"))
                                        : Untranslated(TranslateLater("Ok"));
}

namespace {

// The words a typed or listed write gives; none without one or when it is refused.
std::optional<std::vector<std::uint16_t>> TypedWords(const ExecutorRequest& request) {
    const auto typed = TypedWriteWords(request);
    if (!typed)
        return std::nullopt;
    if (const auto* words = std::get_if<std::vector<std::uint16_t>>(&*typed))
        return *words;
    return std::vector<std::uint16_t>{};
}

void SetFunctionParameters(const ExecutorRequest& request, std::int64_t value, Exchange& exchange) {
    const FunctionParameters& parameters = request.parameters;
    switch (request.function) {
    case mbfcReadWriteNRegister:
        exchange.writeAddress = static_cast<std::uint16_t>(parameters.writeAddress);
        exchange.values = TypedWords(request).value_or(std::vector{RegisterWord(value)});
        break;
    case mbfcMaskWriteRegister:
        exchange.andMask = static_cast<std::uint16_t>(parameters.andMask);
        exchange.orMask = static_cast<std::uint16_t>(parameters.orMask);
        break;
    case mbfcDiagnostics:
        exchange.subFunction = static_cast<std::uint16_t>(parameters.subFunction);
        exchange.values = {parameters.subFunction == kDiagReturnQueryData ? RegisterWord(value)
                                                                          : std::uint16_t{0}};
        break;
    case mbfcReadDeviceId:
        exchange.deviceIdCode = static_cast<std::uint8_t>(parameters.deviceIdCode);
        exchange.objectId = static_cast<std::uint8_t>(parameters.objectId);
        break;
    default:
        break;
    }
}

} // namespace

Exchange RequestExchange(const ExecutorRequest& request, std::uint16_t count, std::int64_t value,
                         std::uint16_t coilElement) {
    Exchange exchange;
    exchange.slave = static_cast<std::uint8_t>(request.slave & 0xFF);
    exchange.function = static_cast<std::uint8_t>(ModbusFunctionCode(request.function));
    exchange.address = static_cast<std::uint16_t>(request.address);
    exchange.count = count;
    exchange.broadcast = request.parameters.broadcast;
    if (!IsItemFunction(request.function)) {
        SetFunctionParameters(request, value, exchange);
        return exchange;
    }
    if (const auto typed = TypedWriteWords(request)) {
        if (const auto* words = std::get_if<std::vector<std::uint16_t>>(&*typed)) {
            exchange.values = *words;
            exchange.count = static_cast<std::uint16_t>(words->size());
        }
        return exchange;
    }
    switch (request.function) {
    case mbfcWriteCoil:
        exchange.values = {CoilState(value) ? std::uint16_t{1} : std::uint16_t{0}};
        break;
    case mbfcWrite1Register:
        exchange.values = {RegisterWord(value)};
        break;
    case mbfcWriteNCoil:
        exchange.values.assign(count, coilElement);
        break;
    case mbfcWriteNRegister:
        exchange.values.assign(count, RegisterWord(value));
        break;
    default:
        break;
    }
    return exchange;
}

QString RequestExecutor::DeviceText(const Request& request) const {
    return QStringLiteral("%1:%2").arg(request.ip.trimmed()).arg(request.port);
}
