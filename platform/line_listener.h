#pragma once

#include "modbus_rtu/serial_settings.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

class TBusMonitor;

// Bytes as a line carried them: what one read returned and the microsecond (of the wall clock)
// it returned.
using LineBytes = std::function<void(std::int64_t atUs, std::span<const std::uint8_t> bytes)>;
// The line stayed silent for the frame silence after the read of `atUs - silence`.
using LineSilence = std::function<void(std::int64_t atUs)>;

// The rates a listener sets a line to, slowest first.
std::span<const int> ListenedRates();

// Microseconds of the wall clock.
std::int64_t LineClockUs();

// Reads a serial line, or the stream of a serial device server ("tcp://HOST:PORT"), without
// ever writing to it. A silence is told once no byte came for `silenceUs` after a read, and is
// dated then, so that a capture played back tells it at the same moment.
class TLineListener {
public:
    // Throws SerialLinkError when the port cannot be opened or set up.
    TLineListener(const SerialSettings& settings, std::int64_t silenceUs);
    ~TLineListener();
    TLineListener(const TLineListener&) = delete;
    TLineListener& operator=(const TLineListener&) = delete;

    // Listens until `stop` holds (asked at least every 50 ms), `untilUs` has passed, or the line
    // ends; false when it ended (the device vanished, the server closed).
    bool Listen(std::int64_t untilUs, const std::function<bool()>& stop, const LineBytes& bytes,
                const LineSilence& silence);
    // Listens as Listen does with `monitor` decoding the line, and finishes it at the end;
    // `tap`, when given, has each read first (a capture).
    bool Monitor(TBusMonitor& monitor, std::int64_t untilUs, const std::function<bool()>& stop,
                 const LineBytes& tap = {});

private:
    int fd_ = -1;
    std::int64_t silenceUs_;
};

// A capture of a line: a first line "# corvanel line capture, baud B", then one line per read,
// "MICROSECONDS HEX".
class TLineCaptureWriter {
public:
    // Throws std::runtime_error when the file cannot be made.
    TLineCaptureWriter(const std::string& path, int baud);
    ~TLineCaptureWriter();
    TLineCaptureWriter(const TLineCaptureWriter&) = delete;
    TLineCaptureWriter& operator=(const TLineCaptureWriter&) = delete;

    void Write(std::int64_t atUs, std::span<const std::uint8_t> bytes);

private:
    std::FILE* file_ = nullptr;
};

// A capture's rate, from its first line; throws std::runtime_error when it is no capture, or no
// regular file (a pipe, a device).
int LineCaptureBaud(const std::string& path);
// Plays a capture back as it was read: its reads, and a silence wherever the next read came
// later than the frame silence at the capture's rate; returns the moment the last silence
// ended. A line it cannot take whole (no time in digits, a time out of range or before the read
// before it, anything but the hex of 1 to 4096 bytes after it) throws std::runtime_error naming
// its number and what is wrong, before anything after it is played.
std::int64_t ReplayLineCapture(const std::string& path, const LineBytes& bytes,
                               const LineSilence& silence);
