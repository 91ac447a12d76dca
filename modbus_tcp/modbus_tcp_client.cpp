#include "modbus_tcp/modbus_tcp_client.h"

#include "modbus_tcp/modbus_frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Closes a connection that the operation opened itself, also when the exchange throws.
class DisconnectGuard {
public:
    DisconnectGuard(TModbusTcpClient& client, bool active) : client_(client), active_(active) {}
    ~DisconnectGuard() {
        if (active_)
            client_.Disconnect();
    }
    DisconnectGuard(const DisconnectGuard&) = delete;
    DisconnectGuard& operator=(const DisconnectGuard&) = delete;

private:
    TModbusTcpClient& client_;
    bool active_;
};

template <typename Float, std::size_t Count>
Float FloatFromWordsLowFirst(const std::array<std::uint16_t, Count>& words) {
    static_assert(sizeof(Float) == 2 * Count);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < Count; ++i)
        bits |= static_cast<std::uint64_t>(words[i]) << (16 * i);
    Float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <std::size_t Count, typename Float>
std::array<std::uint16_t, Count> WordsLowFirstFromFloat(Float value) {
    static_assert(sizeof(Float) == 2 * Count);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    std::array<std::uint16_t, Count> words{};
    for (std::size_t i = 0; i < Count; ++i)
        words[i] = static_cast<std::uint16_t>(bits >> (16 * i));
    return words;
}

} // namespace

TModbusTcpClient::TModbusTcpClient(std::unique_ptr<TcpLink> link) : link_(std::move(link)) {}

void TModbusTcpClient::Connect() {
    link_->Connect(host_, port_, connectTimeout_);
    FLastTransactionID = 0;
}

bool TModbusTcpClient::Connected() const {
    return link_->Connected();
}

void TModbusTcpClient::Disconnect() {
    link_->Disconnect();
}

void TModbusTcpClient::SetOnResponseError(TModBusClientErrorEvent handler) {
    FOnResponseError = std::move(handler);
}

void TModbusTcpClient::SetOnResponseMismatch(TModBusClientResponseMismatchEvent handler) {
    FOnResponseMismatch = std::move(handler);
}

template <typename Exchange>
bool TModbusTcpClient::RunOperation(Exchange exchange) {
    const bool opens = FAutoConnect && !Connected();
    if (opens)
        Connect();
    DisconnectGuard guard(*this, opens);
    return exchange();
}

bool TModbusTcpClient::ReadBits(std::uint8_t functionCode, std::uint16_t RegNo,
                                std::uint16_t Blocks, std::span<bool> values) {
    return RunOperation([&] {
        std::vector<std::uint16_t> work(Blocks, 0);
        const bool ok = TransactRequest(functionCode, RegNo, Blocks, work);
        for (std::size_t i = 0; i < std::min<std::size_t>(Blocks, values.size()); ++i)
            values[i] = work[i] == 1;
        return ok;
    });
}

bool TModbusTcpClient::ReadRegisters(std::uint8_t functionCode, std::uint16_t RegNo,
                                     std::uint16_t Blocks, std::span<std::uint16_t> values) {
    return RunOperation([&] {
        std::vector<std::uint16_t> work(Blocks, 0);
        const bool ok = TransactRequest(functionCode, RegNo, Blocks, work);
        std::copy_n(work.begin(), std::min<std::size_t>(Blocks, values.size()), values.begin());
        return ok;
    });
}

bool TModbusTcpClient::ReadCoils(std::uint16_t RegNo, std::uint16_t Blocks,
                                 std::span<bool> values) {
    return ReadBits(1, RegNo, Blocks, values);
}

bool TModbusTcpClient::ReadInputBits(std::uint16_t RegNo, std::uint16_t Blocks,
                                     std::span<bool> values) {
    return ReadBits(2, RegNo, Blocks, values);
}

bool TModbusTcpClient::ReadHoldingRegisters(std::uint16_t RegNo, std::uint16_t Blocks,
                                            std::span<std::uint16_t> values) {
    return ReadRegisters(3, RegNo, Blocks, values);
}

