#include "transfer/tcp_transfer_device.h"

#include "platform/translation.h"

#include <algorithm>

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
    client_.SetHost(target_.host.toStdString());
    client_.SetPort(static_cast<std::uint16_t>(target_.port & 0xFFFF));
    client_.SetTimeOut(static_cast<std::uint32_t>(std::max(target_.requestTimeout, 0)));
    client_.SetConnectTimeout(target_.connectTimeout);
    client_.SetAcceptAnyUnit(target_.acceptAnyUnit);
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
    const Reply reply = client_.Transact({Unit(), kFuncReadHoldingRegisters, address, count, {}});
    if (!BlockRead(reply, count))
        return false;
    std::copy_n(reply.values.begin(), count, values.begin());
    return true;
}

bool TcpTransferDevice::WriteBlock(std::uint16_t address, std::span<const std::uint16_t> values) {
    const auto count = static_cast<std::uint16_t>(values.size());
    Exchange block{Unit(), kFuncWriteRegisters, address, count, {values.begin(), values.end()}};
    return client_.Transact(block).status == ReplyStatus::Ok;
}

std::uint8_t TcpTransferDevice::Unit() const {
    return static_cast<std::uint8_t>(target_.slave & 0xFF);
}

bool BlockRead(const Reply& reply, std::uint16_t count) {
    // Byte count after the header and function code of the answer.
    constexpr std::size_t kByteCountAt = kModBusHeaderSize + 1;
    return reply.status == ReplyStatus::Ok && reply.values.size() == count &&
           reply.received.size() > kByteCountAt && reply.received[kByteCountAt] == 2u * count;
}
