#include "execution/request_run.h"

#include "execution/frame_text.h"
#include "execution/typed_write.h"
#include "requests/field_ranges.h"
#include "requests/function_codes.h"
#include "requests/write_fields.h"

#include <QDateTime>

namespace {

// Whether the registers or coils of a typed or listed write run past the last address, from
// ADDRESS on or from the write address of a read/write.
std::optional<QString> TypedSpanError(const ExecutorRequest& request, std::size_t words) {
    const qint64 first = request.function == mbfcReadWriteNRegister
                             ? request.parameters.writeAddress
                             : static_cast<qint64>(request.address);
    return AddressSpanError(first, static_cast<qint64>(words));
}

} // namespace

bool DeviceAnswered(Outcome outcome) {
    return outcome == Outcome::Success || outcome == Outcome::Exception;
}

qint64 WallClockMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

ExecutorRequest RecordRequest(const TRequestRecord& record) {
    ExecutorRequest request;
    request.function = RequestFunctionPosition(record.AsString(RequestField::FUNCTION));
    request.ip = record.AsString(RequestField::IP);
    request.port = record.AsInteger(RequestField::PORT);
    request.slave = record.AsInteger(RequestField::SLAVE);
    request.address = record.AsInteger(RequestField::ADDRESS);
    request.length = record.AsInteger(RequestField::LENGTH);
    request.value = RecordValue(record);
    const TypedWrite typed = ReadTypedWrite(record);
    request.writeAs = typed.writeAs;
    request.writeValue = typed.writeValue;
    request.parameters = ReadFunctionParameters(record);
    request.connection = ReadDeviceConnection(record);
    if (const std::optional<RecordFieldError> unreadable = UnreadableNumberField(record))
        request.unreadable = unreadable->text;
    return request;
}

std::optional<QString> RequestRefusal(const ExecutorRequest& request) {
    if (!request.unreadable.isEmpty())
        return request.unreadable;
    const bool typed = !request.writeAs.isEmpty() && TakesTypedWrite(request.function);
    if (std::optional<QString> error =
            RequestFieldError({request.function, request.slave, request.address, request.length,
                               request.value, typed, request.parameters.subFunction}))
        return error;
    if (std::optional<QString> error = FunctionParameterError(request.function, request.parameters))
        return error;
    const auto words = TypedWriteWords(request);
    if (!words)
        return std::nullopt;
    if (const auto* refusal = std::get_if<QString>(&*words))
        return *refusal;
    return TypedSpanError(request, std::get<std::vector<std::uint16_t>>(*words).size());
}

RequestRunResult RunRequest(RequestExecutor* executor, const ExecutorRequest& request,
                            bool hexFrames, const RunClock& clock) {
    RequestRunResult result;
    if (!executor)
        return result;
    // The same refusal on every transport, before anything is connected or sent.
    if (std::optional<QString> refusal = RequestRefusal(request)) {
        result.outcomeText = std::move(*refusal);
        return result;
    }
    const qint64 started = clock();
    ExecutorResult executed = executor->Execute(request);
    result.elapsedMs = clock() - started;
    result.outcome = executed.outcome;
    result.end = executed.end;
    result.outcomeText = std::move(executed.outcomeText);
    result.answer = std::move(executed.answer);
    if (executed.reply.status == ReplyStatus::Exception)
        result.exceptionCode = executed.reply.exceptionCode;
    result.session = std::move(executed.session);
    if (DeviceAnswered(result.outcome)) {
        result.sentFrame = FrameText(executed.reply.sent, hexFrames);
        result.receivedFrame = FrameText(executed.reply.received, hexFrames);
    }
    return result;
}

RequestRunResult StoppedRun() {
    RequestRunResult run;
    run.outcomeText = QStringLiteral("Stopped");
    run.stopped = true;
    return run;
}

QString ResponseTimeText(qint64 elapsedMs) {
    return QStringLiteral("%1s %2ms").arg(elapsedMs / 1000).arg(elapsedMs % 1000);
}
