#pragma once

#include <algorithm>

// The request and connection time-outs of every TCP exchange, in milliseconds, as the TCP
// setup dialog edits them, and whether answers from any unit identifier are taken. A time-out
// outside the range is brought back into it.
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

private:
    int requestMs_ = 500;
    int connectMs_ = 2000;
    bool acceptAnyUnit_ = false;
};