bool TModbusTcpClient::ReadInputRegisters(std::uint16_t RegNo, std::uint16_t Blocks,
                                          std::span<std::uint16_t> values) {
    return ReadRegisters(4, RegNo, Blocks, values);
}

bool TModbusTcpClient::ReadCoil(std::uint16_t RegNo, bool& value) {
    return ReadCoils(RegNo, 1, std::span<bool>(&value, 1));
}

bool TModbusTcpClient::ReadHoldingRegister(std::uint16_t RegNo, std::uint16_t& value) {
    return ReadHoldingRegisters(RegNo, 1, std::span<std::uint16_t>(&value, 1));
}

bool TModbusTcpClient::ReadInputRegister(std::uint16_t RegNo, std::uint16_t& value) {
    return ReadInputRegisters(RegNo, 1, std::span<std::uint16_t>(&value, 1));
}

bool TModbusTcpClient::ReadDWord(std::uint16_t RegNo, std::uint32_t& value) {
    std::array<std::uint16_t, 2> words{};
    const bool ok = ReadHoldingRegisters(RegNo, 2, words);
    value = ok ? (static_cast<std::uint32_t>(words[0]) << 16) | words[1] : 0;
    return ok;
}

bool TModbusTcpClient::ReadSingle(std::uint16_t RegNo, float& value) {
    std::array<std::uint16_t, 2> words{};
    const bool ok = ReadHoldingRegisters(RegNo, 2, words);
    value = ok ? FloatFromWordsLowFirst<float>(words) : 0.0f;
    return ok;
}

bool TModbusTcpClient::ReadDouble(std::uint16_t RegNo, double& value) {
    std::array<std::uint16_t, 4> words{};
    const bool ok = ReadHoldingRegisters(RegNo, 4, words);
    value = ok ? FloatFromWordsLowFirst<double>(words) : 0.0;
    return ok;
}

std::string TModbusTcpClient::ReadString(std::uint16_t RegNo, std::uint16_t ALength) {
    std::vector<std::uint16_t> words((ALength + 1u) / 2u, 0);
    if (!ReadHoldingRegisters(RegNo, static_cast<std::uint16_t>(words.size()), words))
        return {};
    std::string text;
    for (std::uint16_t word : words) {
        for (const int shift : {8, 0}) {
            if (text.size() < ALength)
                text += static_cast<char>((word >> shift) & 0xFF);
        }
    }
    return text;
}

bool TModbusTcpClient::WriteCoil(std::uint16_t RegNo, bool value) {
    return RunOperation([&] {
        std::uint16_t item = value ? 1 : 0;
        return TransactRequest(5, RegNo, 1, std::span<std::uint16_t>(&item, 1));
    });
}

bool TModbusTcpClient::WriteRegister(std::uint16_t RegNo, std::uint16_t value) {
    return RunOperation(
        [&] { return TransactRequest(6, RegNo, 1, std::span<std::uint16_t>(&value, 1)); });
}

bool TModbusTcpClient::WriteCoils(std::uint16_t RegNo, std::uint16_t Blocks,
                                  std::span<const bool> values) {
    return RunOperation([&] {
        std::vector<std::uint16_t> work(Blocks, 0);
        for (std::size_t i = 0; i < std::min<std::size_t>(Blocks, values.size()); ++i)
            work[i] = values[i] ? 1 : 0;
        return TransactRequest(15, RegNo, Blocks, work);
    });
}

bool TModbusTcpClient::WriteRegisters(std::uint16_t RegNo, std::uint16_t Blocks,
                                      std::span<const std::uint16_t> values) {
    return RunOperation([&] {
        std::vector<std::uint16_t> work(Blocks, 0);
        std::copy_n(values.begin(), std::min<std::size_t>(Blocks, values.size()), work.begin());
        return TransactRequest(16, RegNo, Blocks, work);
    });
}

