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

QString Optional(const std::optional<int>& value) {
    return value ? QString::number(*value) : QString();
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

QString MonitorValuesText(const MonitoredExchange& exchange, WriteFormat format,
                          const QString& decimalPoint) {
    QStringList texts;
    const std::span<const std::uint16_t> values = exchange.values;
    if (MonitorBitFunction(exchange.function)) {
        for (const std::uint16_t value : values)
            texts << QString::number(value);
        return texts.join(u'|');
    }
    // A value whose registers the frame does not all hold stays empty, as in the result grid:
    // never read as if zeros followed.
    const std::size_t step = static_cast<std::size_t>(RegisterCount(format.format));
    for (std::size_t at = 0; at < values.size(); at += step)
        texts << (at + step <= values.size()
                      ? FormatWriteValue(format, values.subspan(at, step), decimalPoint)
                      : QString());
    return texts.join(u'|');
}

QString MonitorFaultQText(MonitorFault fault) {
    return QString::fromStdString(MonitorFaultText(fault));
}

QString MonitorCellText(const MonitoredExchange& exchange, MonitorColumn column,
                        const MonitorCellStyle& style) {
    // Bytes that made no frame have no slave and no function.
    const bool framed = exchange.raw.empty();
    switch (column) {
    case MonitorColumn::Time:
        return MonitorTimeText(exchange.atUs, style.withDate);
    case MonitorColumn::Slave:
        return framed ? QString::number(exchange.slave) : QString();
    case MonitorColumn::Function:
        return framed ? QString::number(exchange.function) : QString();
    case MonitorColumn::Address:
        return Optional(exchange.address);
    case MonitorColumn::Count:
        return Optional(exchange.count);
    case MonitorColumn::Values:
        return MonitorValuesText(exchange, style.format, style.decimalPoint);
    case MonitorColumn::Exception:
        return Optional(exchange.exception);
    case MonitorColumn::Response:
        return exchange.responseUs ? MonitorMsText(*exchange.responseUs) : QString();
    case MonitorColumn::Fault:
        return style.faultText(exchange.fault);
    }
    return {};
}

QStringList MonitorCells(const MonitoredExchange& exchange, const MonitorCellStyle& style) {
    QStringList cells;
    for (int column = 0; column < kMonitorColumns; ++column)
        cells << MonitorCellText(exchange, static_cast<MonitorColumn>(column), style);
    return cells;
}
