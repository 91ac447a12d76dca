#include "results/request_statistics.h"

#include "platform/translation.h"

#include <algorithm>

namespace {

QString MillisecondsText(std::optional<qint64> ms) {
    return ms ? QString::number(*ms) : QString();
}

int& CounterOf(RequestStatistics& figures, RunEnd end) {
    switch (end) {
    case RunEnd::Success:
        return figures.successes;
    case RunEnd::Exception:
        return figures.exceptions;
    case RunEnd::NoAnswer:
        return figures.noAnswers;
    case RunEnd::ConnectionFailure:
        return figures.connectionFailures;
    case RunEnd::OtherError:
        break;
    }
    return figures.otherErrors;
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

void TRequestStatistics::Count(Key key, RunEnd end, qint64 elapsedMs) {
    RequestStatistics& figures = byKey_[key];
    ++figures.sent;
    ++CounterOf(figures, end);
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
    return {Translate("Request"),     Translate("Sent"),      Translate("Success"),
            Translate("Exception"),   Translate("No answer"), Translate("Connection failure"),
            Translate("Other error"), Translate("Last ms"),   Translate("Minimum ms"),
            Translate("Mean ms"),     Translate("Maximum ms")};
}

QStringList StatisticsCells(const QString& requestName, const RequestStatistics& figures) {
    return {requestName,
            QString::number(figures.sent),
            QString::number(figures.successes),
            QString::number(figures.exceptions),
            QString::number(figures.noAnswers),
            QString::number(figures.connectionFailures),
            QString::number(figures.otherErrors),
            MillisecondsText(figures.lastMs),
            MillisecondsText(figures.minMs),
            MeanText(figures),
            MillisecondsText(figures.maxMs)};
}

QString StatisticsLine(const RequestStatistics& figures) {
    QString line = Translate("Sent %1: %2 success, %3 exception, %4 no answer, %5 connection "
                             "failure, %6 other error")
                       .arg(figures.sent)
                       .arg(figures.successes)
                       .arg(figures.exceptions)
                       .arg(figures.noAnswers)
                       .arg(figures.connectionFailures)
                       .arg(figures.otherErrors);
    if (figures.sent > 0)
        line += Translate("; response time last %1 ms, minimum %2 ms, mean %3 ms, maximum %4 ms")
                    .arg(MillisecondsText(figures.lastMs), MillisecondsText(figures.minMs),
                         MeanText(figures), MillisecondsText(figures.maxMs));
    return line;
}
