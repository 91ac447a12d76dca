#include "results/frame_log.h"

#include <utility>

QString FrameText(std::span<const std::uint8_t> bytes, bool hexadecimal) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()) * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += u'-';
        text += hexadecimal ? QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper()
                            : QString::number(bytes[i]);
    }
    return text;
}

TFrameLog::TFrameLog(QLocale locale, TLineLog::Clock clock)
    : log_(kFrameLogLines, std::move(locale), std::move(clock)) {}

void TFrameLog::LogSentFrame(const QString& text) {
    if (!text.isEmpty())
        log_.AppendStamped(QStringLiteral("<S>"), text);
}

void TFrameLog::LogReceivedFrame(const QString& text) {
    log_.AppendStamped(QStringLiteral("<R>"), text.isEmpty() ? QStringLiteral("<null>") : text);
}
