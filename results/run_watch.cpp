#include "results/run_watch.h"

void TRunWatch::RunEnded(TRequestTable::RecordKey key, const TRequestRecord& asked,
                         const RequestRunResult& run) {
    Statistics.Count(key, run.end, run.elapsedMs);
    const QDateTime at = now();
    Trend.RunEnded(key, asked, run, at);
    if (!Recording.Active())
        return;
    if (const std::optional<QString> error = Recording.Record(RecordedRunOf(asked, run, at)))
        if (recordingFailed)
            recordingFailed(*error);
}

RecordedRun RecordedRunOf(const TRequestRecord& asked, const RequestRunResult& run,
                          const QDateTime& at) {
    RecordedRun line;
    line.at = at;
    line.name = asked.AsString(RequestField::NAME);
    line.slave = asked.AsInteger(RequestField::SLAVE);
    line.function = asked.AsString(RequestField::FUNCTION);
    line.address = asked.AsInteger(RequestField::ADDRESS);
    line.outcomeCode = OutcomeCode(run.outcome);
    line.outcomeText = run.outcomeText;
    line.elapsedMs = run.elapsedMs;
    line.values = run.answer;
    return line;
}
