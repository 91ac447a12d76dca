#include "modbus_tcp/modbus_tcp_client.h"

#include "modbus/pdu.h"
#include "modbus_tcp/modbus_frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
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

// Moves what follows the first frame to the front; returns how many bytes that is.
std::size_t DropFirstFrame(std::span<std::uint8_t> received) {
    const std::size_t frame = std::min(AnswerBytesNeeded(received), received.size());
    std::copy(received.begin() + static_cast<std::ptrdiff_t>(frame), received.end(),
              received.begin());
    return received.size() - frame;
}

// Whether `received` begins as a Modbus frame does: the transaction identifier of `request`, or
// the protocol identifier 0 of every Modbus frame.
bool BeginsModbus(const TModBusRequestBuffer& request, std::span<const std::uint8_t> received) {
    const bool ours = received.size() >= 2 && received[0] == request.Header.TransactionID[0] &&
                      received[1] == request.Header.TransactionID[1];
    return ours || (received.size() >= 4 && received[2] == 0 && received[3] == 0);
}

} // namespace

TModbusTcpClient::TModbusTcpClient(std::unique_ptr<TcpLink> link) : link_(std::move(link)) {}

void TModbusTcpClient::Connect() {
    ++connectionSerial_;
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
    Reply reply;
    RoundTrip(BuildRequest(NextTransactionID(), FUnitID, functionCode, RegNo, Blocks, items), items,
              reply);
    return reply.status == ReplyStatus::Ok;
}

Reply TModbusTcpClient::Transact(const Exchange& exchange) {
    if (!IsKnownFunction(exchange.function))
        return RefusedReply(ReplyStatus::Refused);
    std::optional<std::vector<std::uint8_t>> pdu;
    if (IsPduFunction(exchange.function) && !(pdu = BuildRequestPdu(exchange)))
        return RefusedReply(ReplyStatus::Refused);
    if (!pdu && !ItemsFitOneRequest(exchange))
        return RefusedReply(ReplyStatus::Refused);
    if (exchange.broadcast && !IsBroadcastFunction(exchange.function))
        return RefusedReply(ReplyStatus::Refused);
    const bool opens = FAutoConnect && !Connected();
    if (opens) {
        try {
            Connect();
        } catch (const TcpLinkError& error) {
            Disconnect();
            return RefusedReply(ReplyStatus::NotConnected, error.what());
        }
    }
    DisconnectGuard guard(*this, opens);
    Reply reply;
    const Clock::time_point started = Clock::now();
    try {
        if (exchange.broadcast)
            SendBroadcast(pdu ? BuildPduRequest(NextTransactionID(), kBroadcastSlave, *pdu)
                              : ItemsRequest(exchange, kBroadcastSlave, exchange.values),
                          reply);
        else if (pdu)
            TransactPdu(exchange.slave, std::move(*pdu), reply);
        else
            TransactItems(exchange, reply);
    } catch (const TcpSetupRefusedError& error) {
        Disconnect();
        reply.status = ReplyStatus::NotConnected;
        reply.detail = error.what();
    } catch (const TcpLinkError& error) {
        Disconnect();
        reply.status = ReplyStatus::LinkFailed;
        reply.detail = error.what();
    }
    reply.time = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    return reply;
}

void TModbusTcpClient::TransactItems(const Exchange& exchange, Reply& reply) {
    std::vector<std::uint16_t> items(exchange.count, 0);
    if (!IsReadFunction(exchange.function))
        std::copy_n(exchange.values.begin(), std::min(items.size(), exchange.values.size()),
                    items.begin());
    RoundTrip(ItemsRequest(exchange, exchange.slave, items), items, reply);
}

TModBusRequestBuffer TModbusTcpClient::ItemsRequest(const Exchange& exchange, std::uint8_t unit,
                                                    std::span<const std::uint16_t> items) {
    // The operations count from 1 and subtract the 1 again on the wire.
    const auto regNo = static_cast<std::uint16_t>(exchange.address + 1u);
    return BuildRequest(NextTransactionID(), unit, exchange.function, regNo, exchange.count, items);
}

void TModbusTcpClient::SendBroadcast(const TModBusRequestBuffer& request, Reply& reply) {
    link_->StartRequest();
    Send(request, reply);
    FModBusErrCode = kModbusAnswerOk;
    reply.status = ReplyStatus::Ok;
}

void TModbusTcpClient::Send(const TModBusRequestBuffer& request, Reply& reply) {
    const std::span<const std::uint8_t> frame = FrameBytes(request);
    FSendBuffer = request;
    // Sent, as far as anyone can tell, once a byte of it may have gone out.
    reply.sent.assign(frame.begin(), frame.end());
    try {
        link_->Write(frame);
    } catch (const TcpNothingSentError&) {
        reply.sent.clear();
        throw;
    }
}

void TModbusTcpClient::TransactPdu(std::uint8_t unit, std::vector<std::uint8_t> pdu, Reply& reply) {
    RunPduExchange(
        std::move(pdu),
        [this, unit](std::span<const std::uint8_t> request,
                     Reply& step) -> std::optional<std::vector<std::uint8_t>> {
            RoundTrip(BuildPduRequest(NextTransactionID(), unit, request), {}, step);
            if (step.status != ReplyStatus::Ok)
                return std::nullopt;
            const std::span<const std::uint8_t> answer = PduBytes(FReceiveBuffer);
            return std::vector<std::uint8_t>(answer.begin(), answer.end());
        },
        reply);
    if (reply.status == ReplyStatus::Exception)
        FModBusErrCode = kModbusExceptionAnswer;
    else if (reply.status == ReplyStatus::WrongAnswer)
        FModBusErrCode = kModbusAnswerMismatch;
}

