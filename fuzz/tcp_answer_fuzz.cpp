// Arbitrary answers to every kind of request, through the pure checks and through the
// client's receive loop. Input: byte 0 picks the function and the split of the answer into
// two arrivals, byte 1 the number of items asked for, the rest is the answer. A register
// read that succeeds must hold values that one frame of the answer carried, with the
// request's identifier, within that frame's length.

#include "execution/frame_text.h"
#include "modbus/pdu.h"
#include "modbus_tcp/modbus_frame.h"
#include "modbus_tcp/modbus_tcp_client.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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

// True when a frame starting somewhere in `answer`, with identifier 1 (the first request of a
// connection, low byte first), the function code and room in its length for every value,
// carries exactly `values`.
bool CarriedByAFrame(std::span<const std::uint8_t> answer, std::uint8_t function,
                     std::span<const std::uint16_t> values) {
    const std::size_t need = 9 + 2 * values.size();
    for (std::size_t at = 0; at + need <= answer.size(); ++at) {
        const std::span<const std::uint8_t> frame = answer.subspan(at);
        const std::size_t length = (frame[4] << 8) | frame[5];
        if (frame[0] != 1 || frame[1] != 0 || frame[7] != function || length + 6 < need)
            continue;
        bool same = true;
        for (std::size_t k = 0; k < values.size() && same; ++k)
            same = values[k] == ((frame[9 + 2 * k] << 8) | frame[10 + 2 * k]);
        if (same)
            return true;
    }
    return false;
}

void CheckRegisterRead(std::span<const std::uint8_t> answer, std::uint8_t function,
                       std::uint16_t blocks) {
    TModbusTcpClient client(std::make_unique<PiecesLink>(answer, 0));
    client.SetTimeOut(1000);
    const std::size_t asked = std::min<std::size_t>(blocks, kTcpMaxReadRegisters);
    std::vector<std::uint16_t> registers(blocks, 0);
    const bool ok = function == 3 ? client.ReadHoldingRegisters(1, blocks, registers)
                                  : client.ReadInputRegisters(1, blocks, registers);
    if (ok && asked > 0 && !CarriedByAFrame(answer, function, std::span(registers).first(asked)))
        std::abort(); // a value reported as read that no frame for this request carried
}

// The functions of modbus/pdu.h: device identification with its follow-ups, whose every
// request the link answers with the same bytes, and the others.
void CheckPduAnswer(std::span<const std::uint8_t> answer, std::uint8_t choice,
                    std::uint16_t blocks) {
    constexpr std::array<std::uint8_t, 6> kPduFunctions = {7, 8, 17, 22, 23, 43};
    Exchange exchange{1,
                      kPduFunctions[choice % kPduFunctions.size()],
                      0,
                      static_cast<std::uint16_t>(blocks % 126),
                      {1, 2}};
    exchange.deviceIdCode = static_cast<std::uint8_t>(1 + blocks % 4);
    TModbusTcpClient client(std::make_unique<PiecesLink>(answer, choice >> 3));
    client.SetTimeOut(1000);
    const Reply reply = client.Transact(exchange);
    if (reply.status != ReplyStatus::Ok && !reply.objects.empty())
        std::abort(); // objects kept from an exchange that failed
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
    CheckAnswer(BuildRequest(1, 1, function, 1, blocks, {}), ResponseFromBytes(answer), items);

    TModbusTcpClient client(std::make_unique<PiecesLink>(answer, data[0] >> 3));
    client.SetTimeOut(1000);
    const Reply reply =
        client.Transact({1, function, 0, blocks, std::vector<std::uint16_t>(blocks, 1)});
    FrameText(reply.received, true);
    if (function == 3 || function == 4)
        CheckRegisterRead(answer, function, blocks);
    CheckPduAnswer(answer, data[0], blocks);
    return 0;
}
