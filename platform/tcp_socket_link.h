#pragma once

#include "modbus_tcp/tcp_link.h"
#include "platform/received_bytes.h"

#include <sys/socket.h>

// TcpLink on a non-blocking POSIX socket. Every wait sleeps in poll for at most
// kWaitSliceMs and pumps events between slices, so a window stays alive while it waits.
class TcpSocketLink final : public TcpLink {
public:
    TcpSocketLink() = default;
    ~TcpSocketLink() override;
    TcpSocketLink(const TcpSocketLink&) = delete;
    TcpSocketLink& operator=(const TcpSocketLink&) = delete;

    void Connect(const std::string& host, std::uint16_t port, int timeoutMs) override;
    bool Connected() const override { return socket_ >= 0; }
    // The connected socket, for a layer that talks over it (TLS); -1 when closed.
    int Descriptor() const { return socket_; }
    void Disconnect() override;
    void CheckForGracefulDisconnect() override;
    void Write(std::span<const std::uint8_t> bytes) override;
    bool WaitForData(int timeoutMs) override;
    std::size_t Available() const override { return input_.Size(); }
    std::size_t Take(std::span<std::uint8_t> out) override;
    void Discard() override;
    void StartRequest() override;

private:
    // Moves what the socket holds into the input buffer; false once the server has closed.
    bool ReadPending();
    // Sleeps until the socket is ready for `events` or `timeoutMs` passed, in slices.
    bool WaitFor(short events, int timeoutMs);
    // One connection attempt; the system's error, 0 when connected.
    int ConnectTo(const sockaddr_storage& address, socklen_t size, int timeoutMs);

    int socket_ = -1;
    bool peerClosed_ = false;
    ReceivedBytes input_;
};
