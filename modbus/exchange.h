#pragma once

#include <chrono>
#include <cstddef>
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
inline constexpr std::uint8_t kFuncReadExceptionStatus = 7;
inline constexpr std::uint8_t kFuncDiagnostics = 8;
inline constexpr std::uint8_t kFuncReportServerId = 17;
inline constexpr std::uint8_t kFuncMaskWriteRegister = 22;
inline constexpr std::uint8_t kFuncReadWriteRegisters = 23;
// Encapsulated interface transport; this program sends it for device identification only.
inline constexpr std::uint8_t kFuncDeviceIdentification = 43;

// Sub-functions of diagnostics (8) that a transport sends: the echo, and the counters from
// "clear counters and diagnostic register" to "return bus character overrun count".
inline constexpr std::uint16_t kDiagReturnQueryData = 0x00;
inline constexpr std::uint16_t kDiagClearCounters = 0x0A;
inline constexpr std::uint16_t kDiagBusMessageCount = 0x0B;
inline constexpr std::uint16_t kDiagBusCommunicationErrorCount = 0x0C;
inline constexpr std::uint16_t kDiagBusExceptionErrorCount = 0x0D;
inline constexpr std::uint16_t kDiagServerMessageCount = 0x0E;
inline constexpr std::uint16_t kDiagServerNoResponseCount = 0x0F;
inline constexpr std::uint16_t kDiagServerNakCount = 0x10;
inline constexpr std::uint16_t kDiagServerBusyCount = 0x11;
inline constexpr std::uint16_t kDiagBusCharacterOverrunCount = 0x12;

// Read device id codes of device identification (43).
inline constexpr std::uint8_t kDeviceIdBasic = 1;
inline constexpr std::uint8_t kDeviceIdRegular = 2;
inline constexpr std::uint8_t kDeviceIdExtended = 3;
inline constexpr std::uint8_t kDeviceIdIndividual = 4;

// The most items one request carries, as the protocol sets them: a read of 2000 coils or
// inputs or of 125 registers, a write of 1968 coils or of 123 registers.
inline constexpr std::uint16_t kMaxReadBits = 2000;
inline constexpr std::uint16_t kMaxReadRegisters = 125;
inline constexpr std::uint16_t kMaxWriteCoils = 1968;
inline constexpr std::uint16_t kMaxWriteRegisters = 123;
// The last address of a table: no item lies beyond it, where 16 bits would wrap to 0.
inline constexpr std::uint32_t kLastItemAddress = 0xFFFF;

// The reads of items from `address` on, `count` of them, that every job polls (1 to 4). The
// read/write of registers (23) reads too, but is not one of them: its values go with a write.
bool IsReadFunction(std::uint8_t function);
bool IsBitFunction(std::uint8_t function);
// Every function a transport sends.
bool IsKnownFunction(std::uint8_t function);
// The writes a transport sends to every device at once: 5, 6, 15, 16 and 22.
bool IsBroadcastFunction(std::uint8_t function);
// The functions beyond the reads and writes of items (7, 8, 17, 22, 23, 43): built and
// judged by modbus/pdu.h for both transports.
bool IsPduFunction(std::uint8_t function);
// The functions whose request changes nothing in the device, so that one sent twice does no
// harm: the reads of items, the exception status, the server id and the device identification.
// Diagnostics are not among them: some sub-functions clear counters or restart the device.
bool IsRepeatableFunction(std::uint8_t function);

struct Exchange {
    std::uint8_t slave = 1;
    std::uint8_t function = kFuncReadHoldingRegisters;
    // The protocol address, counted from 0.
    std::uint16_t address = 0;
    // Items read or written; 1 for the single writes.
    std::uint16_t count = 1;
    // What a write sends, one entry per item: registers as words, coils as 0 (off) or not 0.
    // Read/write of registers (23): the registers written, 1 to 121. Diagnostics (8): the data
    // words after the sub-function (none sends one word of 0).
    std::vector<std::uint16_t> values;

