#pragma once

#include "modbus_rtu/serial_link.h"
#include "modbus_rtu/tarnel_cport.h"
#include "platform/outcome.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

// The serial request executor: it owns the program's one RTU master and runs
// one request over it. The port is opened on the first request and left open.

// The master with the port settings of "Corvanel.ini" in the working folder.
void CreateSerialMaster();
// The master over `link`; its settings are loaded from, and stored at the end
// into, `settingsPath`, or from nowhere when that is empty.
void CreateSerialMaster(std::unique_ptr<SerialLink> link, const std::string& settingsPath);
// Stores the port settings and frees the master, which closes the port.
void FreeSerialMaster();
// The master between CreateSerialMaster and FreeSerialMaster, else null.
TModBus* SerialMaster();

// Runs one request: `function` is the position of the function code (0 to 7, -1
// unknown). Returns NotReached for no answer, Exception for an exception answer,
// Failed for any other failure; `answer` is the values read joined by "|" after a successful read,
// else empty.
Outcome SerialExecuteRequest(int function, std::uint8_t slave, std::uint16_t address,
                             std::int32_t length, float value, QString& answer);

// "Ok", "No answer", "Answer error", "Exception" for the last request,
// untranslated; the port's own error ("Cannot open /dev/ttyUSB0: No such file
// or directory", or why the connection of a "tcp://" port failed or dropped) when
// the port failed; empty for any other outcome.
QString SerialOutcomeText();
// Whether the port failed in the last request: it could not be opened, or it
// failed or dropped during the exchange.
bool SerialPortFailed();

// The last frames sent and received, as the frame log shows them; empty when
// there is none.
QString SerialSentFrameText(bool hex);
QString SerialReceivedFrameText(bool hex);
