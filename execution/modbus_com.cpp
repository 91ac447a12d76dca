#include "execution/modbus_com.h"

#include "execution/frame_text.h"
#include "execution/function_answer.h"
#include "execution/request_run.h"
#include "execution/write_value.h"
#include "platform/translation.h"
#include "requests/function_codes.h"

#include <QStringList>

namespace {

QString AnswerText(const ExecutorRequest& request, const Reply& reply) {
    const bool bits = IsCoilFunction(request.function);
    QStringList entries;
    for (const std::uint16_t value : reply.values)
        entries << (bits ? BitText(value != 0) : QString::number(static_cast<std::int16_t>(value)));
    return entries.join(QLatin1Char('|'));
}

Outcome SerialOutcome(ReplyStatus status) {
    switch (status) {
    case ReplyStatus::Ok:
        return Outcome::Success;
    case ReplyStatus::NoAnswer:
        return Outcome::NotReached;
    case ReplyStatus::Exception:
        return Outcome::Exception;
    default:
        return Outcome::Failed;
    }
}

} // namespace

// A coil of a multiple write carries the value's low 8 bits, on only when they are 1.
Exchange SerialExchangeOf(const ExecutorRequest& request, std::int64_t value) {
    return RequestExchange(request, static_cast<std::uint16_t>(request.length & 0xFFFF), value,
                           static_cast<std::uint16_t>(value & 0xFF));
}

QString SerialOutcomeText(const Reply& reply) {
    switch (reply.status) {
    case ReplyStatus::Ok:
        return Untranslated(TranslateLater("Ok"));
    case ReplyStatus::NoAnswer:
        return Untranslated(TranslateLater("No answer"));
    case ReplyStatus::WrongAnswer:
        if (!reply.detail.empty())
            return QString::fromStdString(reply.detail);
        return Untranslated(TranslateLater("Answer error"));
    case ReplyStatus::Exception:
        return ExceptionOutcomeText(reply.exceptionCode);
    case ReplyStatus::NotConnected:
    case ReplyStatus::LinkFailed:
        return QString::fromLocal8Bit(reply.detail.c_str());
    case ReplyStatus::Refused:
        return QString::fromStdString(reply.detail);
    }
    return {};
}

ExecutorResult SerialResultOf(const ExecutorRequest& request, Reply reply) {
    ExecutorResult result;
    result.outcome = SerialOutcome(reply.status);
    result.end = RunEndOf(reply.status);
    result.outcomeText = SerialOutcomeText(reply);
    if (reply.status == ReplyStatus::Ok) {
        result.outcomeText = SuccessTextOf(request, reply);
        result.answer = IsItemFunction(request.function) ? AnswerText(request, reply)
                                                         : FunctionAnswerText(request, reply);
    }
    result.reply = std::move(reply);
    return result;
}

ExecutorResult SerialExecuteRequest(TModBus& master, const ExecutorRequest& request) {
    // Nothing is sent for a field out of its range, also when called past the run path.
    if (const std::optional<QString> refusal = RequestRefusal(request))
        return SerialResultOf(request, RefusedReply(ReplyStatus::Refused, refusal->toStdString()));
    const std::int64_t value = TruncatedWriteValue(request.value.value_or(0)).value_or(0);
    return SerialResultOf(request, master.Transact(SerialExchangeOf(request, value)));
}
