#pragma once

#include <QString>
#include <QStringList>

// The name the desktop knows the program by: its .desktop file, icon and AppStream entry.
inline constexpr const char* kDesktopId = "org.corvanel.Corvanel";

// Whether this executable runs from an installed tree (`cmake --install`): it sits in a "bin"
// folder whose "../share/applications" holds the program's desktop file.
bool RunsInstalled(const QString& executableFolder);

// The folder that files "beside the program" live in: the executable's folder when it is
// writable and the program is not installed, else the user's configuration folder
// ($XDG_CONFIG_HOME/Corvanel, by default ~/.config/Corvanel), so an installed program keeps its
// settings, models and serial section per user and never writes into the installation.
QString ProgramFolder();
QString BesideProgram(const QString& fileName);

// The file that holds the serial section: "Corvanel.ini" of the working folder, or beside the
// program when installed (the working folder of a program started from a menu is anyone's).
QString SerialSettingsPath();

// The folders searched for translation catalogs, in order: "locale" beside the program, then
// the installed "share/locale".
QStringList LocaleFolders(const QString& executableFolder);

// Loads the catalog of the system's language from the first folder of `LocaleFolders` that has
// one, and the toolkit's own texts (the buttons of message boxes, the file dialogs) in the same
// language, so that no window mixes two languages. Without a catalog every text stays English.
bool LoadProgramTranslations(const QString& executableFolder);
// Forgets both.
void UnloadProgramTranslations();

// The program's version as four numbers joined by ".".
QString FileVersionText();
