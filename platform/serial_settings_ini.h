#pragma once

#include "modbus_rtu/serial_settings.h"
#include "platform/ini_file.h"

#include <string>

// The port settings of the RTU master in its section of the settings file. A missing file,
// section or key leaves the setting as it was; an unknown text falls back (baud 9600, stop
// bits 1, data bits 8, parity None) or, for the flow control, leaves it as it was.
void LoadSerialSettings(IniFile& file, const std::string& section, SerialSettings& settings);

// Writes every key, in the order Port, BaudRate, CustomBaudRate (only with "Custom"),
// StopBits, DataBits, Parity, FlowControl; other keys and sections stay.
void StoreSerialSettings(IniFile& file, const std::string& section, const SerialSettings& settings);
