#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// A file the program reads whole could not be: not a regular file, over its size cap, or
// refused by the system. what() is the message shown to the user (UTF-8).
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Caps on what is read whole into memory. Request, model and data files: far above the
// largest the program writes (a full register grid is about 1.5 MB), low enough that a wrong
// pick does not fill the memory. The recent list, settings and preset files hold a few lines.
inline constexpr qint64 kMaxDocumentFileBytes = 64 * 1024 * 1024;
inline constexpr qint64 kMaxSmallFileBytes = 1024 * 1024;

// Why `path` is not a file to open: a folder, a pipe, a device or a socket. Nothing when it is
// a regular file or nothing is there. Opening a pipe waits for its other end, so the kind is
// asked before any open.
std::optional<QString> NotARegularFile(const QString& path);

// The whole content of the regular file at `path`; nothing when nothing is there. Throws
// FileReadError for anything else that is there, for a file over `maxBytes`, and for a file the
// system refuses to read.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);
