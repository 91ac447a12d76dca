#pragma once

#include "execution/modbus_ip.h"
#include "execution/request_executor.h"
#include "execution/tcp_timeouts.h"
#include "modbus_tcp/modbus_tcp_client.h"

#include <memory>
#include <optional>

class QTimer;

// The "Modbus IP" transport: the program's Modbus TCP client, which the scans and transfers
// over TCP use too, and the request executor over it. Each run reads the time-outs and the
// connection setting at that moment, as the setup dialog holds them, and connects over TLS as
// the request says, or else as the setup does.
class TcpRequestExecutor final : public RequestExecutor {
public:
    // A kept connection is closed once it waited the idle time, by a timer of the thread's event
    // loop, or else when the next run finds it idle that long (a lane's thread has no loop).
    enum class IdleClose { ByTimer, AtNextRun };

    // Over a real socket, with TLS when the setup asks for it, unless a test hands in a link of
    // its own.
    explicit TcpRequestExecutor(const TcpTimeouts& timeouts, std::unique_ptr<TcpLink> link = {},
                                IdleClose idleClose = IdleClose::ByTimer);
    ~TcpRequestExecutor() override;

    TModbusTcpClient& Client() { return client_; }
    ExecutorResult Execute(const Request& request) override;
    // Whether a run left its connection open for the next one.
    bool HoldsConnection() const { return kept_.has_value(); }
    // Closes the connection a run left open, unless a scan or transfer took the client over.
    void CloseKeptConnection();

private:
    // With an event loop, a kept connection is closed once it waited the idle time, also when
    // no further request comes.
    void ArmIdleClose();

    const TcpTimeouts& timeouts_;
    // While a run connects: the TLS of its request; otherwise (a scan, a transfer) the setup's.
    std::optional<std::optional<TlsSettings>> runTls_;
    TModbusTcpClient client_;
    IdleClose idleClose_;
    std::optional<KeptTcpConnection> kept_;
    bool running_ = false;
    std::unique_ptr<QTimer> idleTimer_;
};
