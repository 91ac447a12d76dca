#include "results/date_time_text.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kMsPerDay = 86400000.0;
// 31 December 9999, the last day that the date-time number of the platform can hold.
constexpr double kLastDay = 2958465.0;

QDate DayZero() {
    return QDate(1899, 12, 30);
}

// Qt's long time formats end in the time zone ("HH:mm:ss t"); drop every unquoted "t" field
// with the blanks before it.
QString WithoutTimeZone(const QString& format) {
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            while (!kept.isEmpty() && kept.back().isSpace())
                kept.chop(1);
            continue;
        }
        kept += c;
    }
    return kept.trimmed();
}

} // namespace

TLocalDateTimeFormat::TLocalDateTimeFormat(QLocale locale)
    : locale_(std::move(locale)), dateFormat_(locale_.dateFormat(QLocale::ShortFormat)),
      timeFormat_(WithoutTimeZone(locale_.timeFormat(QLocale::LongFormat))) {}

QString TLocalDateTimeFormat::Text(const LocalDateTime& moment) const {
    return locale_.toString(moment.date, dateFormat_) + u' ' +
           locale_.toString(moment.time, timeFormat_);
}

QString DateTimeNumberText(const QDateTime& moment, const QLocale& locale) {
    const double days = static_cast<double>(DayZero().daysTo(moment.date()));
    const double time = moment.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before day zero the platform counts the days down and the time of day still up.
    const double number = days < 0 ? days - time : days + time;
    QString text = QString::number(number, 'g', 15);
    text.replace(u'.', locale.decimalPoint());
    return text;
}

std::optional<LocalDateTime> ReadDateTimeNumber(const QString& text, const QLocale& locale) {
    QString plain = text.trimmed();
    plain.replace(locale.decimalPoint(), QStringLiteral("."));
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) > kLastDay)
        return std::nullopt;
    const double days = std::trunc(number);
    auto dayCount = static_cast<qint64>(days);
    auto ms = static_cast<int>(std::lround(std::fabs(number - days) * kMsPerDay));
    if (ms >= static_cast<int>(kMsPerDay)) {
        ms -= static_cast<int>(kMsPerDay);
        ++dayCount;
    }
    return LocalDateTime{DayZero().addDays(dayCount), QTime::fromMSecsSinceStartOfDay(ms)};
}
