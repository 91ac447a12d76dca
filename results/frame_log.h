#pragma once

#include "execution/request_run.h"
#include "results/line_log.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

inline constexpr int kFrameLogLines = 1001;

// The debug window's log of the frames sent and received.
class TFrameLog {
public:
    explicit TFrameLog(QLocale locale = QLocale::system(),
                       TLineLog::Clock clock = &QDateTime::currentDateTime);

    // The window's log; its view sets whether the window is shown.
    TLineLog& Log() { return log_; }
    const TLineLog& Log() const { return log_; }

    // The window's "Hexadecimal" check box, read when frame texts are built.
    bool Hexadecimal() const { return hexadecimal_; }
    void SetHexadecimal(bool hexadecimal) { hexadecimal_ = hexadecimal; }

    // "<S>", the local date and time, " / ", the device and the request the frame belongs to,
    // each followed by " / ", and the frame text: "<S>06.05.24 13:02:03 / 127.0.0.1:502 /
    // Boiler / 00-01-...". A part of the origin that is empty is left out. Nothing for an empty
    // text.
    void LogSentFrame(const FrameOrigin& origin, const QString& text);
    // "<R>" likewise; an empty text reads "<null>".
    void LogReceivedFrame(const FrameOrigin& origin, const QString& text);
    // "<C>" likewise: what protects a connection just made ("TLSv1.3, TLS_AES_256_GCM_SHA384").
    void LogConnection(const FrameOrigin& origin, const QString& text);

private:
    void Append(const QString& tag, const FrameOrigin& origin, const QString& text);

    TLineLog log_;
    bool hexadecimal_ = true;
};
