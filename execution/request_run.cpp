#include "execution/request_run.h"

#include "execution/write_value.h"
#include "requests/function_codes.h"

#include <QDateTime>
#include <exception>

bool DeviceAnswered(Outcome outcome) {
    return outcome == Outcome::Success || outcome == Outcome::Exception;
}

namespace {

// How the run ended, from the executor's outcome and text.
RunEnd EndOf(const RequestRunResult& run) {
    if (run.connectionError || run.outcomeText == QLatin1String("Connection"))
        return RunEnd::ConnectionFailure;
    if (run.outcomeText == QLatin1String("No answer"))
        return RunEnd::NoAnswer;
    if (run.outcome == Outcome::Success)
        return RunEnd::Success;
    if (run.outcome == Outcome::Exception && run.outcomeText == QLatin1String("Exception"))
        return RunEnd::Exception;
    return RunEnd::OtherError;
}

} // namespace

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
        result.outcomeText = QString::fromLatin1(kValueOutOfRangeText);
        return result;
    }
    const qint64 started = clock();
    try {
        result.outcome = executor->Execute(request, result.answer);
        result.outcomeText = executor->OutcomeText();
    } catch (const std::exception& error) {
        // A connection that fails mid-exchange is this run's outcome, not a stale text.
        result.outcome = Outcome::Failed;
        result.answer.clear();
        result.connectionError = QString::fromLocal8Bit(error.what());
        result.outcomeText = *result.connectionError;
    }
    result.elapsedMs = clock() - started;
    result.end = EndOf(result);
    if (DeviceAnswered(result.outcome)) {
        result.sentFrame = executor->SentFrameText(hexFrames);
        result.receivedFrame = executor->ReceivedFrameText(hexFrames);
    }
    return result;
}

QString ResponseTimeText(qint64 elapsedMs) {
    return QStringLiteral("%1s %2ms").arg(elapsedMs / 1000).arg(elapsedMs % 1000);
}
