#include "app/program_paths.h"

#include "app/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString UserConfigFolder() {
    const QString config =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Corvanel";
    QDir().mkpath(config);
    return config;
}

} // namespace

bool RunsInstalled(const QString& executableFolder) {
    const QDir folder(executableFolder);
    return folder.dirName() == QStringLiteral("bin") &&
           QFileInfo::exists(
               folder.filePath(QStringLiteral("../share/applications/%1.desktop").arg(kDesktopId)));
}

QString ProgramFolder() {
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (!executableFolder.isEmpty() && QFileInfo(executableFolder).isWritable() &&
        !RunsInstalled(executableFolder))
        return executableFolder;
    return UserConfigFolder();
}

QString BesideProgram(const QString& fileName) {
    return ProgramFolder() + u'/' + fileName;
}

QString SerialSettingsPath() {
    if (RunsInstalled(QCoreApplication::applicationDirPath()))
        return BesideProgram(QStringLiteral("Corvanel.ini"));
    return QStringLiteral("Corvanel.ini");
}

QStringList LocaleFolders(const QString& executableFolder) {
    const QDir folder(executableFolder);
    return {folder.filePath(QStringLiteral("locale")),
            QDir::cleanPath(folder.filePath(QStringLiteral("../share/locale")))};
}

bool LoadProgramTranslations(const QString& executableFolder) {
    const QStringList languages = SystemLanguages();
    for (const QString& folder : LocaleFolders(executableFolder)) {
        if (LoadTranslations(folder, languages))
            return true;
    }
    return false;
}

QString FileVersionText() {
    return QStringLiteral(CORVANEL_VERSION);
}
