#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// One request to a device and what came of it, the same on every transport. Every job that
// talks to a device (request runs, scan probes, transfer blocks) hands an Exchange to its
// transport's Transact and reads nothing but the Reply afterwards.

// The Modbus function codes a transport sends.
inline constexpr std::uint8_t kFuncReadCoils = 1;
inline constexpr std::uint8_t kFuncReadDiscreteInputs = 2;
inline constexpr std::uint8_t kFuncReadHoldingRegisters = 3;
inline constexpr std::uint8_t kFuncReadInputRegisters = 4;
inline constexpr std::uint8_t kFuncWriteCoil = 5;
inline constexpr std::uint8_t kFuncWriteRegister = 6;
inline constexpr std::uint8_t kFuncWriteCoils = 15;
inline constexpr std::uint8_t kFuncWriteRegisters = 16;

bool IsReadFunction(std::uint8_t function);
bool IsBitFunction(std::uint8_t function);
bool IsKnownFunction(std::uint8_t function);

struct Exchange {
    std::uint8_t slave = 1;
    std::uint8_t function = kFuncReadHoldingRegisters;
    // The protocol address, counted from 0.
    std::uint16_t address = 0;
    // Items read or written; 1 for the single writes.
    std::uint16_t count = 1;
    // What a write sends, one entry per item: registers as words, coils as 0 (off) or not 0.
    std::vector<std::uint16_t> values;
};

enum class ReplyStatus {
    Ok,
    Exception,    // the device answered with a Modbus exception (`exceptionCode`)
    NoAnswer,     // nothing, or not all of an answer, came within the time-out
    WrongAnswer,  // an answer that does not answer this request (`detail` says why)
    NotConnected, // no connection or port could be had; nothing was sent (`detail`)
    LinkFailed,   // the connection or port failed during the exchange (`detail`)
    Refused,      // a function or count the transport does not send; nothing was sent
};

struct Reply {
    ReplyStatus status = ReplyStatus::Refused;
    // Why a connection failed or an answer was refused; the link's own message.
    std::string detail;
    std::uint8_t exceptionCode = 0;
    // The items a read's answer carried, as many as asked (coils as 0 or 1); empty otherwise.
    std::vector<std::uint16_t> values;
    // The frame sent, and what came back as the transport judged it; empty when none.
    std::vector<std::uint8_t> sent;
    std::vector<std::uint8_t> received;
    // From the send to the end of the answer (or of the wait for it).
    std::chrono::microseconds time{0};

    // The device answered: with values or an echo, or with an exception.
    bool DeviceAnswered() const {
        return status == ReplyStatus::Ok || status == ReplyStatus::Exception;
    }
};

// A reply for a call that sent nothing.
Reply RefusedReply(ReplyStatus status, std::string detail = {});

// The protocol's name of an exception code ("illegal data address"); "unknown exception" for
// a code the protocol does not define.
const char* ExceptionName(std::uint8_t code);
