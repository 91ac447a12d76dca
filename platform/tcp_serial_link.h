#pragma once

#include "modbus_rtu/serial_link.h"
#include "platform/tcp_socket_link.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A serial port name that names a TCP endpoint, "tcp://HOST:PORT": a serial device server or
// gateway that carries RTU frames (slave, PDU, CRC) over TCP without the MBAP header.
struct TcpPortName {
    std::string host;
    std::uint16_t port = 0;
};

// The endpoint of a "tcp://HOST:PORT" name (the prefix in any case, PORT 1 to 65535);
// nothing for any other name.
std::optional<TcpPortName> ParseTcpPortName(std::string_view name);

// Why a name with the "tcp://" prefix names no endpoint ("tcp://host:99999: port 99999 out of
// range (1 to 65535)"); nothing for one that does and for a name without the prefix, which is a
// serial port's.
std::optional<std::string> TcpPortNameError(std::string_view name);

// The serial link to a "tcp://HOST:PORT" port: RTU frames over one TCP connection. The line
// parameters play no part; reads end by the same time-outs as on a serial port. A connection
// that fails or that the peer closes is a port error with the system's message, and leaves
// the link closed, so that the next request connects again.
class TcpSerialLink final : public SerialLink {
public:
    void Open(const SerialSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return socket_.Connected(); }
    void Configure(const SerialSettings&) override {}
    void SetTimeouts(const TTimeouts& timeouts) override { timeouts_ = timeouts; }
    void ClearBuffers() override;
    void Write(const std::uint8_t* data, std::size_t count) override;
    std::size_t ReadFrame(std::uint8_t* data, std::size_t count,
                          const FrameComplete& complete) override;

private:
    [[noreturn]] void Fail(const std::string& why);
    void RequireOpen();
    // Waits up to `timeout` for more bytes; false once the peer has closed the connection.
    bool WaitForBytes(std::chrono::milliseconds timeout);

    TcpSocketLink socket_;
    std::string name_;
    TTimeouts timeouts_;
};

// The link a port name asks for: a TCP connection for "tcp://HOST:PORT", else the serial port
// of that name. It is chosen again at every Open, so a new port name may change the kind.
class SerialOrTcpLink final : public SerialLink {
public:
    void Open(const SerialSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return link_ && link_->IsOpen(); }
    void Configure(const SerialSettings& settings) override;
    void SetTimeouts(const TTimeouts& timeouts) override;
    void ClearBuffers() override { InUse().ClearBuffers(); }
    void Write(const std::uint8_t* data, std::size_t count) override { InUse().Write(data, count); }
    std::size_t ReadFrame(std::uint8_t* data, std::size_t count,
                          const FrameComplete& complete) override {
        return InUse().ReadFrame(data, count, complete);
    }

private:
    // The link in use; throws when no port was opened.
    SerialLink& InUse();

    std::unique_ptr<SerialLink> link_;
    bool tcp_ = false;
    TTimeouts timeouts_;
};
