#pragma once

#include "execution/request_executor.h"
#include "execution/tcp_timeouts.h"
#include "modbus_tcp/modbus_tcp_client.h"

#include <memory>

// The "Modbus IP" transport: the program's Modbus TCP client, which the scans and transfers
// over TCP use too, and the request executor over it. Each run reads the two time-outs at that
// moment, as the setup dialog holds them.
class TcpRequestExecutor final : public RequestExecutor {
public:
    // Over a real socket unless a test hands in a link of its own.
    explicit TcpRequestExecutor(const TcpTimeouts& timeouts, std::unique_ptr<TcpLink> link = {});

    TModbusTcpClient& Client() { return client_; }
    ExecutorResult Execute(const Request& request) override;

private:
    const TcpTimeouts& timeouts_;
    TModbusTcpClient client_;
};
