#include "execution/tcp_request_executor.h"

#include "execution/modbus_ip.h"
#include "platform/tcp_socket_link.h"

TcpRequestExecutor::TcpRequestExecutor(const TcpTimeouts& timeouts, std::unique_ptr<TcpLink> link)
    : timeouts_(timeouts), client_(link ? std::move(link) : std::make_unique<TcpSocketLink>()) {}

ExecutorResult TcpRequestExecutor::Execute(const Request& request) {
    return TcpExecuteRequest(client_, request, timeouts_);
}
