#include "platform/tcp_serial_link.h"

#include "platform/port_claims.h"
#include "platform/qt_serial_link.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <variant>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::string_view kScheme = "tcp://";
// A gateway on the local network answers a connection well within this.
constexpr int kConnectTimeoutMs = 3000;

bool HasScheme(std::string_view name) {
    return name.size() >= kScheme.size() &&
           std::equal(kScheme.begin(), kScheme.end(), name.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// The host and port of the text after the prefix, or why it names none.
std::variant<TcpPortName, std::string> TcpEndpoint(std::string_view endpoint) {
    const std::size_t colon = endpoint.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::string("needs tcp://HOST:PORT");
    const std::string_view digits = endpoint.substr(colon + 1);
    unsigned long port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || end != digits.data() + digits.size())
        return "port '" + std::string(digits) + "' is no number";
    if (error != std::errc() || port == 0 || port > 65535)
        return "port " + std::string(digits) + " out of range (1 to 65535)";
    return TcpPortName{std::string(endpoint.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

milliseconds Elapsed(Clock::time_point since) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - since);
}

} // namespace

std::optional<TcpPortName> ParseTcpPortName(std::string_view name) {
    if (!HasScheme(name))
        return std::nullopt;
    std::variant<TcpPortName, std::string> endpoint = TcpEndpoint(name.substr(kScheme.size()));
    if (auto* parsed = std::get_if<TcpPortName>(&endpoint))
        return std::move(*parsed);
    return std::nullopt;
}

std::optional<std::string> TcpPortNameError(std::string_view name) {
    if (!HasScheme(name))
        return std::nullopt;
    const std::variant<TcpPortName, std::string> endpoint =
        TcpEndpoint(name.substr(kScheme.size()));
    if (const auto* error = std::get_if<std::string>(&endpoint))
        return std::string(name) + ": " + *error;
    return std::nullopt;
}

void TcpSerialLink::Fail(const std::string& why) {
    socket_.Disconnect();
    throw SerialLinkError(name_ + ": " + why);
}

void TcpSerialLink::Open(const SerialSettings& settings) {
    Close();
    name_ = settings.Port;
    const std::optional<TcpPortName> endpoint = ParseTcpPortName(name_);
    if (!endpoint)
        throw SerialLinkError("Not a TCP port name: " + name_);
    try {
        socket_.Connect(endpoint->host, endpoint->port, kConnectTimeoutMs);
    } catch (const TcpLinkError& error) {
        Fail(error.what());
    }
}

void TcpSerialLink::Close() {
    socket_.Disconnect();
}

void TcpSerialLink::RequireOpen() {
    if (!socket_.Connected())
        throw SerialLinkError(name_ + ": not connected");
}

// What came before this request is stale; a peer that closed the connection since the last
// request is seen here, before anything is sent.
void TcpSerialLink::ClearBuffers() {
    RequireOpen();
    const bool open = WaitForBytes(milliseconds(0));
    socket_.Discard();
    if (!open)
        Fail("Connection closed by the peer");
}

void TcpSerialLink::Write(const std::uint8_t* data, std::size_t count) {
    RequireOpen();
    try {
        socket_.Write(std::span(data, count));
    } catch (const TcpLinkError& error) {
        Fail(error.what());
    }
}

bool TcpSerialLink::WaitForBytes(milliseconds timeout) {
    try {
        return socket_.WaitForData(static_cast<int>(timeout.count()));
    } catch (const TcpLinkError& error) {
        Fail(error.what());
    }
}

// The read ends as on a serial port: the count reached, a whole frame, more than ReadInterval
// between two bytes, or ReadTotalConstant + ReadTotalMultiplier x count in all.
std::size_t TcpSerialLink::ReadFrame(std::uint8_t* data, std::size_t count,
                                     const FrameComplete& complete) {
    RequireOpen();
    const auto total =
        milliseconds(timeouts_.ReadTotalConstant + std::int64_t{timeouts_.ReadTotalMultiplier} *
                                                       static_cast<std::int64_t>(count));
    const Clock::time_point start = Clock::now();
    Clock::time_point lastByte = start;
    std::size_t received = 0;
    bool peerClosed = false;
    for (;;) {
        const std::size_t more = socket_.Take(std::span(data + received, count - received));
        if (more > 0) {
            received += more;
            lastByte = Clock::now();
        }
        if (received == count || (more > 0 && complete && complete({data, received})))
            return received;
        if (peerClosed) {
            // What arrived before the close is judged as it is; the next request reconnects.
            if (received > 0) {
                socket_.Disconnect();
                return received;
            }
            Fail("Connection closed by the peer");
        }
        milliseconds left = total - Elapsed(start);
        if (received > 0)
            left = std::min(left, milliseconds(timeouts_.ReadInterval) - Elapsed(lastByte));
        if (left <= milliseconds(0))
            return received;
        peerClosed = !WaitForBytes(left);
    }
}

void SerialOrTcpLink::Open(const SerialSettings& settings) {
    // Both would read: each would get some of the line's bytes and neither a whole frame.
    if (PortListenedTo(settings.Port))
        throw SerialLinkError(settings.Port + ": the bus monitor is listening on this port");
    const bool tcp = ParseTcpPortName(settings.Port).has_value();
    if (!link_ || tcp != tcp_) {
        if (link_)
            link_->Close();
        if (tcp)
            link_ = std::make_unique<TcpSerialLink>();
        else
            link_ = std::make_unique<QtSerialLink>();
        tcp_ = tcp;
        link_->SetTimeouts(timeouts_);
    }
    link_->Open(settings);
}

void SerialOrTcpLink::Close() {
    if (link_)
        link_->Close();
}

void SerialOrTcpLink::Configure(const SerialSettings& settings) {
    if (link_)
        link_->Configure(settings);
}

void SerialOrTcpLink::SetTimeouts(const TTimeouts& timeouts) {
    timeouts_ = timeouts;
    if (link_)
        link_->SetTimeouts(timeouts);
}

SerialLink& SerialOrTcpLink::InUse() {
    if (!link_)
        throw SerialLinkError("No port is open");
    return *link_;
}
