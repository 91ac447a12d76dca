#pragma once

#include "modbus/exchange.h"

#include <QString>
#include <QStringList>
#include <optional>

// One probe of a scan, as its report line tells it, for a view that keeps more than the line.
struct ScanProbe {
    QString host; // the device's IPv4 address over TCP; empty on a serial line
    int slave = 0;
    int baud = 0; // the line's rate; 0 over TCP
    // None when no TCP connection could be made, so nothing was sent.
    std::optional<ReplyStatus> status;
    int exceptionCode = 0;
    QString line;
};

// What a bus scan shows: the report, the status text, the caption of its button, its progress
// and the message box of a port that cannot be opened. The windows show it; the command line
// prints the report.
class ScanView {
public:
    virtual ~ScanView() = default;
    virtual void ShowStatus(const QString& text) = 0;
    virtual void ClearReport() = 0;
    virtual void AddReportLine(const QString& line) = 0;
    // A probe's line; the windows show the line alone.
    virtual void AddProbe(const ScanProbe& probe) { AddReportLine(probe.line); }
    virtual void SetScanCaption(const QString& caption) = 0;
    // `done` of `total` steps.
    virtual void SetProgress(int done, int total) = 0;
    // A message box with one OK button.
    virtual void ShowError(const QString& text) = 0;
};

// `format` with each "%d" or "%s" replaced by the next of `values`, in order. A translated
// format is data, so it is filled by hand rather than handed to a printf.
QString FillPlaceholders(const QString& format, const QStringList& values);
