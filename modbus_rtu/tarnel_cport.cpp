#include "modbus_rtu/tarnel_cport.h"

#include "modbus/pdu.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

TModBus::TModBus(std::unique_ptr<SerialLink> link) : link_(std::move(link)) {
    link_->SetTimeouts(timeouts_);
}

TModBus::~TModBus() {
    try {
        Close();
    } catch (const SerialLinkError&) {
        // The port is gone either way.
    }
}

void TModBus::Open() {
    link_->Open(settings_);
    link_->SetTimeouts(timeouts_);
}

void TModBus::Close() {
    link_->Close();
}

bool TModBus::Connected() const {
    return link_->IsOpen();
}

void TModBus::SetSettings(const SerialSettings& settings) {
    const bool reopen = Connected() && settings.Port != settings_.Port;
    const TFlowControl flow = settings_.FlowControl;
    settings_ = settings;
    // "Custom" keeps the individual flow settings, which the summary already describes.
    if (settings_.FlowControl == fcCustom)
        settings_.FlowControl = flow;
    if (reopen) {
        Close();
        Open();
    } else if (Connected()) {
        link_->Configure(settings_);
    }
}

void TModBus::SetTimeouts(const TTimeouts& timeouts) {
    timeouts_ = timeouts;
    link_->SetTimeouts(timeouts_);
}

Reply TModBus::Transact(const Exchange& exchange) {
    std::optional<std::vector<std::uint8_t>> pdu;
    if (IsPduFunction(exchange.function) && !(pdu = BuildRequestPdu(exchange)))
        return RefusedReply(ReplyStatus::Refused);
    if (!pdu && !ItemsFitOneRequest(exchange))
        return RefusedReply(ReplyStatus::Refused);
    if (exchange.broadcast && !IsBroadcastFunction(exchange.function))
        return RefusedReply(ReplyStatus::Refused);
    try {
        if (!Connected())
            Open();
    } catch (const SerialLinkError& error) {
        CloseAfterFailure();
        return RefusedReply(ReplyStatus::NotConnected, error.what());
    }
    const auto started = std::chrono::steady_clock::now();
    Reply reply;
    try {
        if (exchange.broadcast) {
            reply = Broadcast(exchange, pdu);
        } else if (pdu) {
            TransactPdu(exchange.slave, std::move(*pdu), reply);
        } else {
            if (!CallOperation(exchange))
                return RefusedReply(ReplyStatus::Refused);
            reply = ReplyOfLastOperation(exchange);
        }
    } catch (const SerialLinkError& error) {
        CloseAfterFailure();
        reply = RefusedReply(ReplyStatus::LinkFailed, error.what());
    }
    reply.time = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    return reply;
}

Reply TModBus::Broadcast(Exchange exchange, const std::optional<std::vector<std::uint8_t>>& pdu) {
    exchange.slave = kBroadcastSlave;
    broadcasting_ = true;
    try {
        if (pdu) {
            FSlaveNum = kBroadcastSlave;
            FFuncCode = exchange.function;
            FRequestSz = BuildPduRequest(FRequestBuf, kBroadcastSlave, *pdu);
            SendBroadcastFrame();
        } else {
            CallOperation(exchange);
        }
    } catch (...) {
        broadcasting_ = false;
        throw;
    }
    broadcasting_ = false;
    if (FErrorCode == Tarnel_ERR_NUMBER)
        return RefusedReply(ReplyStatus::Refused);
    Reply reply;
    reply.status = ReplyStatus::Ok;
    reply.sent.assign(FRequestBuf.begin(), FRequestBuf.begin() + FRequestSz);
    return reply;
}

void TModBus::SendBroadcastFrame() {
    link_->ClearBuffers();
    link_->Write(FRequestBuf.data(), FRequestSz);
    // Nothing answers a broadcast: the line stays quiet for the turnaround delay while the
    // devices carry it out, and whatever a device sends meanwhile is dropped.
    TTarnelBuf ignored{};
    ReadWithTimeouts({kBroadcastTurnaroundMs, 0, kBroadcastTurnaroundMs},
                     [&] { return link_->Read(ignored.data(), ignored.size()); });
    FAnswerSz = 0;
    FErrorCode = Tarnel_OK;
}