    // Read/write of registers (23): `address` and `count` are the read, this the first
    // register written.
    std::uint16_t writeAddress = 0;
    // Mask write register (22) at `address`: the register becomes
    // (current AND andMask) OR (orMask AND NOT andMask). The defaults change nothing.
    std::uint16_t andMask = 0xFFFF;
    std::uint16_t orMask = 0x0000;
    // Diagnostics (8): one of the kDiag sub-functions.
    std::uint16_t subFunction = kDiagReturnQueryData;
    // Device identification (43): one of the kDeviceId codes, and the object the read starts
    // at (a stream) or reads alone (individual access).
    std::uint8_t deviceIdCode = kDeviceIdBasic;
    std::uint8_t objectId = 0;
    // Sent to slave (unit) 0, every device, instead of `slave`, and no answer awaited: the
    // devices carry a broadcast out without answering it. Only for IsBroadcastFunction.
    bool broadcast = false;
};

// The slave (unit) address every device takes as its own.
inline constexpr std::uint8_t kBroadcastSlave = 0;
// The serial line's turnaround delay after a broadcast: the devices carry it out before the
// next request may go.
inline constexpr int kBroadcastTurnaroundMs = 200;

// One object of a device identification: its id and its value as the device sent it.
struct DeviceObject {
    std::uint8_t id = 0;
    std::vector<std::uint8_t> value;

    bool operator==(const DeviceObject&) const = default;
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
    // Read/write of registers (23): the registers read. Diagnostics (8): the answer's data
    // words (the echo, or the counter asked for).
    std::vector<std::uint16_t> values;
    // Report server id (17): the bytes its byte count covers (server id, run indicator and
    // whatever the device adds). Read exception status (7): the one status byte.
    std::vector<std::uint8_t> data;
    // Device identification (43): the objects of every answer in the order they came, and
    // the conformity level of the device (of its last answer).
    std::vector<DeviceObject> objects;
    std::uint8_t conformityLevel = 0;
    // The frame sent, and what came back as the transport judged it; empty when none. Of an
    // exchange of several requests (a device identification whose answers say "more
    // follows"), the last request and its answer.
    std::vector<std::uint8_t> sent;
    std::vector<std::uint8_t> received;
    // From the send to the end of the answer (or of the wait for it).
    std::chrono::microseconds time{0};
    // Over TCP, with NoAnswer: the device closed the connection before anything like a Modbus
    // frame came after the request (nothing, or the alert of a TLS port).
    bool closedByDevice = false;

    // The device answered: with values or an echo, or with an exception.
    bool DeviceAnswered() const {
        return status == ReplyStatus::Ok || status == ReplyStatus::Exception;
    }
};

// Whether `count` items from `first` on stay within the table (at most kLastItemAddress).
bool WithinTable(std::uint16_t first, std::size_t count);

// Whether a read or write of items (1 to 6, 15, 16) goes whole in one request: a count from 1
// to the protocol's most for its function, no item past the table's end and, for a write, one
// value per item. A transport sends nothing for one that does not: it would cut, wrap or pad.
bool ItemsFitOneRequest(const Exchange& exchange);

// A reply for a call that sent nothing.
Reply RefusedReply(ReplyStatus status, std::string detail = {});

// The protocol's name of an exception code ("illegal data address"); "unknown exception" for
// a code the protocol does not define.
const char* ExceptionName(std::uint8_t code);

// Why an answer is not the answer to its request, in the same words on every transport.
// "Answer with function 4, asked 3".
std::string OtherFunctionReason(std::uint8_t answered, std::uint8_t asked);
// "Byte count 4 for 3 registers", "Byte count 1 for 10 bits".
std::string ByteCountReason(std::size_t byteCount, std::size_t items, bool bits);
inline constexpr char kEchoDiffersReason[] = "The echo differs from the request";
inline constexpr char kCutShortReason[] = "Answer cut short";
