#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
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

// The name a "Save" or "Load" uses: the extension of the file name replaced by ".data", or
// ".data" added to a name without one.
QString DataFileName(const QString& fileEditText);

// Values a register cell may hold: a device's word read unsigned, or typed signed.
inline constexpr int kMinRegisterValue = -32768;
inline constexpr int kMaxRegisterValue = 65535;

// The address of a register label: every "%MW" removed in any letter case, the rest an integer.
std::optional<int> RegisterLabelAddress(const QString& label);
// A value cell's integer, from kMinRegisterValue to kMaxRegisterValue; nothing for any other
// text, an empty one included.
std::optional<int> RegisterValue(const QString& cell);
// Why `cell` is no value a register cell may hold ("\"2.5\" is not a value from -32768 to
// 65535"); empty when it is one.
QString ValueRefusal(const QString& cell);

// Whether the register lines may leave a cell empty: a loaded grid may (the rows a read that
// stopped early never filled, as they were saved), a block about to be sent may not.
enum class EmptyCells { Allowed, Refused };

// Why the register lines (every row after the header, line 2 on) are no block of consecutive
// registers, naming the first line that is not: a label that is no register label or does not
// follow the address of the line before it, a value that is not wholly an integer in range.
// Empty when they are one.
QString RegisterLinesRefusal(const DataRows& rows, EmptyCells empty);

// What a data file holds, and what the user should know of its reading: that its first line
// is a register, which becomes the titles and is never sent.
struct DataFileContent {
    DataRows rows;
    QString warning;
};

QByteArray DataFileText(const DataRows& rows);
// Throws DataFileError for too many lines or fields, a double quote never closed on its line,
// and register lines that are refused (empty cells allowed), naming the line.
DataFileContent ParseDataFileText(const QByteArray& bytes);

// Throws DataFileError, also for a missing file, a file that is not a regular file or is over
// the cap of the files the program reads whole (kMaxDocumentFileBytes).
DataFileContent ReadDataFile(const QString& path);
void WriteDataFile(const QString& path, const DataRows& rows);
