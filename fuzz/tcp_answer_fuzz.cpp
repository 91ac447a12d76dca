// Arbitrary answers to every kind of request, through the pure checks and through the
// client's receive loop. Input: byte 0 picks the function and the split of the answer into
// two arrivals, byte 1 the number of items asked for, the rest is the answer.

#include "execution/frame_text.h"
#include "modbus_tcp/modbus_frame.h"
#include "modbus_tcp/modbus_tcp_client.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// Hands the answer over in the two pieces, then reports the server gone.
class PiecesLink : public TcpLink {
public:
    PiecesLink(std::span<const std::uint8_t> answer, std::size_t split)
        : answer_(answer), split_(std::min(split, answer.size())) {}

    void Connect(const std::string&, std::uint16_t, int) override { connected_ = true; }
    bool Connected() const override { return connected_; }
    void Disconnect() override { connected_ = false; }
    void CheckForGracefulDisconnect() override {}
    void Write(std::span<const std::uint8_t>) override {}
    bool WaitForData(int) override {
        if (arrived_ == answer_.size())
            return false;
        arrived_ = arrived_ < split_ ? split_ : answer_.size();
        return true;
    }
    std::size_t Available() const override { return arrived_ - taken_; }
    std::size_t Take(std::span<std::uint8_t> out) override {
        const std::size_t count = std::min(out.size(), Available());
        std::copy_n(answer_.begin() + static_cast<std::ptrdiff_t>(taken_), count, out.begin());
        taken_ += count;
        return count;
    }
    void Discard() override { taken_ = arrived_; }

private:
    std::span<const std::uint8_t> answer_;
    std::size_t split_;
    std::size_t arrived_ = 0;
    std::size_t taken_ = 0;
    bool connected_ = false;
};

constexpr std::array<std::uint8_t, 8> kFunctions = {1, 2, 3, 4, 5, 6, 15, 16};

void Exchange(TModbusTcpClient& client, std::uint8_t function, std::uint16_t blocks) {
    std::vector<std::uint16_t> registers(blocks, 0);
    auto bits = std::make_unique<bool[]>(blocks + 1u);
    const std::span<bool> bitSpan(bits.get(), blocks);
    switch (function) {
    case 1:
        client.ReadCoils(1, blocks, bitSpan);
        break;
    case 2:
        client.ReadInputBits(1, blocks, bitSpan);
        break;
    case 3:
        client.ReadHoldingRegisters(1, blocks, registers);
        break;
    case 4:
        client.ReadInputRegisters(1, blocks, registers);
        break;
    case 5:
        client.WriteCoil(1, true);
        break;
    case 6:
        client.WriteRegister(1, 7);
        break;
    case 15:
        client.WriteCoils(1, blocks, bitSpan);
        break;
    default:
        client.WriteRegisters(1, blocks, registers);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t function = kFunctions[data[0] & 7];
    const std::uint16_t blocks = data[1];
    const std::span<const std::uint8_t> answer(data + 2, size - 2);

    std::vector<std::uint16_t> items(blocks, 0);
    AnswerBytesNeeded(answer);
    CheckAnswer(function, ResponseFromBytes(answer), items);

    TModbusTcpClient client(std::make_unique<PiecesLink>(answer, data[0] >> 3));
    client.SetTimeOut(1000);
    Exchange(client, function, blocks);
    FrameText(FrameBytes(client.ReceiveBuffer()), true);
    return 0;
}
