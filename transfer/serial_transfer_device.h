#pragma once

#include "modbus_rtu/tarnel_cport.h"
#include "transfer/transfer_device.h"

// A transfer over the program's RTU master, which opens its port when needed and leaves it
// open. Blocks keep to what conforming devices take: 125 registers per read, 123 per write.
class SerialTransferDevice final : public TransferDevice {
public:
    static constexpr std::uint16_t kReadBlockSize = 125;
    static constexpr std::uint16_t kWriteBlockSize = 123;

    SerialTransferDevice(TModBus& master, int slave)
        : master_(master), slave_(static_cast<std::uint8_t>(slave & 0xFF)) {}

    std::uint16_t ReadBlockSize() const override { return kReadBlockSize; }
    std::uint16_t WriteBlockSize() const override { return kWriteBlockSize; }
    QString ConnectingText() const override { return {}; }
    QString ConnectFailureText() const override;
    bool ConnectFailureIsMessage() const override { return true; }
    bool LabelsRowsFirst() const override { return true; }
    bool ClosesWhenDone() const override { return true; }
    bool ReadsSigned() const override { return true; }

    bool Connect() override;
    void Disconnect() override {}
    bool ReadBlock(std::uint16_t address, std::span<std::uint16_t> values) override;
    bool WriteBlock(std::uint16_t address, std::span<const std::uint16_t> values) override;

private:
    TModBus& master_;
    std::uint8_t slave_;
};
