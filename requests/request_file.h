#pragma once

#include "requests/request_record.h"

#include <QList>
#include <QString>
#include <stdexcept>

// A request file that cannot be read or written; the message is the one shown to the user.
class RequestFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kMaxRequestLineLength = 16382;
inline constexpr int kMaxRequestColumns = 120;

// What a request file holds, and what the user should know of its reading: that its first line
// was no field-definition line and was skipped all the same.
struct RequestFileContent {
    QList<TRequestRecord> records;
    QString warning;
};

// The records of a request file; a missing file gives none. Throws RequestFileError, and nothing
// of the file counts, for a file that is not a regular file, is over the cap or cannot be
// opened, a line over the limits, a double quote that is never closed, and, in a file without
// its field-definition line, a line that is not a whole record, and records none of which names
// a Modbus function.
RequestFileContent ReadRequestFile(const QString& path);
RequestFileContent ParseRequestFile(const QByteArray& content);

// Writes the whole file anew beside the target and renames it over the target, creating
// missing folders first, so a failed save leaves the old file whole.
void WriteRequestFile(const QString& path, const QList<TRequestRecord>& records);
QByteArray FormatRequestFile(const QList<TRequestRecord>& records);
