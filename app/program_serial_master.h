#pragma once

#include <QString>

// The window's serial master, as the program creates it: its link takes the names of serial
// ports and "tcp://HOST:PORT" (a serial device server) alike, as the command line's does, and
// its port settings are loaded from, and stored at the end into, `settingsPath`.
void CreateProgramSerialMaster(const QString& settingsPath);
