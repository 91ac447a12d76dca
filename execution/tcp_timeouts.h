#pragma once

#include "platform/tls_settings.h"

#include <algorithm>
#include <optional>

// The request and connection time-outs of every TCP exchange, in milliseconds, as the TCP
// setup dialog edits them, whether answers from any unit identifier are taken, and whether
// requests keep their connection open for the next one. A time-out outside the range is brought
// back into it.
class TcpTimeouts {
public:
    static constexpr int kMinMs = 500;
    static constexpr int kMaxMs = 60000;

    int RequestTimeout() const { return requestMs_; }
    void SetRequestTimeout(int ms) { requestMs_ = std::clamp(ms, kMinMs, kMaxMs); }
    int ConnectTimeout() const { return connectMs_; }
    void SetConnectTimeout(int ms) { connectMs_ = std::clamp(ms, kMinMs, kMaxMs); }
    // Some gateways answer every request with unit 0 or 255; off, such an answer is refused.
    bool AcceptAnyUnit() const { return acceptAnyUnit_; }
    void SetAcceptAnyUnit(bool on) { acceptAnyUnit_ = on; }
    // Consecutive requests to the same IP and port share one connection; off, each request has
    // a connection of its own. Some devices take only a few connections and count each one.
    bool KeepConnection() const { return keepConnection_; }
    void SetKeepConnection(bool on) { keepConnection_ = on; }
    // A kept connection unused this long is closed.
    static constexpr int kMinIdleMs = 1000;
    static constexpr int kMaxIdleMs = 3600000;
    static constexpr int kDefaultIdleMs = 10000;
    int IdleCloseMs() const { return idleCloseMs_; }
    void SetIdleCloseMs(int ms) { idleCloseMs_ = std::clamp(ms, kMinIdleMs, kMaxIdleMs); }
    // "Request all" runs each device's requests (an IP and port) side by side, so that a slow
    // or silent device holds back only its own; off, one request after another.
    bool PollSideBySide() const { return pollSideBySide_; }
    void SetPollSideBySide(bool on) { pollSideBySide_ = on; }

    // Connections over TLS, checked and shown as these settings say; none, plain TCP.
    const std::optional<TlsSettings>& Tls() const { return tls_; }
    void SetTls(std::optional<TlsSettings> tls) { tls_ = std::move(tls); }

private:
    int requestMs_ = 500;
    int connectMs_ = 2000;
    bool acceptAnyUnit_ = false;
    bool keepConnection_ = false;
    int idleCloseMs_ = kDefaultIdleMs;
    bool pollSideBySide_ = false;
    std::optional<TlsSettings> tls_;
};
