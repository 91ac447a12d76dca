#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The text form of every kind of request field, as it stands in a record's line and in a
// request file, and the rules that read it back.

// Text: cut to `width` in the code page, enclosed in double quotes, inner quotes doubled.
QString TextFieldText(const QString& value, int width);
QString IntegerFieldText(int value);
// Rounded to 15 significant digits, shortest form, "." as separator, "1E20" for large values.
QString FloatFieldText(double value);
QString BooleanFieldText(bool value);
// "yyyy-mm-dd hh:nn:ss"; the milliseconds are dropped.
QString DateTimeFieldText(const QDateTime& value);

// `text` without the blanks and tabs at both ends, which are no part of a number.
QStringView StripBlanks(QStringView text);

// A text as a message shows it: a control character (a NUL of a damaged file) would cut the
// message or be invisible, so it shows as the replacement character.
QString ShownInMessage(QString text);

// Readers take the field text as stored; they strip blanks and tabs at both ends first.
QString ReadTextField(const QString& fieldText, int width);
// The same without a width: a path or an expression cut would name or mean another thing.
QString ReadWholeTextField(const QString& fieldText);
std::optional<int> ReadIntegerField(const QString& fieldText);
std::optional<double> ReadFloatField(const QString& fieldText);
std::optional<bool> ReadBooleanField(const QString& fieldText);
std::optional<QDateTime> ReadDateTimeField(const QString& fieldText);
