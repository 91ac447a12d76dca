#pragma once

#include <optional>
#include <string>

// A port the bus monitor listens on is claimed for as long as it listens: the program's own
// master then refuses to open it, rather than two opens taking bytes from each other.

// The device node a serial port's name stands for: "ttyUSB0" is "/dev/ttyUSB0".
std::string PortDevicePath(const std::string& port);

// What names the same line however it is written: "ttyUSB0", "/dev/ttyUSB0" and a link to
// it give the same identity; "tcp://" names stay as written, in lower case.
std::string PortIdentity(const std::string& port);

// Whether the monitor listens on `port`.
bool PortListenedTo(const std::string& port);

// Claims a port while it lives.
class TPortClaim {
public:
    explicit TPortClaim(const std::string& port);
    ~TPortClaim();
    TPortClaim(const TPortClaim&) = delete;
    TPortClaim& operator=(const TPortClaim&) = delete;

private:
    std::string identity_;
};
