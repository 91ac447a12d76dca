#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// A local date and time as its wall-clock fields; unlike a QDateTime it is built without a
// look-up of the time zone, which costs a system call.
struct LocalDateTime {
    QDate date;
    QTime time;

    bool operator==(const LocalDateTime&) const = default;
};

// The local date and time as the system writes it: its short date format, a blank and its
// long time format. The time zone that Qt's long time format adds is left out: the cells and
// log lines show the wall-clock time only.
class TLocalDateTimeFormat {
public:
    explicit TLocalDateTimeFormat(QLocale locale = QLocale::system());

    QString Text(const LocalDateTime& moment) const;
    const QLocale& Locale() const { return locale_; }

private:
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
};

// A stamp of `LAST_CHANGE`: days since 30 December 1899 with the time of day as the
// fraction, up to 15 significant digits, with the locale's decimal separator.
QString DateTimeNumberText(const QDateTime& moment, const QLocale& locale);

// Reads a stamp back; "." is taken as well as the locale's separator, so a file written under
// another locale still reads. Nothing for a text that is not a number of a valid date.
std::optional<LocalDateTime> ReadDateTimeNumber(const QString& text, const QLocale& locale);
