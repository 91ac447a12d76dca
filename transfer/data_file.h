#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Register data files (".data"): one line per grid row, header row first, the cells of a row
// separated by ";". Written in the 8-bit code page with CR LF after every line; read also with
// a UTF-8 or UTF-16 byte order mark and with any line ending.

using DataRows = QList<QStringList>;

// A data file that cannot be read, is refused, or cannot be written; what() is the message
// shown to the user (UTF-8).
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A grid never needs more lines than a header and one row per address; a register row has two
// fields, so sixteen leave room for notes without letting a hostile file blow up the grid.
inline constexpr int kMaxDataFileLines = 65537;
inline constexpr int kMaxDataFileFields = 16;
// Far above the largest grid's file (about 1.5 MB); stops a wrong pick before it fills memory.
inline constexpr qint64 kMaxDataFileBytes = 64 * 1024 * 1024;

// The name a "Save" or "Load" uses: the extension of the file name replaced by ".data", or
// ".data" added to a name without one.
QString DataFileName(const QString& fileEditText);

QByteArray DataFileText(const DataRows& rows);
DataRows ParseDataFileText(const QByteArray& bytes);

// Throws DataFileError.
DataRows ReadDataFile(const QString& path);
void WriteDataFile(const QString& path, const DataRows& rows);
