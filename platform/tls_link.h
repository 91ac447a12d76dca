#pragma once

#include "modbus_tcp/tcp_link.h"
#include "platform/received_bytes.h"
#include "platform/tcp_socket_link.h"
#include "platform/tls_settings.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;

// TcpLink over TLS 1.2 or 1.3 (OpenSSL) on a TcpSocketLink's connection: the device's
// certificate is checked against the CA file (or the pinned certificate) and the host name or
// address connected to; the client shows its certificate when it has one. Waits sleep in poll
// for at most kWaitSliceMs and pump events between slices, as on the plain socket. A failure
// throws TcpLinkError saying what failed and why ("TLS: the device's certificate expired").
class TlsLink final : public TcpLink {
public:
    explicit TlsLink(TlsSettings settings);
    ~TlsLink() override;
    TlsLink(const TlsLink&) = delete;
    TlsLink& operator=(const TlsLink&) = delete;

    const TlsSettings& Settings() const { return settings_; }

    void Connect(const std::string& host, std::uint16_t port, int timeoutMs) override;
    bool Connected() const override { return ssl_ != nullptr; }
    void Disconnect() override;
    void CheckForGracefulDisconnect() override;
    void Write(std::span<const std::uint8_t> bytes) override;
    bool WaitForData(int timeoutMs) override;
    std::size_t Available() const override { return input_.Size(); }
    std::size_t Take(std::span<std::uint8_t> out) override { return input_.Take(out); }
    void Discard() override;
    void StartRequest() override;
    std::string SessionText() const override;

private:
    using Clock = std::chrono::steady_clock;
    enum class TlsWait { Ready, TimedOut, Failed };

    void Handshake(const std::string& host, Clock::time_point deadline);
    std::string HandshakeFailure(const std::string& host) const;
    // After an OpenSSL call on the connection gave `result`: waits for the socket as TLS asks.
    TlsWait Await(int result, Clock::time_point deadline);
    // Moves what the connection holds into the input buffer; false once the device has closed.
    bool ReadPending();
    // Throws when the connection is closed or failed.
    void RequireOpen() const;
    [[noreturn]] void FailWith(const std::string& what);
    // The device ended the connection after the handshake seemed done; `during` says in what.
    [[noreturn]] void FailRefused(const std::string& during);
    [[noreturn]] void ThrowFailure() const;

    TlsSettings settings_;
    // Had at the first connection (a key's pass phrase is asked then), kept for the next ones.
    std::shared_ptr<SSL_CTX> context_;
    std::unique_ptr<SSL, void (*)(SSL*)> ssl_;
    TcpSocketLink socket_;
    bool peerClosed_ = false;
    // Why the connection failed, once OpenSSL said so; the connection is then unusable.
    std::optional<std::string> failure_;
    // The failure is the device refusing the client's certificate: nothing reached it.
    bool setupRefused_ = false;
    ReceivedBytes input_;
};
