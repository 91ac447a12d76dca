#pragma once

#include "execution/request_executor.h"
#include "modbus_rtu/tarnel_cport.h"

#include <memory>
#include <string>

// The "Modbus Serial" transport: the program's RTU master, which the serial scans, transfers
// and setup dialog use too, and the request executor over it. The master is named "Tarnel",
// with the read time-outs of every exchange of the program.
class SerialRequestExecutor final : public RequestExecutor {
public:
    // Over `link` (a serial port or a "tcp://HOST:PORT" gateway, chosen by the port name when
    // none is given); the port settings are loaded from `settingsPath` and stored there again
    // when the executor ends, or neither when it is empty.
    explicit SerialRequestExecutor(std::unique_ptr<SerialLink> link = {},
                                   std::string settingsPath = {});
    ~SerialRequestExecutor() override;
    SerialRequestExecutor(const SerialRequestExecutor&) = delete;
    SerialRequestExecutor& operator=(const SerialRequestExecutor&) = delete;

    TModBus& Master() { return master_; }
    ExecutorResult Execute(const Request& request) override;
    // The port every request goes through: "/dev/ttyUSB0", "tcp://10.0.0.5:4001".
    QString DeviceText(const Request& request) const override;

private:
    TModBus master_;
    std::string settingsPath_;
};
