#include "execution/request_run.h"

#include "execution/frame_text.h"
#include "execution/typed_write.h"
#include "requests/field_ranges.h"

#include <QDateTime>

bool DeviceAnswered(Outcome outcome) {
    return outcome == Outcome::Success || outcome == Outcome::Exception;
}

qint64 WallClockMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

std::optional<QString> RequestRefusal(const ExecutorRequest& request) {
    if (std::optional<QString> error = RequestFieldError(
            {request.function, request.slave, request.address, request.length, request.value}))
        return error;
    if (std::optional<QString> error = FunctionParameterError(request.function, request.parameters))
        return error;
    if (const auto typed = TypedWriteWords(request)) {
        if (const auto* refusal = std::get_if<QString>(&*typed))
            return *refusal;
    }
    return std::nullopt;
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
    result.session = std::move(executed.session);
    if (DeviceAnswered(result.outcome)) {
        result.sentFrame = FrameText(executed.reply.sent, hexFrames);
        result.receivedFrame = FrameText(executed.reply.received, hexFrames);
    }
    return result;
}

QString ResponseTimeText(qint64 elapsedMs) {
    return QStringLiteral("%1s %2ms").arg(elapsedMs / 1000).arg(elapsedMs % 1000);
}
