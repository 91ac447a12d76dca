#pragma once

#include "modbus/exchange.h"
#include "modbus_tcp/modbus_types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Building and judging Modbus TCP frames, apart from any connection.

// Outcome codes of one exchange, as the client's ModbusErrCode holds them.
inline constexpr int kModbusAnswerOk = 0;
inline constexpr int kModbusAnswerMismatch = 1;
inline constexpr int kModbusNoAnswer = 2;
inline constexpr int kModbusExceptionAnswer = 3;

// Largest quantities one request carries, the protocol's: the client sends nothing larger
// (ItemsFitOneRequest), and the frame builder never goes beyond them.
inline constexpr std::uint16_t kTcpMaxReadBits = kMaxReadBits;
inline constexpr std::uint16_t kTcpMaxReadRegisters = kMaxReadRegisters;
inline constexpr std::uint16_t kTcpMaxWriteBits = kMaxWriteCoils;
inline constexpr std::uint16_t kTcpMaxWriteRegisters = kMaxWriteRegisters;
// Largest length field of a Modbus answer: the unit identifier and a PDU of at most 253 bytes.
inline constexpr std::uint16_t kTcpMaxRecLength = 254;

// Every request and answer fits the 269-byte record: 7 header bytes, the function code, then
// address, count and byte count (5) and the data.
static_assert(kModBusHeaderSize + 1 + 5 + 2 * kTcpMaxWriteRegisters <= kModBusFrameSize);
static_assert(kModBusHeaderSize + 1 + 5 + (kTcpMaxWriteBits + 7) / 8 <= kModBusFrameSize);
static_assert(kModBusPrefixSize + kTcpMaxRecLength <= kModBusFrameSize);
static_assert(2 * kTcpMaxReadRegisters + 1 <= std::tuple_size_v<TModBusDataBuffer>);
static_assert((kTcpMaxReadBits + 7) / 8 + 1 <= std::tuple_size_v<TModBusDataBuffer>);

std::uint16_t RecLength(const TModBusHeader& header);
std::uint16_t TransactionID(const TModBusHeader& header);

// The whole record, and the bytes its length field covers (6 + RecLength, at most the record).
std::span<const std::uint8_t> RecordBytes(const TModBusFrameBuffer& frame);
std::span<const std::uint8_t> FrameBytes(const TModBusFrameBuffer& frame);

// The request of function code `functionCode` for the items from `regNo` (counted from 1).
// Items missing from `items` count as 0.
TModBusRequestBuffer BuildRequest(std::uint16_t transactionId, std::uint8_t unitId,
                                  std::uint8_t functionCode, std::uint16_t regNo,
                                  std::uint16_t blocks, std::span<const std::uint16_t> items);

// The request carrying `pdu` (function code and data, at most kMaxPduSize bytes; more are cut).
TModBusRequestBuffer BuildPduRequest(std::uint16_t transactionId, std::uint8_t unitId,
                                     std::span<const std::uint8_t> pdu);

// The function code and data of a frame: what its length field counts after the unit
// identifier, within the record; empty when the field counts no function code.
std::span<const std::uint8_t> PduBytes(const TModBusFrameBuffer& frame);

// How many bytes an answer needs before it can be judged, given the bytes received so far:
// the header first, then what its length field announces (at most a record). A header that
// announces no function code is judged as it stands.
std::size_t AnswerBytesNeeded(std::span<const std::uint8_t> received);

// True when the received bytes begin with a whole frame of another transaction than
// `request`'s (the identifier compared as both bytes travel): a late answer to an earlier
// request, to be skipped. A frame whose length field cannot be a Modbus answer has no
// known end, so it is never skipped but judged.
bool IsOtherTransaction(const TModBusRequestBuffer& request,
                        std::span<const std::uint8_t> received);

// A cleared record holding the first bytes received (at most a record's worth).
TModBusResponseBuffer ResponseFromBytes(std::span<const std::uint8_t> received);

// Judges an answer to `request` and, for a read that matched, decodes its values into `items`
// (`items.size()` items, within the protocol's limit). An answer whose length field cannot be
// Modbus, whose values (by byte count and by the bytes its frame holds) are fewer than asked
// for, or that does not repeat a write's address and value or count, is judged like another
// function code: no value is taken that the device did not send, no write is confirmed that
// the device did not repeat. Returns one of the codes above. Neither identifier of the header
// is compared here: the transaction identifier already tied the answer to its request, and
// the unit identifier is the caller's to compare (AnswersUnit), since some gateways rewrite it.
int CheckAnswer(const TModBusRequestBuffer& request, const TModBusResponseBuffer& answer,
                std::span<std::uint16_t> items);

// What CheckAnswer finds wrong with `answer` to `request` when it judges it no answer, for a
// read of `asked` items: "Not a Modbus answer: length field 24935", "Answer with function 4,
// asked 3", "Byte count 2 for 3 registers", "The echo differs from the request"; empty when it
// answers the request (with its values, its echo or an exception).
std::string AnswerMismatch(const TModBusRequestBuffer& request, const TModBusResponseBuffer& answer,
                           std::size_t asked);

// A length field that no Modbus answer has: "Not a Modbus answer: length field 24935".
std::string LengthFieldReason(std::uint16_t length);

// Whether the answer carries the request's unit identifier.
bool AnswersUnit(const TModBusRequestBuffer& request, const TModBusResponseBuffer& answer);
