#include "platform/number_refusal.h"

#include "platform/translation.h"

QString OutOfRangeText(const QString& field, qint64 value, qint64 min, qint64 max) {
    return OutOfRangeText(field, QString::number(value), min, max);
}

QString OutOfRangeText(const QString& field, const QString& written, qint64 min, qint64 max) {
    return Translate("%1 %2 out of range (%3 to %4)").arg(field, written).arg(min).arg(max);
}

std::optional<QString> TypedNumberRefusal(const QString& field, const QString& text, qint64 min,
                                          qint64 max) {
    bool whole = false;
    const qint64 value = text.trimmed().toLongLong(&whole);
    if (!whole)
        return Translate("%1 needs a whole number from %2 to %3").arg(field).arg(min).arg(max);
    if (value < min || value > max)
        return OutOfRangeText(field, value, min, max);
    return std::nullopt;
}
