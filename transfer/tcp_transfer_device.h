#pragma once

#include "modbus_tcp/modbus_tcp_client.h"
#include "transfer/transfer_device.h"

#include <QString>

// Where a TCP transfer goes, pinned when it starts.
struct TcpTransferTarget {
    QString host;
    int port = 502;
    int slave = 1;
    int requestTimeout = 1000;
    int connectTimeout = 2000;
    bool acceptAnyUnit = false;
};

// Whether a block read got its `count` registers: an answer that carries more than asked for
// (which a request run takes, cut) is no block of this transfer.
bool BlockRead(const Reply& reply, std::uint16_t count);

// A transfer over the program's Modbus TCP client: one connection for all blocks of 64
// registers, closed at the end.
class TcpTransferDevice final : public TransferDevice {
public:
    static constexpr std::uint16_t kBlockSize = 64;

    TcpTransferDevice(TModbusTcpClient& client, TcpTransferTarget target)
        : client_(client), target_(std::move(target)) {}

    std::uint16_t ReadBlockSize() const override { return kBlockSize; }
    std::uint16_t WriteBlockSize() const override { return kBlockSize; }
    QString ConnectingText() const override;
    QString ConnectFailureText() const override;
    bool ConnectFailureIsMessage() const override { return false; }
    bool LabelsRowsFirst() const override { return false; }
    bool ClosesWhenDone() const override { return false; }
    bool ReadsSigned() const override { return false; }

    bool Connect() override;
    void Disconnect() override;
    bool ReadBlock(std::uint16_t address, std::span<std::uint16_t> values) override;
    bool WriteBlock(std::uint16_t address, std::span<const std::uint16_t> values) override;

private:
    std::uint8_t Unit() const;

    TModbusTcpClient& client_;
    TcpTransferTarget target_;
};
