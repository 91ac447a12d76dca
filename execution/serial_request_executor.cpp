#include "execution/serial_request_executor.h"

#include "execution/modbus_com.h"

// The serial line carries the slave's low 8 bits and the address's low 16 bits; the TCP
// address and port of the request play no part. A port that fails ends the run as a failing
// TCP connection does, with the port's own message.
Outcome SerialRequestExecutor::Execute(const Request& request, QString& answer) {
    const Outcome outcome = SerialExecuteRequest(
        request.function, static_cast<std::uint8_t>(request.slave),
        static_cast<std::uint16_t>(request.address), request.length, request.value, answer);
    if (SerialPortFailed())
        throw SerialLinkError(SerialOutcomeText().toLocal8Bit().toStdString());
    return outcome;
}

QString SerialRequestExecutor::OutcomeText() const {
    return SerialOutcomeText();
}

QString SerialRequestExecutor::SentFrameText(bool hex) const {
    return SerialSentFrameText(hex);
}

QString SerialRequestExecutor::ReceivedFrameText(bool hex) const {
    return SerialReceivedFrameText(hex);
}
