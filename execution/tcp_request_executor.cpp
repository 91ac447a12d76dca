#include "execution/tcp_request_executor.h"

#include "execution/modbus_ip.h"

Outcome TcpRequestExecutor::Execute(const Request& request, QString& answer) {
    return TcpExecuteRequest(request.function, request.port, request.slave, request.address,
                             request.length, timeouts_.RequestTimeout(), timeouts_.ConnectTimeout(),
                             request.value, request.ip, answer);
}

QString TcpRequestExecutor::OutcomeText() const {
    return TcpOutcomeText();
}

QString TcpRequestExecutor::SentFrameText(bool hex) const {
    return TcpSentFrameText(hex);
}

QString TcpRequestExecutor::ReceivedFrameText(bool hex) const {
    return TcpReceivedFrameText(hex);
}
