#include "transfer/serial_transfer_device.h"

#include "platform/translation.h"

#include <algorithm>

namespace {

std::uint16_t WordAt(const TTarnelBuf& buf, std::size_t index) {
    return static_cast<std::uint16_t>((buf[index] << 8) | buf[index + 1]);
}

} // namespace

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

bool SerialTransferDevice::ReadBlock(std::uint16_t address, std::span<std::uint16_t> values) {
    const auto count = static_cast<std::uint16_t>(values.size());
    try {
        master_.ReadNRegister(slave_, address, count, HoldingRegister);
    } catch (const SerialLinkError&) {
        return false; // the port failed during the block: that block's error
    }
    // The master has checked slave and function; the byte count must be the block's.
    if (master_.ErrorCode() != Tarnel_OK || master_.AnswerBuf()[2] != 2u * count)
        return false;
    std::transform(master_.WordsArray().begin(), master_.WordsArray().begin() + count,
                   values.begin(),
                   [](std::int16_t word) { return static_cast<std::uint16_t>(word); });
    return true;
}

bool SerialTransferDevice::WriteBlock(std::uint16_t address,
                                      std::span<const std::uint16_t> values) {
    const auto count = static_cast<std::uint16_t>(values.size());
    try {
        master_.WriteNRegister(slave_, address, count, values);
    } catch (const SerialLinkError&) {
        return false;
    }
    // The echo must name this block: an answer for another address or count is not its own.
    return master_.ErrorCode() == Tarnel_OK && WordAt(master_.AnswerBuf(), 2) == address &&
           WordAt(master_.AnswerBuf(), 4) == count;
}
