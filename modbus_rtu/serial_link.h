#pragma once

#include "modbus_rtu/serial_settings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>

// A failing port: it cannot be opened, vanished, or its driver refused an operation.
class SerialLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Read time-outs in milliseconds. A read ends at the first of: the count of bytes reached;
// more than ReadInterval between two bytes, from the first byte on; ReadTotalConstant +
// ReadTotalMultiplier x count since the read began.
struct TTimeouts {
    int ReadInterval = 0;
    int ReadTotalMultiplier = 0;
    int ReadTotalConstant = 0;
};

// The serial port under the RTU master. Every operation but IsOpen throws SerialLinkError when
// the port fails; a device that stays silent is not a failure (Read returns fewer bytes).
class SerialLink {
public:
    virtual ~SerialLink() = default;

    virtual void Open(const SerialSettings& settings) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // New line parameters for the open port, in force at once (the port name is not used).
    virtual void Configure(const SerialSettings& settings) = 0;
    virtual void SetTimeouts(const TTimeouts& timeouts) = 0;
    // Discards what was received and not yet read and what was not yet transmitted.
    virtual void ClearBuffers() = 0;
    virtual void Write(const std::uint8_t* data, std::size_t count) = 0;
    // Tells whether the bytes stored so far are already a whole frame.
    using FrameComplete = std::function<bool(std::span<const std::uint8_t>)>;
    // Reads up to `count` bytes within the time-outs, and ends as soon as `complete` (when
    // given) holds for the bytes stored so far. Returns the number of bytes stored, 0 to count.
    // Every link ends early, so an exception answer never waits out the read time-out.
    virtual std::size_t ReadFrame(std::uint8_t* data, std::size_t count,
                                  const FrameComplete& complete) = 0;
    std::size_t Read(std::uint8_t* data, std::size_t count) { return ReadFrame(data, count, {}); }
};
