#include "execution/frame_text.h"

QString FrameText(std::span<const std::uint8_t> bytes, bool hex) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() * 4));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('-');
        if (hex)
            text += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
        else
            text += QString::number(bytes[i]);
    }
    return text;
}

QString BitText(bool state) {
    return state ? QStringLiteral("1") : QStringLiteral("0");
}
