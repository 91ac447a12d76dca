#pragma once

#include "modbus/exchange.h"
#include "modbus_rtu/rtu_frame.h"
#include "modbus_rtu/serial_link.h"
#include "modbus_rtu/serial_settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The Modbus RTU master: one request frame out, one timed read of the answer, the answer
// checked and decoded. Every job calls Transact, which returns all it learnt as a Reply and
// never throws. The named operations below are the same exchange one function at a time: they
// leave the answer's values in arrays in the object and the outcome in ErrorCode(), and a
// failing port throws SerialLinkError out of them, with ErrorCode() still at its first value.
class TModBus {
public:
    explicit TModBus(std::unique_ptr<SerialLink> link);
    ~TModBus();
    TModBus(const TModBus&) = delete;
    TModBus& operator=(const TModBus&) = delete;

    // The component name; the settings file keeps the port settings under it.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    void Open();
    void Close();
    bool Connected() const;
    const SerialSettings& Settings() const { return settings_; }
    // On an open port new line parameters take effect at once; a new port name reopens it.
    // fcCustom keeps the flow control in force.
    void SetSettings(const SerialSettings& settings);
    const TTimeouts& Timeouts() const { return timeouts_; }
    void SetTimeouts(const TTimeouts& timeouts);

    // One exchange: the port opened first when it is closed. A port that cannot be opened gives
    // NotConnected; one that fails during the exchange is closed, so the next exchange opens it
    // again (an adapter that was pulled out and put back works without a restart).
    Reply Transact(const Exchange& exchange);

    // Counts outside the limits of rtu_frame.h, or fewer Values than NumElements, are refused
    // with Tarnel_ERR_NUMBER before anything is built or sent.
    void ReadNRegister(std::uint8_t SlaveNum, std::uint16_t Address, std::uint16_t NumElements,
                       TTarnelReqType RequestType);
    void ReadCoilInputStatus(std::uint8_t SlaveNum, std::uint16_t Address,
                             std::uint16_t NumElements, TTarnelReqType RequestType);
    void Write1Register(std::uint8_t SlaveNum, std::uint16_t Address, std::uint16_t Value);
    void WriteCoil(std::uint8_t SlaveNum, std::uint16_t Address, bool Value);
    void WriteNRegister(std::uint8_t SlaveNum, std::uint16_t Address, std::uint16_t NumElements,
                        std::span<const std::uint16_t> Values);
    void WriteNCoil(std::uint8_t SlaveNum, std::uint16_t Address, std::uint16_t NumElements,
                    std::span<const std::uint8_t> Values);

    std::uint8_t SlaveNum() const { return FSlaveNum; }
    std::uint16_t Address() const { return FAddress; }
    std::uint16_t NumElements() const { return FNumElements; }
    std::uint16_t RequestSz() const { return FRequestSz; }
    std::uint16_t AnswerSz() const { return FAnswerSz; }
    std::uint8_t FuncCode() const { return FFuncCode; }
    const TTarnelBuf& RequestBuf() const { return FRequestBuf; }
    const TTarnelBuf& AnswerBuf() const { return FAnswerBuf; }
    TTarnelErrCode ErrorCode() const { return FErrorCode; }
    const TTarnelWordsArray& WordsArray() const { return FWordsArray; }
    const TTarnelBitsArray& BitsArray() const { return FBitsArray; }

private:
    // Step one of every operation; false (and Tarnel_ERR_NUMBER) when the count is refused.
    bool Begin(std::uint8_t slave, std::uint16_t address, std::uint16_t count,
               std::uint16_t maxCount, TTarnelErrCode pending, std::uint8_t func);
    // Calls the operation of `exchange.function`; false for a function it does not send.
    bool CallOperation(const Exchange& exchange);
    // The Reply of the operation that just ended.
    Reply ReplyOfLastOperation(const Exchange& exchange) const;
    void CloseAfterFailure();
    // `exchange` sent to every device; the reply carries the frame sent and no answer.
    Reply Broadcast(Exchange exchange, const std::optional<std::vector<std::uint8_t>>& pdu);
    // Sends the request built and waits out the turnaround delay.
    void SendBroadcastFrame();
    // The functions of modbus/pdu.h: each request of the exchange in a frame of its own.
    void TransactPdu(std::uint8_t slave, std::vector<std::uint8_t> pdu, Reply& reply);
    std::optional<std::vector<std::uint8_t>>
    PduRoundTrip(std::uint8_t slave, std::span<const std::uint8_t> pdu, Reply& reply);
    // Runs `read` under the time-outs `during`, the master's own in force again afterwards,
    // also when the port fails.
    std::size_t ReadWithTimeouts(const TTimeouts& during, const std::function<std::size_t()>& read);
    // Reads the answer to `pdu` into FAnswerBuf; returns the bytes read.
    std::size_t ReadPduAnswer(std::span<const std::uint8_t> pdu);
    // Sends the request of `requestSz` bytes and judges the answer; nothing on a closed port.
    void SendAndJudge(std::uint16_t requestSz, std::uint16_t answerSz);

    std::unique_ptr<SerialLink> link_;
    std::string name_;
    SerialSettings settings_;
    TTimeouts timeouts_{100, 100, 100};
    // The operation under way is a broadcast: its request goes out without an answer awaited.
    bool broadcasting_ = false;

    std::uint8_t FSlaveNum = 0;
    std::uint16_t FAddress = 0;
    std::uint16_t FNumElements = 0;
    std::uint16_t FRequestSz = 0;
    std::uint16_t FAnswerSz = 0;
    std::uint8_t FFuncCode = 0;
    TTarnelBuf FRequestBuf{};
    TTarnelBuf FAnswerBuf{};
    TTarnelErrCode FErrorCode = Tarnel_OK;
    TTarnelWordsArray FWordsArray{};
    TTarnelBitsArray FBitsArray{};
};
