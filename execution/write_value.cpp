#include "execution/write_value.h"

#include <cmath>

std::optional<std::int64_t> TruncatedWriteValue(double value) {
    // 2^63 is exact as a double; anything at or beyond it has no 64-bit integer.
    constexpr double kTwoPow63 = 9223372036854775808.0;
    if (!std::isfinite(value) || std::fabs(value) >= kTwoPow63)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::uint16_t RegisterWord(std::int64_t truncated) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(truncated) & 0xFFFFu);
}

bool CoilState(std::int64_t truncated) {
    return (static_cast<std::uint64_t>(truncated) & 0xFFu) != 0;
}
