#include "results/tracker.h"

#include "platform/translation.h"
#include "requests/request_record.h"
#include "results/result_utils.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

// Fills each "%s" of `format` in turn; a text put in is not searched again.
QString FillFormat(const QString& format, const QStringList& texts) {
    QString filled;
    qsizetype next = 0;
    qsizetype from = 0;
    for (qsizetype at = format.indexOf(QStringLiteral("%s")); at >= 0 && next < texts.size();
         at = format.indexOf(QStringLiteral("%s"), from)) {
        filled += QStringView(format).sliced(from, at - from);
        filled += texts[next++];
        from = at + 2;
    }
    filled += QStringView(format).sliced(from);
    return filled;
}

// Twelve significant digits still tell the moment to the hundredth of a second.
constexpr int kShortStampDigits = 12;

QString ShortStamp(const QString& stamp, const QLocale& locale) {
    bool ok = false;
    const double number =
        QString(stamp).replace(locale.decimalPoint(), QStringLiteral(".")).toDouble(&ok);
    if (!ok)
        return stamp;
    return QString::number(number, 'g', kShortStampDigits).replace(u'.', locale.decimalPoint());
}

// The stamps joined by "|" within `width`: shortened when the full ones do not fit (a long
// coil read), and then only whole stamps, since a cut number would read as another moment.
QString JoinStamps(QStringList stamps, int width, const QLocale& locale) {
    if (stamps.join(u'|').size() > width) {
        for (QString& stamp : stamps)
            stamp = ShortStamp(stamp, locale);
    }
    QString result;
    for (const QString& stamp : stamps) {
        const qsizetype separator = result.isEmpty() ? 0 : 1;
        if (result.size() + separator + stamp.size() > width)
            break;
        if (separator)
            result += u'|';
        result += stamp;
    }
    return result;
}

} // namespace

TTracker::TTracker(QLocale locale, TLineLog::Clock clock)
    : locale_(locale), log_(kTrackerLogLines, std::move(locale), std::move(clock)) {}

QString TTracker::TrackChanges(const QString& newData, const QString& oldData,
                               const QString& oldStamps, const QDateTime& now,
                               const TrackedRequest& request) {
    QStringList newValues;
    QStringList oldValues;
    QStringList stamps;
    SplitText(newData, newValues, true);
    SplitText(oldData, oldValues, true);
    SplitText(oldStamps, stamps, true);
    const QString nowStamp = DateTimeNumberText(now, locale_);
    QStringList kept;
    const auto count = std::min(newValues.size(), oldValues.size());
    for (qsizetype i = 0; i < count; ++i) {
        const bool changed = newValues[i] != oldValues[i];
        // A value without a stamp (a first run, or past the stamps that fit `LAST_CHANGE`)
        // gets one, but only a real change is logged.
        kept << (changed || stamps.value(i).isEmpty() ? nowStamp : stamps.value(i));
        // The lines of a run carry the time of the run.
        if (changed && log_.Shown())
            log_.AppendStampedAt(
                now, QString(),
                ChangeText(request, static_cast<int>(i), newValues[i], oldValues[i]));
    }
    return JoinStamps(kept, Definition(RequestField::LAST_CHANGE).width, locale_);
}

void TTracker::LogTrackerLine(const QString& text) {
    if (!text.isEmpty())
        log_.AppendStamped(QString(), text);
}

QString TTracker::ChangeText(const TrackedRequest& request, int index, const QString& newValue,
                             const QString& oldValue) const {
    const QString label = request.addressLabel ? request.addressLabel(index) : QString();
    return request.name + QStringLiteral(" - ") +
           FillFormat(Translate("%s / New value %s (Old value %s)"), {label, newValue, oldValue});
}
