#include "cli/json_output.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>

void PrintJson(const QJsonObject& document) {
    std::printf("%s\n", QJsonDocument(document).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

QJsonValue JsonCell(const QString& text) {
    if (text.isEmpty())
        return QJsonValue::Null;
    // Only plain decimal forms: "0x10", "inf" and " 5" stay texts.
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return text;
    // A whole number stays whole: through a double, a 64-bit value past 2^53 would change.
    if (match.capturedLength(2) == 0 && match.capturedLength(3) == 0) {
        bool fits = false;
        const qint64 whole = text.toLongLong(&fits);
        return fits ? QJsonValue(whole) : QJsonValue(text);
    }
    const double value = text.toDouble();
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(text);
}

QJsonArray JsonData(const QString& data) {
    QJsonArray values;
    if (data.isEmpty())
        return values;
    for (const QString& item : data.split(u'|'))
        values.append(JsonCell(item));
    return values;
}

QJsonValue ResponseMs(const QString& responseTime) {
    static const QRegularExpression form(QStringLiteral("^(\\d+)s (\\d+)ms$"));
    const QRegularExpressionMatch match = form.match(responseTime.trimmed());
    if (!match.hasMatch())
        return QJsonValue::Null;
    return match.captured(1).toLongLong() * 1000 + match.captured(2).toLongLong();
}
