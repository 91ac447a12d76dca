#include "platform/tcp_device_link.h"

void TcpDeviceLink::Connect(const std::string& host, std::uint16_t port, int timeoutMs) {
    active_->Disconnect();
    const std::optional<TlsSettings> tls = security_();
    if (!tls) {
        active_ = &plain_;
    } else {
        if (!tls_ || tls_->Settings() != *tls)
            tls_ = std::make_unique<TlsLink>(*tls);
        active_ = tls_.get();
    }
    active_->Connect(host, port, timeoutMs);
}
