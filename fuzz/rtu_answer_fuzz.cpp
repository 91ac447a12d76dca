// Arbitrary bytes as the answer of a Modbus RTU slave: the answer check and the decoders
// directly, then the master's read operations over a link that returns those bytes.

#include "modbus_rtu/tarnel_cport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// A port whose every read hands out the fuzzer's bytes.
class ReplayLink final : public SerialLink {
public:
    ReplayLink(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    void Open(const SerialSettings&) override { open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    void Configure(const SerialSettings&) override {}
    void SetTimeouts(const TTimeouts&) override {}
    void ClearBuffers() override {}
    void Write(const std::uint8_t*, std::size_t) override {}
    std::size_t ReadFrame(std::uint8_t* data, std::size_t count, const FrameComplete&) override {
        const std::size_t size = std::min(count, size_);
        std::copy_n(data_, size, data);
        return size;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool open_ = false;
};

void CheckFrameRoutines(const std::uint8_t* data, std::size_t size, std::uint16_t claimedLen) {
    TTarnelBuf answer{};
    std::copy_n(data, std::min(size, answer.size()), answer.begin());
    const TTarnelErrCode code = AnalyseAnswer(answer, claimedLen);
    if (code != Tarnel_OK)
        return;
    TTarnelWordsArray words{};
    TTarnelBitsArray bits{};
    if (DecodeRegisters(answer, claimedLen, words) > words.size() ||
        DecodeBits(answer, claimedLen, bits) > bits.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes choose the length claimed for the answer and the count asked for;
    // both may lie beyond what the buffers hold.
    const auto claimed = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
    data += 2;
    size -= 2;
    CheckFrameRoutines(data, size, claimed);
    CheckFrameRoutines(data, size, static_cast<std::uint16_t>(std::min<std::size_t>(size, 0xFFFF)));

    TModBus master(std::make_unique<ReplayLink>(data, size));
    master.Open();
    master.ReadNRegister(1, 0, claimed, HoldingRegister);
    master.ReadCoilInputStatus(1, 0, claimed, CoilStatus);
    master.ReadNRegister(1, 0, static_cast<std::uint16_t>(claimed % 128), InputRegister);
    master.ReadCoilInputStatus(1, 0, static_cast<std::uint16_t>(claimed % 2041), InputStatus);
    if (master.AnswerSz() > kTarnelBufSize)
        std::abort();
    // The functions of modbus/pdu.h, device identification following every "more follows".
    for (const std::uint8_t function : {7, 8, 17, 22, 23, 43}) {
        Exchange exchange{1, function, 0, static_cast<std::uint16_t>(1 + claimed % 125), {1, 2}};
        exchange.deviceIdCode = static_cast<std::uint8_t>(1 + claimed % 4);
        const Reply reply = master.Transact(exchange);
        if (reply.received.size() > kRtuMaxFrameSize ||
            (reply.status != ReplyStatus::Ok && !reply.objects.empty()))
            std::abort();
    }
    return 0;
}
