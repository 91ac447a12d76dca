#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What a link received and the client has not taken yet.
class ReceivedBytes {
public:
    std::size_t Size() const { return bytes_.size() - taken_; }
    void Append(std::span<const std::uint8_t> bytes);
    // Takes up to out.size() bytes, the oldest first; returns how many.
    std::size_t Take(std::span<std::uint8_t> out);
    void Clear();

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t taken_ = 0;
};
