#include "app/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ProgramFolder() {
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (!executableFolder.isEmpty() && QFileInfo(executableFolder).isWritable())
        return executableFolder;
    const QString config =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Corvanel";
    QDir().mkpath(config);
    return config;
}

QString BesideProgram(const QString& fileName) { return ProgramFolder() + u'/' + fileName; }

QString FileVersionText() { return QStringLiteral(CORVANEL_VERSION); }