void TModBus::CloseAfterFailure() {
    try {
        Close();
    } catch (const SerialLinkError&) {
        // Closed or gone either way; the next exchange opens it anew.
    }
}

void TModBus::TransactPdu(std::uint8_t slave, std::vector<std::uint8_t> pdu, Reply& reply) {
    RunPduExchange(
        std::move(pdu),
        [this, slave](std::span<const std::uint8_t> request, Reply& step) {
            return PduRoundTrip(slave, request, step);
        },
        reply);
    switch (reply.status) {
    case ReplyStatus::Ok:
        FErrorCode = Tarnel_OK;
        break;
    case ReplyStatus::Exception:
        FErrorCode = Tarnel_ERR_EXCEPTION;
        break;
    case ReplyStatus::NoAnswer:
        FErrorCode = Tarnel_ERR_NOANSWER;
        break;
    default:
        FErrorCode = Tarnel_ERR_ANSWER;
        break;
    }
}

std::optional<std::vector<std::uint8_t>>
TModBus::PduRoundTrip(std::uint8_t slave, std::span<const std::uint8_t> pdu, Reply& reply) {
    FSlaveNum = slave;
    FFuncCode = pdu[0];
    FErrorCode = Tarnel_ERR_SEND;
    FRequestSz = BuildPduRequest(FRequestBuf, slave, pdu);
    link_->ClearBuffers();
    link_->Write(FRequestBuf.data(), FRequestSz);
    const std::size_t received = ReadPduAnswer(pdu);
    FAnswerSz = static_cast<std::uint16_t>(std::min<std::size_t>(received, kRtuMaxFrameSize));
    reply.sent.assign(FRequestBuf.begin(), FRequestBuf.begin() + FRequestSz);
    reply.received.assign(FAnswerBuf.begin(), FAnswerBuf.begin() + FAnswerSz);
    if (AnalyseAnswer(FAnswerBuf, FAnswerSz) == Tarnel_ERR_NOANSWER) {
        reply.status = ReplyStatus::NoAnswer;
        return std::nullopt;
    }
    // The function code is judged with the rest of the answer, as over TCP.
    if (std::string refusal = FrameRefusal(FRequestBuf, FAnswerBuf, FAnswerSz); !refusal.empty()) {
        reply.status = ReplyStatus::WrongAnswer;
        reply.detail = std::move(refusal);
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(FAnswerBuf.begin() + 1, FAnswerBuf.begin() + FAnswerSz - 2);
}

std::size_t TModBus::ReadPduAnswer(std::span<const std::uint8_t> pdu) {
    const auto whole = [this, pdu](std::size_t size) {
        return IsWholePduAnswer(pdu, std::span(FAnswerBuf).first(size));
    };
    if (ExpectedAnswerPduSize(pdu))
        return link_->ReadFrame(
            FAnswerBuf.data(), PduAnswerReadSize(pdu),
            [&whole](std::span<const std::uint8_t> bytes) { return whole(bytes.size()); });
    // An answer that tells its own length: a silent device is given up after the wait for the
    // shortest answer, not for the longest frame, and one that answers is read while its bytes
    // keep coming, each wait as long as the gap allowed between two bytes.
    std::size_t received = link_->ReadFrame(
        FAnswerBuf.data(), kMinAnswerSize,
        [&whole](std::span<const std::uint8_t> bytes) { return whole(bytes.size()); });
    if (received < kMinAnswerSize || whole(received))
        return received;
    return ReadWithTimeouts({timeouts_.ReadInterval, 0, timeouts_.ReadInterval}, [&] {
        while (received < kRtuMaxFrameSize) {
            const std::size_t start = received;
            const std::size_t more =
                link_->ReadFrame(FAnswerBuf.data() + start, kRtuMaxFrameSize - start,
                                 [&whole, start](std::span<const std::uint8_t> bytes) {
                                     return whole(start + bytes.size());
                                 });
            received += more;
            if (more == 0 || whole(received))
                break;
        }
        return received;
    });
}

std::size_t TModBus::ReadWithTimeouts(const TTimeouts& during,
                                      const std::function<std::size_t()>& read) {
    link_->SetTimeouts(during);
    try {
        const std::size_t received = read();
        link_->SetTimeouts(timeouts_);
        return received;
    } catch (...) {
        link_->SetTimeouts(timeouts_);
        throw;
    }
}

bool TModBus::CallOperation(const Exchange& exchange) {
    const std::uint8_t slave = exchange.slave;
    const std::uint16_t address = exchange.address;
    const std::uint16_t count = exchange.count;
    const auto value = [&exchange] {
        return exchange.values.empty() ? std::uint16_t{0} : exchange.values[0];
    };
    switch (exchange.function) {
    case kFuncReadCoils:
        ReadCoilInputStatus(slave, address, count, CoilStatus);
        return true;
    case kFuncReadDiscreteInputs:
        ReadCoilInputStatus(slave, address, count, InputStatus);
        return true;
    case kFuncReadHoldingRegisters:
        ReadNRegister(slave, address, count, HoldingRegister);
        return true;
    case kFuncReadInputRegisters:
        ReadNRegister(slave, address, count, InputRegister);
        return true;
    case kFuncWriteCoil:
        WriteCoil(slave, address, value() != 0);
        return true;
    case kFuncWriteRegister:
        Write1Register(slave, address, value());
        return true;
    case kFuncWriteCoils: {
        // A coil is on for an element of 1 only, as the multiple coil write has always taken it.
        std::vector<std::uint8_t> coils(exchange.values.size());
        std::transform(exchange.values.begin(), exchange.values.end(), coils.begin(),
                       [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); });
        WriteNCoil(slave, address, count, coils);
        return true;
    }
    case kFuncWriteRegisters:
        WriteNRegister(slave, address, count, exchange.values);
        return true;
    default:
        return false;
    }
}

