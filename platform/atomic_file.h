#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>

// A file the program writes could not be written; what() holds the system's message.
class AtomicFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `contents` whole to a temporary file beside `path` and renames it over `path`, creating
// the folder when missing, so a failed write never leaves a half file. Throws AtomicFileError.
void WriteFileAtomically(const QString& path, const QByteArray& contents);
