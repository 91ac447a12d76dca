#pragma once

#include "modbus_tcp/modbus_tcp_client.h"
#include "platform/outcome.h"

#include <QString>

// The program's one Modbus TCP client, shared by the request executor, the bus scan and the
// register transfer, and the execution of one request over it.

void CreateTcpClient();
void FreeTcpClient();
// The client; throws std::logic_error before CreateTcpClient.
TModbusTcpClient& TcpClient();

// Runs one request on a connection of its own and returns its outcome: NotReached when no
// connection could be made, Exception also for a mismatching answer. `function` is
// the position of the function (0 to 7, -1 for an unknown one). A failing connection during
// the exchange throws TcpLinkError after the connection has been closed; a write whose value
// has no integer (write_value.h) throws std::range_error before anything is connected.
Outcome TcpExecuteRequest(int function, int port, int slave, int address, int length,
                          int requestTimeout, int connectTimeout, float value, const QString& ip,
                          QString& answerText);

// Text of the client's last outcome: "Ok", "Error", "No answer", "Exception", "Connection",
// or the empty text.
QString TcpOutcomeText();

// Frame texts of the last request sent and the last answer received.
QString TcpSentFrameText(bool hex);
QString TcpReceivedFrameText(bool hex);
