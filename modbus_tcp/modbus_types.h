#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// The records are the exact image of a frame on the wire. Every field is made of bytes, so
// the layout has no padding and does not depend on the byte order of the machine.
struct TModBusHeader {
    // Low byte first: the only field of the frame in that order. Deliberate, not a slip: the
    // frame log shows the first request as "01-00-00-00" and users compare logs by it; answers
    // are matched on both bytes as they travel, so devices that echo the field still match.
    std::array<std::uint8_t, 2> TransactionID;
    std::array<std::uint8_t, 2> ProtocolID;
    // High byte first: the number of bytes after this field (unit, function code, data).
    std::array<std::uint8_t, 2> RecLength;
    std::uint8_t UnitID;
};

using TModBusDataBuffer = std::array<std::uint8_t, 261>;

struct TModBusFrameBuffer {
    TModBusHeader Header;
    std::uint8_t FunctionCode;
    TModBusDataBuffer MBPData;
};

using TModBusRequestBuffer = TModBusFrameBuffer;
using TModBusResponseBuffer = TModBusFrameBuffer;

inline constexpr std::size_t kModBusHeaderSize = 7;
inline constexpr std::size_t kModBusFrameSize = 269;
// Transaction identifier, protocol identifier and length field come before what the length
// field counts.
inline constexpr std::size_t kModBusPrefixSize = 6;
static_assert(sizeof(TModBusHeader) == kModBusHeaderSize);
static_assert(sizeof(TModBusFrameBuffer) == kModBusFrameSize);

// Handlers of the client's two events.
using TModBusClientErrorEvent =
    std::function<void(std::uint8_t FunctionCode, std::uint8_t ErrorCode,
                       const TModBusResponseBuffer& ResponseBuffer)>;
using TModBusClientResponseMismatchEvent =
    std::function<void(std::uint8_t RequestFunctionCode, std::uint8_t ResponseFunctionCode,
                       const TModBusResponseBuffer& ResponseBuffer)>;
