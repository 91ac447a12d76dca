#pragma once

#include "modbus_tcp/tcp_link.h"
#include "platform/tcp_socket_link.h"
#include "platform/tls_link.h"
#include "platform/tls_settings.h"

#include <functional>
#include <memory>
#include <optional>

// The link of the TCP transport: each connection is made over plain TCP, or over TLS when the
// setup asks for it at that moment. A TLS link is kept while its settings stand, so a key's
// pass phrase is asked for once.
class TcpDeviceLink final : public TcpLink {
public:
    using SecurityOf = std::function<std::optional<TlsSettings>()>;
    explicit TcpDeviceLink(SecurityOf security) : security_(std::move(security)) {}

    void Connect(const std::string& host, std::uint16_t port, int timeoutMs) override;
    bool Connected() const override { return active_->Connected(); }
    void Disconnect() override { active_->Disconnect(); }
    void CheckForGracefulDisconnect() override { active_->CheckForGracefulDisconnect(); }
    void Write(std::span<const std::uint8_t> bytes) override { active_->Write(bytes); }
    bool WaitForData(int timeoutMs) override { return active_->WaitForData(timeoutMs); }
    std::size_t Available() const override { return active_->Available(); }
    std::size_t Take(std::span<std::uint8_t> out) override { return active_->Take(out); }
    void Discard() override { active_->Discard(); }
    void StartRequest() override { active_->StartRequest(); }
    std::string SessionText() const override { return active_->SessionText(); }

private:
    SecurityOf security_;
    TcpSocketLink plain_;
    std::unique_ptr<TlsLink> tls_;
    TcpLink* active_ = &plain_;
};
