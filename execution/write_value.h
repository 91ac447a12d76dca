#pragma once

#include <cstdint>
#include <optional>

// The value a write puts on the wire, one rule for every transport: `VALUE` truncated toward
// zero (2.9 gives 2, -2.9 gives -2), then its low 16 bits for a register (-1 writes 0xFFFF) and
// "low 8 bits not 0" for a single coil.

// The value truncated toward zero; none for NaN, infinities and values beyond 64 bits.
std::optional<std::int64_t> TruncatedWriteValue(float value);

std::uint16_t RegisterWord(std::int64_t truncated);

bool CoilState(std::int64_t truncated);
