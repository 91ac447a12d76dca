#pragma once

#include "platform/outcome.h"
#include "requests/request_record.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

// What the runs of one request gave in this session.
struct RequestStatistics {
    int sent = 0;
    int successes = 0;
    int exceptions = 0;
    int noAnswers = 0;
    int connectionFailures = 0;
    int otherErrors = 0;
    // The response times the record stored, in milliseconds; none before the first run.
    std::optional<qint64> lastMs;
    std::optional<qint64> minMs;
    std::optional<qint64> maxMs;
    qint64 totalMs = 0;

    std::optional<double> MeanMs() const;
};

// The statistics of every request, kept in memory for the session (never in the request file),
// keyed by the record's identity in its table so that moves, edits and other deletes keep them.
class TRequestStatistics {
public:
    using Key = quint64;

    // One run of the request `key` ended as `end` after `elapsedMs`.
    void Count(Key key, RunEnd end, qint64 elapsedMs);
    // Forgets every request's figures.
    void Reset();
    // Zero figures for a request that has not run since the last reset.
    RequestStatistics Of(Key key) const;

    // Called after every change, for the windows that show the figures.
    std::function<void()> changed;

private:
    void Changed() const;

    QHash<Key, RequestStatistics> byKey_;
};

// How the statistics name a request: its name, or its function and address when it has none.
QString StatisticsRequestName(const TRequestRecord& record);

// The header and the cells of the statistics table, also printed by `corvanel-cli run --stats`.
QStringList StatisticsHeader();
QStringList StatisticsCells(const QString& requestName, const RequestStatistics& figures);

// The figures in one line, for the tool tip of the request grid's result cell.
QString StatisticsLine(const RequestStatistics& figures);
