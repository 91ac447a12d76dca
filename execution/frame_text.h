#pragma once

#include <QString>
#include <cstdint>
#include <span>

// The bytes of a frame as the frame log shows them: two upper-case hexadecimal digits or a
// decimal number per byte, joined by "-".
QString FrameText(std::span<const std::uint8_t> bytes, bool hex);

// "1" for a set coil or input, "0" for a clear one.
QString BitText(bool state);
