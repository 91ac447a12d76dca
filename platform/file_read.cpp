#include "platform/file_read.h"

#include "platform/translation.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString& message) {
    throw FileReadError(message.toStdString());
}

QString SystemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void FailOpen(const QString& path, int error) {
    Fail(Translate("Cannot open the file %1: %2").arg(path, SystemMessage(error)));
}

std::optional<QString> KindRefusal(const QString& path, mode_t mode) {
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return Translate("%1 is a folder, not a file").arg(path);
    return Translate("%1 is not a regular file (a pipe, a device or a socket)").arg(path);
}

void CheckSize(const QString& path, qint64 size, qint64 maxBytes) {
    if (size > maxBytes)
        Fail(Translate("The file %1 is larger than %2 MB").arg(path).arg(maxBytes / (1024 * 1024)));
}

// Closes the descriptor however the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Reads to the end, one byte past the cap at most: a file that grew since it was measured is
// caught as well.
QByteArray ReadAll(const QString& path, int fd, qint64 maxBytes) {
    QByteArray content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            FailOpen(path, errno);
        if (count == 0)
            return content;
        content.append(buffer, count);
        CheckSize(path, content.size(), maxBytes);
    }
}

} // namespace

std::optional<QString> NotARegularFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return KindRefusal(path, info.st_mode);
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        FailOpen(path, errno);
    }
    if (const std::optional<QString> refusal = KindRefusal(path, info.st_mode))
        Fail(*refusal);
    CheckSize(path, info.st_size, maxBytes);
    // Not blocking, in case the file was swapped for a pipe since it was looked at.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        FailOpen(path, errno);
    const Descriptor file(fd);
    if (::fstat(fd, &info) != 0)
        FailOpen(path, errno);
    if (const std::optional<QString> refusal = KindRefusal(path, info.st_mode))
        Fail(*refusal);
    return ReadAll(path, file.Get(), maxBytes);
}
