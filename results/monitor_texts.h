#pragma once

#include "modbus_rtu/bus_monitor.h"
#include "results/value_encoding.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The texts of a monitored exchange, shared by the monitor window, its CSV and corvanel-cli.

// Local time to the microsecond, "2026-12-16 09:30:00.123456", or "09:30:00.123456" without
// the date.
QString MonitorTimeText(std::int64_t us, bool withDate = true);
// Milliseconds with three decimals, "12.345".
QString MonitorMsText(std::int64_t us);
// "01 03 00 64"
QString MonitorHexText(const std::vector<std::uint8_t>& bytes);
// The request's bytes " / " the answer's, or the bytes that made no frame.
QString MonitorBytesText(const MonitoredExchange& exchange);
// The values joined by "|": bits as 0 and 1, registers read in `format` from each register on
// that starts a value (two registers a value for 32 bits, four for 64).
QString MonitorValuesText(const MonitoredExchange& exchange, WriteFormat format = {},
                          const QString& decimalPoint = QStringLiteral("."));

// The columns of an exchange, in the order the window and corvanel-cli show them.
enum class MonitorColumn {
    Time,
    Slave,
    Function,
    Address,
    Count,
    Values,
    Exception,
    Response,
    Fault
};
inline constexpr int kMonitorColumns = static_cast<int>(MonitorColumn::Fault) + 1;

// MonitorFaultText as a QString, untranslated, as corvanel-cli prints it.
QString MonitorFaultQText(MonitorFault fault);

// How the cells of an exchange are written.
struct MonitorCellStyle {
    bool withDate = true;
    WriteFormat format = {};
    QString decimalPoint = QStringLiteral(".");
    // The window shows the fault translated.
    QString (*faultText)(MonitorFault) = MonitorFaultQText;
};

// One cell of an exchange: the window paints one cell at a time.
QString MonitorCellText(const MonitoredExchange& exchange, MonitorColumn column,
                        const MonitorCellStyle& style);
// Every column's cell of an exchange.
QStringList MonitorCells(const MonitoredExchange& exchange, const MonitorCellStyle& style);
