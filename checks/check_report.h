#pragma once

#include "checks/check_run.h"

#include <QByteArray>
#include <QString>

// The hand-over of a check: one HTML page that holds everything (no file beside it), and a JUnit
// file that CI systems read, each written with WriteFileAtomically. Every text from a file or a
// device is escaped, its control characters shown as the replacement character.

// `source` names what was checked: the request file, or empty.
QByteArray CheckReportHtml(const CheckReport& report, const QString& source);
// One test suite named after `source` ("checks" without one), one test case per request, a
// failure for each request that failed, the frames as its output.
QByteArray CheckReportJUnit(const CheckReport& report, const QString& source);

// Where the window keeps the page of a check made at `time`: beside the request file, named
// after it ("plant-check-20261216-083000.html"), else in `fallbackFolder` ("check-...").
QString CheckReportPath(const QString& requestFile, const QDateTime& time,
                        const QString& fallbackFolder);
// The status line after a check: its counts, then the page written to `reportPath` when there
// is one, so the page can be found when no browser opens it.
QString CheckStatusText(const CheckReport& report, const QString& reportPath);
// The folder to open for the page at `reportPath`.
QString CheckReportFolder(const QString& reportPath);

// "Pump 1" or "ReadNHoldingRegister 400", as the statistics name a request.
QString CheckName(const CheckEntry& entry);
// "ReadNHoldingRegister, slave 1, address 400, 2 items".
QString CheckRequestText(const CheckEntry& entry);
