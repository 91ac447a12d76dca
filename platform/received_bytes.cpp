#include "platform/received_bytes.h"

#include <algorithm>

void ReceivedBytes::Append(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::size_t ReceivedBytes::Take(std::span<std::uint8_t> out) {
    const std::size_t count = std::min(out.size(), Size());
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(taken_), count, out.begin());
    taken_ += count;
    if (taken_ == bytes_.size())
        Clear();
    return count;
}

void ReceivedBytes::Clear() {
    bytes_.clear();
    taken_ = 0;
}
