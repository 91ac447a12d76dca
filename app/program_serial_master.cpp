#include "app/program_serial_master.h"

#include "execution/modbus_com.h"
#include "platform/tcp_serial_link.h"

#include <memory>

void CreateProgramSerialMaster(const QString& settingsPath) {
    CreateSerialMaster(std::make_unique<SerialOrTcpLink>(), settingsPath.toStdString());
}
