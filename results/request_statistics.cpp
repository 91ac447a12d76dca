#include "results/request_statistics.h"

#include "platform/translation.h"

#include <algorithm>

namespace {

constexpr int kOutcomeSuccess = 1;
constexpr int kOutcomeNotReached = 3;
constexpr int kOutcomeException = 4;

QString MillisecondsText(std::optional<qint64> ms) {
    return ms ? QString::number(*ms) : QString();
}

QString MeanText(const RequestStatistics& figures) {
    const std::optional<double> mean = figures.MeanMs();
    return mean ? QString::number(*mean, 'f', 1) : QString();
}

} // namespace

std::optional<double> RequestStatistics::MeanMs() const {
    if (sent == 0)
        return std::nullopt;
    return static_cast<double>(totalMs) / sent;
}

void TRequestStatistics::Count(Key key, int outcomeCode, qint64 elapsedMs) {
    RequestStatistics& figures = byKey_[key];
    ++figures.sent;
    switch (outcomeCode) {
    case kOutcomeSuccess:
        ++figures.successes;
        break;
    case kOutcomeException:
        ++figures.exceptions;
        break;
    case kOutcomeNotReached:
        ++figures.notReached;
        break;
    default:
        ++figures.otherErrors;
        break;
    }
    figures.lastMs = elapsedMs;
    figures.minMs = std::min(figures.minMs.value_or(elapsedMs), elapsedMs);
    figures.maxMs = std::max(figures.maxMs.value_or(elapsedMs), elapsedMs);
    figures.totalMs += elapsedMs;
    Changed();
}

void TRequestStatistics::Reset() {
    byKey_.clear();
    Changed();
}

RequestStatistics TRequestStatistics::Of(Key key) const {
    return byKey_.value(key);
}

void TRequestStatistics::Changed() const {
    if (changed)
        changed();
}

QString StatisticsRequestName(const TRequestRecord& record) {
    const QString name = record.AsString(RequestField::NAME).trimmed();
    if (!name.isEmpty())
        return name;
    return QStringLiteral("%1 %2").arg(record.AsString(RequestField::FUNCTION),
                                       record.AsString(RequestField::ADDRESS));
}

QStringList StatisticsHeader() {
    return {Translate("Request"),   Translate("Sent"),       Translate("Success"),
            Translate("Exception"), Translate("No answer"),  Translate("Other error"),
            Translate("Last ms"),   Translate("Minimum ms"), Translate("Mean ms"),
            Translate("Maximum ms")};
}

QStringList StatisticsCells(const QString& requestName, const RequestStatistics& figures) {
    return {requestName,
            QString::number(figures.sent),
            QString::number(figures.successes),
            QString::number(figures.exceptions),
            QString::number(figures.notReached),
            QString::number(figures.otherErrors),
            MillisecondsText(figures.lastMs),
            MillisecondsText(figures.minMs),
            MeanText(figures),
            MillisecondsText(figures.maxMs)};
}

QString StatisticsLine(const RequestStatistics& figures) {
    QString line = Translate("Sent %1: %2 success, %3 exception, %4 no answer, %5 other error")
                       .arg(figures.sent)
                       .arg(figures.successes)
                       .arg(figures.exceptions)
                       .arg(figures.notReached)
                       .arg(figures.otherErrors);
    if (figures.sent > 0)
        line += Translate("; response time last %1 ms, minimum %2 ms, mean %3 ms, maximum %4 ms")
                    .arg(MillisecondsText(figures.lastMs), MillisecondsText(figures.minMs),
                         MeanText(figures), MillisecondsText(figures.maxMs));
    return line;
}
