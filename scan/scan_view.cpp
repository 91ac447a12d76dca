#include "scan/scan_view.h"

#include <QRegularExpression>

QString FillPlaceholders(const QString& format, const QStringList& values) {
    static const QRegularExpression placeholder(QStringLiteral("%[ds]"));
    QString filled;
    qsizetype from = 0;
    qsizetype next = 0;
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(format);
         it.hasNext() && next < values.size();) {
        const QRegularExpressionMatch match = it.next();
        filled += QStringView(format).sliced(from, match.capturedStart() - from);
        filled += values[next++];
        from = match.capturedEnd();
    }
    filled += QStringView(format).sliced(from);
    return filled;
}
