#include "execution/request_run.h"

#include "execution/frame_text.h"
#include "execution/write_value.h"
#include "requests/function_codes.h"

#include <QDateTime>

bool DeviceAnswered(Outcome outcome) {
    return outcome == Outcome::Success || outcome == Outcome::Exception;
}

qint64 WallClockMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

RequestRunResult RunRequest(RequestExecutor* executor, const ExecutorRequest& request,
                            bool hexFrames, const RunClock& clock) {
    RequestRunResult result;
    if (!executor)
        return result;
    // The same refusal on every transport, before anything is connected or sent.
    if (IsWriteFunction(request.function) && !TruncatedWriteValue(request.value)) {
        result.outcomeText = Untranslated(kValueOutOfRangeText);
        return result;
    }
    const qint64 started = clock();
    ExecutorResult executed = executor->Execute(request);
    result.elapsedMs = clock() - started;
    result.outcome = executed.outcome;
    result.end = executed.end;
    result.outcomeText = std::move(executed.outcomeText);
    result.answer = std::move(executed.answer);
    if (DeviceAnswered(result.outcome)) {
        result.sentFrame = FrameText(executed.reply.sent, hexFrames);
        result.receivedFrame = FrameText(executed.reply.received, hexFrames);
    }
    return result;
}

QString ResponseTimeText(qint64 elapsedMs) {
    return QStringLiteral("%1s %2ms").arg(elapsedMs / 1000).arg(elapsedMs % 1000);
}