Reply TModBus::ReplyOfLastOperation(const Exchange& exchange) const {
    Reply reply;
    switch (FErrorCode) {
    case Tarnel_OK:
        reply.status = ReplyStatus::Ok;
        break;
    case Tarnel_ERR_EXCEPTION:
        reply.status = ReplyStatus::Exception;
        reply.exceptionCode = FAnswerBuf[2];
        break;
    case Tarnel_ERR_NOANSWER:
        reply.status = ReplyStatus::NoAnswer;
        break;
    case Tarnel_ERR_NUMBER:
        return RefusedReply(ReplyStatus::Refused);
    default:
        reply.status = ReplyStatus::WrongAnswer;
        if (FErrorCode == Tarnel_ERR_ANSWER)
            reply.detail = AnswerRefusal(FRequestBuf, FAnswerBuf, FAnswerSz);
        break;
    }
    reply.sent.assign(FRequestBuf.begin(), FRequestBuf.begin() + FRequestSz);
    reply.received.assign(FAnswerBuf.begin(), FAnswerBuf.begin() + FAnswerSz);
    if (reply.status == ReplyStatus::Ok && IsReadFunction(exchange.function)) {
        reply.values.resize(exchange.count);
        for (std::size_t i = 0; i < exchange.count; ++i)
            reply.values[i] = IsBitFunction(exchange.function)
                                  ? FBitsArray[i]
                                  : static_cast<std::uint16_t>(FWordsArray[i]);
    }
    return reply;
}

bool TModBus::Begin(std::uint8_t slave, std::uint16_t address, std::uint16_t count,
                    std::uint16_t maxCount, TTarnelErrCode pending, std::uint8_t func) {
    FSlaveNum = slave;
    FAddress = address;
    FNumElements = count;
    FFuncCode = func;
    if (count < 1 || count > maxCount) {
        FErrorCode = Tarnel_ERR_NUMBER;
        return false;
    }
    FErrorCode = pending;
    return true;
}

void TModBus::SendAndJudge(std::uint16_t requestSz, std::uint16_t answerSz) {
    if (!Connected())
        return;
    FRequestSz = requestSz;
    if (broadcasting_) {
        SendBroadcastFrame();
        return;
    }
    link_->ClearBuffers();
    link_->Write(FRequestBuf.data(), requestSz);
    const std::size_t received =
        link_->ReadFrame(FAnswerBuf.data(), answerSz, IsWholeExceptionAnswer);
    FAnswerSz = static_cast<std::uint16_t>(std::min<std::size_t>(received, answerSz));
    FErrorCode = AnalyseAnswer(FAnswerBuf, FAnswerSz);
    const bool judged = FErrorCode == Tarnel_OK || FErrorCode == Tarnel_ERR_EXCEPTION;
    if (judged && !AnswersRequest(FRequestBuf, FAnswerBuf))
        FErrorCode = Tarnel_ERR_ANSWER;
    if (FErrorCode == Tarnel_OK && !AnswerFitsRequest(FRequestBuf, FAnswerBuf))
        FErrorCode = Tarnel_ERR_ANSWER;
}

