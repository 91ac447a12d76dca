#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Modbus RTU frames: building requests, checking answers, decoding their data. Pure functions,
// apart from the port, so they are tested without one.

inline constexpr std::size_t kTarnelBufSize = 260;
using TTarnelBuf = std::array<std::uint8_t, kTarnelBufSize>;
using TTarnelWordsArray = std::array<std::int16_t, 127>;
using TTarnelBitsArray = std::array<std::uint8_t, 2040>;

enum TTarnelReqType { InputRegister, HoldingRegister, InputStatus, CoilStatus };

enum TTarnelErrCode {
    Tarnel_OK,
    Tarnel_ERR_SEND,
    Tarnel_ERR_READ,
    Tarnel_ERR_NOANSWER,
    Tarnel_ERR_ANSWER,
    Tarnel_ERR_EXCEPTION,
    Tarnel_ERR_DIFFUSION,
    // A count of elements outside the limits below: the call is refused and nothing is sent.
    Tarnel_ERR_NUMBER,
};

// Counts that keep every frame within TTarnelBuf and every decoded item within the arrays.
inline constexpr std::uint16_t kRtuMaxReadRegisters = 127;  // answer 2 x 127 + 5 = 259 bytes
inline constexpr std::uint16_t kRtuMaxWriteRegisters = 125; // request 9 + 2 x 125 = 259 bytes
inline constexpr std::uint16_t kRtuMaxReadBits = 2040;      // the bits array; answer 260 bytes
inline constexpr std::uint16_t kRtuMaxWriteCoils = 2008;    // request 9 + 251 = 260 bytes

// An answer shorter than this (address, function, one byte, CRC) is no answer at all.
inline constexpr std::uint16_t kMinAnswerSize = 5;
inline constexpr std::uint16_t kWriteAnswerSize = 8;

// The buffer reasoning above, checked by the compiler: a request is 7 header bytes, its data
// and 2 CRC bytes; an answer 3 header bytes, at most 255 data bytes (its byte count) and 2 CRC.
static_assert(7 + 2 * kRtuMaxWriteRegisters + 2 <= kTarnelBufSize);
static_assert(7 + (kRtuMaxWriteCoils + 7) / 8 + 2 <= kTarnelBufSize);
static_assert(2 * kRtuMaxReadRegisters + kMinAnswerSize <= kTarnelBufSize);
static_assert((kRtuMaxReadBits + 7) / 8 + kMinAnswerSize <= kTarnelBufSize);
// Decoding trusts the byte count only within the buffer, so at most (260 - 5) data bytes.
static_assert((kTarnelBufSize - kMinAnswerSize) / 2 <= std::tuple_size_v<TTarnelWordsArray>);
static_assert(8 * (kTarnelBufSize - kMinAnswerSize) <= std::tuple_size_v<TTarnelBitsArray>);
static_assert(kRtuMaxReadRegisters <= std::tuple_size_v<TTarnelWordsArray>);
static_assert(kRtuMaxReadBits <= std::tuple_size_v<TTarnelBitsArray>);

// Modbus CRC-16 of the first Len bytes (at most the buffer).
std::uint16_t CRC16(const TTarnelBuf& Buf, std::uint16_t Len);
std::uint16_t CRC16(std::span<const std::uint8_t> bytes);

// Bytes 0 to 5 of a request; the count only when NumElements is above 0.
void BuildHeader(TTarnelBuf& Buf, std::uint8_t SlaveNum, std::uint8_t FuncCode,
                 std::uint16_t Address, std::uint16_t NumElements);

// Appends the CRC of the first `len` bytes, low byte first as RTU sends it; returns len + 2.
std::uint16_t AppendCRC(TTarnelBuf& buf, std::uint16_t len);

// Outcome of an answer of Len bytes: too short, CRC mismatch, exception, or accepted.
// Neither the address nor the function code is compared with the request: AnswersRequest does.
TTarnelErrCode AnalyseAnswer(const TTarnelBuf& Buf, std::uint16_t Len);

// Whether an answer comes from the request's slave for the request's function (an exception
// answer carries the function with its high bit set). A late answer to an earlier request has
// the right CRC but none of this request's values.
bool AnswersRequest(const TTarnelBuf& request, const TTarnelBuf& answer);

// Whether an accepted answer (not an exception) is the one its request asks for: a read's byte
// count is exactly what the count asks for, a write's answer repeats the address and the value
// (5, 6) or the count (15, 16). Anything else is no answer to this request, whatever its CRC.
bool AnswerFitsRequest(const TTarnelBuf& request, const TTarnelBuf& answer);

// Why an answer of `len` bytes is refused, in the words every transport uses: first by its
// frame ("Wrong CRC", "Answer from slave 0, asked 3"), then, for the reads and writes of items,
// by AnswersRequest and AnswerFitsRequest ("Answer with function 4, asked 3", "Byte count 4 for 3
// registers", "The echo differs from the request"). Empty when it passes them.
std::string FrameRefusal(const TTarnelBuf& request, const TTarnelBuf& answer, std::uint16_t len);
std::string AnswerRefusal(const TTarnelBuf& request, const TTarnelBuf& answer, std::uint16_t len);

// Request frames with their CRC; each returns the length of the frame, or 0 (nothing built)
// for no values or more than kRtuMaxWriteRegisters / kRtuMaxWriteCoils.
std::uint16_t BuildSingleWriteRequest(TTarnelBuf& buf, std::uint8_t slave, std::uint8_t func,
                                      std::uint16_t address, std::uint16_t value);
std::uint16_t BuildWriteNRegisterRequest(TTarnelBuf& buf, std::uint8_t slave, std::uint16_t address,
                                         std::span<const std::uint16_t> values);
// A coil is on only when its element equals 1.
std::uint16_t BuildWriteNCoilRequest(TTarnelBuf& buf, std::uint8_t slave, std::uint16_t address,
                                     std::span<const std::uint8_t> values);

// A whole exception answer (address, function + 0x80, code, CRC): nothing more will come, so a
// read for a longer answer need not wait for the line to fall silent.
bool IsWholeExceptionAnswer(std::span<const std::uint8_t> bytes);

// Frames of the functions of modbus/pdu.h: the slave, the request `pdu`, the CRC. Returns the
// frame's length.
inline constexpr std::uint16_t kRtuMaxFrameSize = 256;
static_assert(kRtuMaxFrameSize <= kTarnelBufSize);
std::uint16_t BuildPduRequest(TTarnelBuf& buf, std::uint8_t slave,
                              std::span<const std::uint8_t> pdu);
// Bytes to read for the answer to the request `pdu`: the frame's size when the request tells
// it, the largest frame otherwise.
std::uint16_t PduAnswerReadSize(std::span<const std::uint8_t> pdu);
// Whether `bytes` hold a whole answer frame to the request `pdu`, as its bytes tell it.
bool IsWholePduAnswer(std::span<const std::uint8_t> pdu, std::span<const std::uint8_t> bytes);

std::uint16_t RegisterAnswerSize(std::uint16_t count);
std::uint16_t BitAnswerSize(std::uint16_t count);

// Decode an accepted answer of `len` bytes by its own byte count, but never past the bytes
// that arrived. Entries beyond those decoded keep their values. Return the entries written.
std::size_t DecodeRegisters(const TTarnelBuf& answer, std::uint16_t len, TTarnelWordsArray& words);
std::size_t DecodeBits(const TTarnelBuf& answer, std::uint16_t len, TTarnelBitsArray& bits);
