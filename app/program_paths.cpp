#include "app/program_paths.h"

#include "platform/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace {

QString UserConfigFolder() {
    const QString config =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Corvanel";
    QDir().mkpath(config);
    return config;
}

QTranslator& ToolkitTranslator() {
    static QTranslator translator;
    return translator;
}

// Qt's catalogs of the system (qt6-translations-l10n); without them its few texts stay English.
void LoadToolkitTranslations(const QString& language) {
    QTranslator& translator = ToolkitTranslator();
    if (translator.load(QStringLiteral("qtbase_") + language,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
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
        if (LoadTranslations(folder, languages)) {
            LoadToolkitTranslations(LoadedLanguage());
            return true;
        }
    }
    return false;
}

void UnloadProgramTranslations() {
    UnloadTranslations();
    QCoreApplication::removeTranslator(&ToolkitTranslator());
}

QString FileVersionText() {
    return QStringLiteral(CORVANEL_VERSION);
}
