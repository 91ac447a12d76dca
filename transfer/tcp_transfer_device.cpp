#include "transfer/tcp_transfer_device.h"

#include "platform/translation.h"

#include <algorithm>

namespace {

std::uint16_t WordAt(const TModBusDataBuffer& data, std::size_t index) {
    return static_cast<std::uint16_t>((data[index] << 8) | data[index + 1]);
}

// The client counts registers from 1 and subtracts the 1 again on the wire.
std::uint16_t RegNo(std::uint16_t address) {
    return static_cast<std::uint16_t>(address + 1u);
}

} // namespace

QString TcpTransferDevice::ConnectingText() const {
    return Translate("Connecting to plc...");
}

QString TcpTransferDevice::ConnectFailureText() const {
    return Translate("Error !");
}

bool TcpTransferDevice::Connect() {
    // A connection left open could lead the blocks to another host.
    if (client_.Connected())
        client_.Disconnect();
    client_.SetUnitID(static_cast<std::uint8_t>(target_.slave & 0xFF));
    client_.SetHost(target_.host.toStdString());
    client_.SetPort(static_cast<std::uint16_t>(target_.port & 0xFFFF));
    client_.SetTimeOut(static_cast<std::uint32_t>(std::max(target_.requestTimeout, 0)));
    client_.SetConnectTimeout(target_.connectTimeout);
    try {
        client_.Connect();
    } catch (const TcpLinkError&) {
        // Reported as no connection just below.
    }
    return client_.Connected();
}

void TcpTransferDevice::Disconnect() {
    client_.Disconnect();
}

bool TcpTransferDevice::ReadBlock(std::uint16_t address, std::span<std::uint16_t> values) {
    const auto count = static_cast<std::uint16_t>(values.size());
    try {
        if (!client_.ReadHoldingRegisters(RegNo(address), count, values))
            return false;
    } catch (const TcpLinkError&) {
        return false; // the link failed during the block: that block's error
    }
    // An answer with fewer registers than asked would leave zeros standing as values read.
    return client_.ReceiveBuffer().MBPData[0] == 2u * count;
}

bool TcpTransferDevice::WriteBlock(std::uint16_t address, std::span<const std::uint16_t> values) {
    const auto count = static_cast<std::uint16_t>(values.size());
    try {
        if (!client_.WriteRegisters(RegNo(address), count, values))
            return false;
    } catch (const TcpLinkError&) {
        return false;
    }
    // The answer repeats the address and count it wrote.
    const TModBusDataBuffer& data = client_.ReceiveBuffer().MBPData;
    return WordAt(data, 0) == address && WordAt(data, 2) == count;
}
