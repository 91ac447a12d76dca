#pragma once

#include "execution/request_run.h"
#include "requests/request_table.h"
#include "results/request_statistics.h"
#include "results/run_recording.h"
#include "results/trend_chart.h"

#include <QDateTime>
#include <functional>

// What watches every run beside the record itself: the per-request statistics, the recording
// to a CSV file and the trend chart. The window and corvanel-cli feed it from the cycle alike.
class TRunWatch {
public:
    TRequestStatistics Statistics;
    TRunRecording Recording;
    TTrendChart Trend;
    // The recording stopped because a line could not be written: the system's message.
    std::function<void(const QString& message)> recordingFailed;
    // The local time a run ended.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // One run of the record of `key` ended; `asked` is the record as it stood when it started.
    void RunEnded(TRequestTable::RecordKey key, const TRequestRecord& asked,
                  const RequestRunResult& run);
};

// The recording's line of one run of `asked`.
RecordedRun RecordedRunOf(const TRequestRecord& asked, const RequestRunResult& run,
                          const QDateTime& at);