void TModBus::ReadNRegister(std::uint8_t SlaveNum, std::uint16_t Address, std::uint16_t NumElements,
                            TTarnelReqType RequestType) {
    const std::uint8_t func = RequestType == HoldingRegister ? 3 : 4;
    if (!Begin(SlaveNum, Address, NumElements, kRtuMaxReadRegisters, Tarnel_ERR_READ, func))
        return;
    BuildHeader(FRequestBuf, SlaveNum, func, Address, NumElements);
    SendAndJudge(AppendCRC(FRequestBuf, 6), RegisterAnswerSize(NumElements));
    // An answer that carries fewer registers than asked for would leave older values standing
    // as if just read; refused, it changes none of the values of the last good read.
    TTarnelWordsArray words = FWordsArray;
    if (FErrorCode == Tarnel_OK && DecodeRegisters(FAnswerBuf, FAnswerSz, words) < NumElements)
        FErrorCode = Tarnel_ERR_ANSWER;
    if (FErrorCode == Tarnel_OK)
        FWordsArray = words;
}

void TModBus::ReadCoilInputStatus(std::uint8_t SlaveNum, std::uint16_t Address,
                                  std::uint16_t NumElements, TTarnelReqType RequestType) {
    const std::uint8_t func = RequestType == InputStatus ? 2 : 1;
    if (!Begin(SlaveNum, Address, NumElements, kRtuMaxReadBits, Tarnel_ERR_READ, func))
        return;
    BuildHeader(FRequestBuf, SlaveNum, func, Address, NumElements);
    SendAndJudge(AppendCRC(FRequestBuf, 6), BitAnswerSize(NumElements));
    TTarnelBitsArray bits = FBitsArray;
    if (FErrorCode == Tarnel_OK && DecodeBits(FAnswerBuf, FAnswerSz, bits) < NumElements)
        FErrorCode = Tarnel_ERR_ANSWER;
    if (FErrorCode == Tarnel_OK)
        FBitsArray = bits;
}

void TModBus::Write1Register(std::uint8_t SlaveNum, std::uint16_t Address, std::uint16_t Value) {
    Begin(SlaveNum, Address, 1, 1, Tarnel_ERR_SEND, 6);
    SendAndJudge(BuildSingleWriteRequest(FRequestBuf, SlaveNum, 6, Address, Value),
                 kWriteAnswerSize);
}

void TModBus::WriteCoil(std::uint8_t SlaveNum, std::uint16_t Address, bool Value) {
    Begin(SlaveNum, Address, 1, 1, Tarnel_ERR_SEND, 5);
    SendAndJudge(
        BuildSingleWriteRequest(FRequestBuf, SlaveNum, 5, Address, Value ? 0xFF00 : 0x0000),
        kWriteAnswerSize);
}

void TModBus::WriteNRegister(std::uint8_t SlaveNum, std::uint16_t Address,
                             std::uint16_t NumElements, std::span<const std::uint16_t> Values) {
    // Too few values is refused like a count out of range.
    const std::uint16_t max = Values.size() < NumElements ? 0 : kRtuMaxWriteRegisters;
    if (!Begin(SlaveNum, Address, NumElements, max, Tarnel_ERR_SEND, 16))
        return;
    SendAndJudge(
        BuildWriteNRegisterRequest(FRequestBuf, SlaveNum, Address, Values.first(NumElements)),
        kWriteAnswerSize);
}

void TModBus::WriteNCoil(std::uint8_t SlaveNum, std::uint16_t Address, std::uint16_t NumElements,
                         std::span<const std::uint8_t> Values) {
    // Too few values is refused like a count out of range.
    const std::uint16_t max = Values.size() < NumElements ? 0 : kRtuMaxWriteCoils;
    if (!Begin(SlaveNum, Address, NumElements, max, Tarnel_ERR_SEND, 15))
        return;
    SendAndJudge(BuildWriteNCoilRequest(FRequestBuf, SlaveNum, Address, Values.first(NumElements)),
                 kWriteAnswerSize);
}
