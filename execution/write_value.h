#pragma once

#include <cstdint>
#include <optional>

// The value a write puts on the wire, one rule for every transport, once the request's checks
// let it through (a register's VALUE is a whole number from -32768 to 65535, a coil's 0 or 1
// truncated toward zero): a negative register value as its 16-bit two's complement (-1 writes
// 0xFFFF), a single coil on when its low 8 bits are not 0.

// The value truncated toward zero; none for NaN, infinities and values beyond 64 bits.
std::optional<std::int64_t> TruncatedWriteValue(double value);

std::uint16_t RegisterWord(std::int64_t truncated);

bool CoilState(std::int64_t truncated);
