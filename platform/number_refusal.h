#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The one wording of a number a field refuses, for every door that takes one: the request
// fields, the editor, the dialogs' number fields.

// "Slave 300 out of range (1 to 255)".
QString OutOfRangeText(const QString& field, qint64 value, qint64 min, qint64 max);
// The same with the value as the user wrote it: "AND mask 0x1FFFF out of range (0 to 65535)".
QString OutOfRangeText(const QString& field, const QString& written, qint64 min, qint64 max);

// Why the typed `text` is no number the field takes: not a whole number ("Length needs a
// whole number from 1 to 32768") or outside the range; none for a whole number within it.
std::optional<QString> TypedNumberRefusal(const QString& field, const QString& text, qint64 min,
                                          qint64 max);
