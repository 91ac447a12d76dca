#pragma once

#include <QString>
#include <QStringList>

// The names of the serial ports the system lists ("ttyS0", "ttyUSB0").
QStringList SystemSerialPortNames();

// The choices of the port list: the system's ports and the current name, which stays a choice
// even when the system does not list it (a pty, a device unplugged), sorted with the numbers in
// the names in their order (ttyS2 before ttyS10). An empty current name is no choice.
QStringList PortChoices(const QStringList& systemPorts, const QString& current);

// Whether the serial master can use the port name: any name of a serial port, and a name that
// starts with "tcp://" (in any case) only when it names a TCP endpoint, "tcp://HOST:PORT".
bool UsablePortName(const QString& name);
