#include "results/monitor_texts.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <span>

namespace {

// Whether the function's values are bits (coils and discrete inputs).
bool MonitorBitFunction(int function) {
    return function == 1 || function == 2 || function == 5 || function == 15;
}

} // namespace

QString MonitorTimeText(std::int64_t us, bool withDate) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(us / 1000);
    return at.toString(withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                : QStringLiteral("HH:mm:ss.zzz")) +
           QStringLiteral("%1").arg(us % 1000, 3, 10, QLatin1Char('0'));
}

QString MonitorMsText(std::int64_t us) {
    return QString::number(static_cast<double>(us) / 1000.0, 'f', 3);
}

QString MonitorHexText(const std::vector<std::uint8_t>& bytes) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size()))
                                   .toHex(' ')
                                   .toUpper());
}

QString MonitorBytesText(const MonitoredExchange& exchange) {
    if (!exchange.raw.empty())
        return MonitorHexText(exchange.raw);
    return exchange.answer.empty() ? MonitorHexText(exchange.request)
                                   : MonitorHexText(exchange.request) + QStringLiteral(" / ") +
                                         MonitorHexText(exchange.answer);
}

QString MonitorValuesText(const MonitoredExchange& exchange, ValueFormat format,
                          const QString& decimalPoint) {
    QStringList texts;
    const std::span<const std::uint16_t> values = exchange.values;
    if (MonitorBitFunction(exchange.function)) {
        for (const std::uint16_t value : values)
            texts << QString::number(value);
        return texts.join(u'|');
    }
    const std::size_t step = static_cast<std::size_t>(RegisterCount(format));
    for (std::size_t at = 0; at < values.size(); at += step)
        texts << FormatValue(format, values.subspan(at), decimalPoint);
    return texts.join(u'|');
}
