#include "results/frame_log.h"

#include <utility>

TFrameLog::TFrameLog(QLocale locale, TLineLog::Clock clock)
    : log_(kFrameLogLines, std::move(locale), std::move(clock)) {}

void TFrameLog::LogSentFrame(const QString& text) {
    if (!text.isEmpty())
        log_.AppendStamped(QStringLiteral("<S>"), text);
}

void TFrameLog::LogConnection(const QString& text) {
    log_.AppendStamped(QStringLiteral("<C>"), text);
}

void TFrameLog::LogReceivedFrame(const QString& text) {
    log_.AppendStamped(QStringLiteral("<R>"), text.isEmpty() ? QStringLiteral("<null>") : text);
}