void TModbusTcpClient::RoundTrip(const TModBusRequestBuffer& request,
                                 std::span<std::uint16_t> items, Reply& reply) {
    // Bytes that came before the request (a late answer to an earlier one, a device that
    // talks first) are never this request's answer.
    link_->StartRequest();
    Send(request, reply);
    std::array<std::uint8_t, kModBusFrameSize> bytes{};
    const std::optional<std::size_t> received = ReceiveAnswer(request, bytes, reply);
    if (!received) {
        FModBusErrCode = kModbusNoAnswer;
        reply.status = ReplyStatus::NoAnswer;
        return;
    }
    const std::span<const std::uint8_t> answer = std::span(bytes).first(*received);
    FReceiveBuffer = ResponseFromBytes(answer);
    // As the record holds it: what its length field counts, within the record.
    const std::span<const std::uint8_t> record = FrameBytes(FReceiveBuffer);
    reply.received.assign(record.begin(), record.end());
    // Without a time-out a frame may be judged before all of it arrived: what is missing
    // was never sent, so it cannot pass for values.
    reply.status = JudgeAnswer(request, items, answer.size() >= AnswerBytesNeeded(answer), reply);
}

ReplyStatus TModbusTcpClient::JudgeAnswer(const TModBusRequestBuffer& request,
                                          std::span<std::uint16_t> items, bool whole,
                                          Reply& reply) {
    const std::uint8_t function = request.FunctionCode;
    // A frame whose length field cannot be Modbus is not judged by its unit identifier either.
    const bool unitKnown = whole && RecLength(FReceiveBuffer.Header) <= kTcpMaxRecLength;
    if (unitKnown && !acceptAnyUnit_ && !AnswersUnit(request, FReceiveBuffer)) {
        FModBusErrCode = kModbusAnswerMismatch;
        reply.detail = "Answer from unit " + std::to_string(FReceiveBuffer.Header.UnitID) +
                       ", asked " + std::to_string(request.Header.UnitID);
        ReportAnswer(function, FModBusErrCode);
        return ReplyStatus::WrongAnswer;
    }
    if (IsPduFunction(function))
        return JudgeFraming(whole, reply);
    FModBusErrCode = whole ? CheckAnswer(request, FReceiveBuffer, items) : kModbusAnswerMismatch;
    ReportAnswer(function, FModBusErrCode);
    switch (FModBusErrCode) {
    case kModbusAnswerOk:
        if (IsReadFunction(function)) {
            // Only what the request asked the device for, which is at most the protocol's limit.
            const std::size_t asked = std::min<std::size_t>(
                items.size(), IsBitFunction(function) ? kTcpMaxReadBits : kTcpMaxReadRegisters);
            reply.values.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(asked));
        }
        return ReplyStatus::Ok;
    case kModbusExceptionAnswer:
        reply.exceptionCode = FReceiveBuffer.MBPData[0];
        return ReplyStatus::Exception;
    default:
        reply.detail =
            whole ? AnswerMismatch(request, FReceiveBuffer, items.size()) : kCutShortReason;
        return ReplyStatus::WrongAnswer;
    }
}

// Only the frame around a function judged by RunPduExchange: whole, with a length field that
// counts a function code and fits a Modbus answer.
ReplyStatus TModbusTcpClient::JudgeFraming(bool whole, Reply& reply) {
    const std::uint16_t length = RecLength(FReceiveBuffer.Header);
    if (whole && length >= 2 && length <= kTcpMaxRecLength) {
        FModBusErrCode = kModbusAnswerOk;
        return ReplyStatus::Ok;
    }
    FModBusErrCode = kModbusAnswerMismatch;
    reply.detail = whole ? LengthFieldReason(length) : kCutShortReason;
    return ReplyStatus::WrongAnswer;
}

// Waits until the whole answer that the header announces has arrived, skipping whole frames
// of other transactions within the same deadline; an answer still short at the deadline, or
// cut short by the server closing the connection, is no answer (`reply.closedByDevice` when
// nothing that looks like Modbus had come).
// Returns the length of the answer's frame in `bytes` (at most a record); bytes beyond it are
// dropped.
std::optional<std::size_t> TModbusTcpClient::ReceiveAnswer(const TModBusRequestBuffer& request,
                                                           std::span<std::uint8_t> bytes,
                                                           Reply& reply) {
    std::size_t received = link_->Take(bytes);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(FTimeOut);
    bool open = true;
    bool skipped = false;
    for (;;) {
        while (FTimeOut > 0 && received < AnswerBytesNeeded(bytes.first(received))) {
            if (!open) {
                reply.closedByDevice = !skipped && !BeginsModbus(request, bytes.first(received));
                return std::nullopt;
            }
            open = link_->WaitForData(WaitSliceMs(deadline));
            // Taken before the deadline is checked: a wait that let a modal window run past it
            // may end with the whole answer already in.
            received += link_->Take(bytes.subspan(received));
            if (received < AnswerBytesNeeded(bytes.first(received)) && Clock::now() >= deadline)
                return std::nullopt;
        }
        if (!IsOtherTransaction(request, bytes.first(received)))
            break;
        if (FTimeOut > 0 && Clock::now() >= deadline)
            return std::nullopt;
        skipped = true;
        received = DropFirstFrame(bytes.first(received));
        received += link_->Take(bytes.subspan(received));
    }
    // What follows the answer is left for the next request to drop: reading for it now would
    // cost a system call on every exchange.
    return std::min(received, AnswerBytesNeeded(bytes.first(received)));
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
