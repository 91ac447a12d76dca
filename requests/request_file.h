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

// Records of a request file; a missing file gives none. Throws RequestFileError for a line
// over the limits or a file that cannot be opened.
QList<TRequestRecord> ReadRequestFile(const QString& path);
QList<TRequestRecord> ParseRequestFile(const QByteArray& content);

// Writes the whole file anew beside the target and renames it over the target, creating
// missing folders first, so a failed save leaves the old file whole.
void WriteRequestFile(const QString& path, const QList<TRequestRecord>& records);
QByteArray FormatRequestFile(const QList<TRequestRecord>& records);
