#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

[[noreturn]] void Fail(const QString& message) {
    throw AtomicFileError(message.toStdString());
}

} // namespace

void WriteFileAtomically(const QString& path, const QByteArray& contents) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        Fail(QStringLiteral("Cannot create folder %1").arg(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(contents) != contents.size() || !file.commit())
        Fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
