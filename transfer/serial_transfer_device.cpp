#include "transfer/serial_transfer_device.h"

#include "platform/translation.h"

#include <algorithm>

QString SerialTransferDevice::ConnectFailureText() const {
    return Translate("Error: No com port available ?");
}

bool SerialTransferDevice::Connect() {
    try {
        if (!master_.Connected())
            master_.Open();
    } catch (const SerialLinkError&) {
        return false; // reported by the caller as no port
    }
    return master_.Connected();
}

// The master checks the slave, the function, the byte count and a write's echo.
bool SerialTransferDevice::ReadBlock(std::uint16_t address, std::span<std::uint16_t> values) {
    const auto count = static_cast<std::uint16_t>(values.size());
    const Reply reply = master_.Transact({slave_, kFuncReadHoldingRegisters, address, count, {}});
    if (reply.status != ReplyStatus::Ok || reply.values.size() != count)
        return false;
    std::copy_n(reply.values.begin(), count, values.begin());
    return true;
}

bool SerialTransferDevice::WriteBlock(std::uint16_t address,
                                      std::span<const std::uint16_t> values) {
    const auto count = static_cast<std::uint16_t>(values.size());
    Exchange block{slave_, kFuncWriteRegisters, address, count, {values.begin(), values.end()}};
    return master_.Transact(block).status == ReplyStatus::Ok;
}
