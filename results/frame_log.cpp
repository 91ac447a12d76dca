#include "results/frame_log.h"

#include <utility>

namespace {

// Frames of several devices and requests interleave when devices are polled side by side: each
// line names its own.
QString OriginPrefix(const FrameOrigin& origin) {
    QString prefix;
    for (const QString& part : {origin.device, origin.request}) {
        if (!part.isEmpty())
            prefix += part + QStringLiteral(" / ");
    }
    return prefix;
}

} // namespace

TFrameLog::TFrameLog(QLocale locale, TLineLog::Clock clock)
    : log_(kFrameLogLines, std::move(locale), std::move(clock)) {}

void TFrameLog::LogSentFrame(const FrameOrigin& origin, const QString& text) {
    if (!text.isEmpty())
        Append(QStringLiteral("<S>"), origin, text);
}

void TFrameLog::LogConnection(const FrameOrigin& origin, const QString& text) {
    Append(QStringLiteral("<C>"), origin, text);
}

void TFrameLog::LogReceivedFrame(const FrameOrigin& origin, const QString& text) {
    Append(QStringLiteral("<R>"), origin, text.isEmpty() ? QStringLiteral("<null>") : text);
}

// A hidden window's log takes no line: nothing is built for it.
void TFrameLog::Append(const QString& tag, const FrameOrigin& origin, const QString& text) {
    if (log_.Shown())
        log_.AppendStamped(tag, OriginPrefix(origin) + text);
}
