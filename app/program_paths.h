#pragma once

#include <QString>

// The folder that files "beside the program" live in: the executable's folder when it is
// writable, else the user's configuration folder ($XDG_CONFIG_HOME/Corvanel, by default
// ~/.config/Corvanel), so an installed program still keeps its settings.
QString ProgramFolder();
QString BesideProgram(const QString& fileName);

// The program's version as four numbers joined by ".".
QString FileVersionText();