bool TModbusTcpClient::WriteDWord(std::uint16_t RegNo, std::uint32_t value) {
    const std::array<std::uint16_t, 2> words{static_cast<std::uint16_t>(value >> 16),
                                             static_cast<std::uint16_t>(value & 0xFFFF)};
    return WriteRegisters(RegNo, 2, words);
}

bool TModbusTcpClient::WriteSingle(std::uint16_t RegNo, float value) {
    return WriteRegisters(RegNo, 2, WordsLowFirstFromFloat<2>(value));
}

bool TModbusTcpClient::WriteDouble(std::uint16_t RegNo, double value) {
    return WriteRegisters(RegNo, 4, WordsLowFirstFromFloat<4>(value));
}

bool TModbusTcpClient::WriteString(std::uint16_t RegNo, const std::string& text) {
    if (text.empty())
        return false;
    std::vector<std::uint16_t> words((text.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        words[i / 2] = static_cast<std::uint16_t>(words[i / 2] | (i % 2 == 0 ? byte << 8 : byte));
    }
    return WriteRegisters(RegNo, static_cast<std::uint16_t>(words.size()), words);
}

std::uint16_t TModbusTcpClient::NextTransactionID() {
    FLastTransactionID = static_cast<std::uint16_t>(FLastTransactionID + 1u);
    return FLastTransactionID;
}

bool TModbusTcpClient::TransactRequest(std::uint8_t functionCode, std::uint16_t RegNo,
                                       std::uint16_t Blocks, std::span<std::uint16_t> items) {
    link_->CheckForGracefulDisconnect();
    const TModBusRequestBuffer request =
        BuildRequest(NextTransactionID(), FUnitID, functionCode, RegNo, Blocks, items);
    link_->Write(FrameBytes(request));
    FSendBuffer = request;
    std::array<std::uint8_t, kModBusFrameSize> bytes{};
    const std::optional<std::size_t> received = ReceiveAnswer(bytes);
    if (!received) {
        FModBusErrCode = kModbusNoAnswer;
        return false;
    }
    FReceiveBuffer = ResponseFromBytes(std::span(bytes).first(*received));
    const int code = CheckAnswer(functionCode, FReceiveBuffer, items);
    ReportAnswer(functionCode, code);
    FModBusErrCode = code;
    return code == kModbusAnswerOk;
}

// Waits until the whole answer that the header announces has arrived; an answer still short
// at the deadline, or cut short by the server closing the connection, is no answer. Bytes
// beyond a record are dropped.
std::optional<std::size_t> TModbusTcpClient::ReceiveAnswer(std::span<std::uint8_t> bytes) {
    std::size_t received = link_->Take(bytes);
    if (FTimeOut > 0) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(FTimeOut);
        bool open = true;
        while (received < AnswerBytesNeeded(bytes.first(received))) {
            if (!open)
                return std::nullopt;
            open = link_->WaitForData(WaitSliceMs(deadline));
            // Taken before the deadline is checked: a wait that let a modal window run past it
            // may end with the whole answer already in.
            received += link_->Take(bytes.subspan(received));
            if (received < AnswerBytesNeeded(bytes.first(received)) && Clock::now() >= deadline)
                return std::nullopt;
        }
    }
    link_->Discard();
    return received;
}

int TModbusTcpClient::WaitSliceMs(Clock::time_point deadline) const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const int leftMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
    return FReadTimeout > 0 ? std::min(FReadTimeout, leftMs) : leftMs;
}

void TModbusTcpClient::ReportAnswer(std::uint8_t functionCode, int code) const {
    if (code == kModbusExceptionAnswer && FOnResponseError)
        FOnResponseError(functionCode, FReceiveBuffer.MBPData[0], FReceiveBuffer);
    else if (code == kModbusAnswerMismatch && FOnResponseMismatch)
        FOnResponseMismatch(functionCode, FReceiveBuffer.FunctionCode, FReceiveBuffer);
}
