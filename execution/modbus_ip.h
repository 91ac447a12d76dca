#pragma once

#include "execution/request_executor.h"
#include "execution/tcp_timeouts.h"
#include "modbus_tcp/modbus_tcp_client.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// The execution of one request over Modbus TCP: a connection of its own for each request, and
// the outcome, its text and the answer text as a pure function of the exchange's Reply.

// The exchange a request makes over TCP. A multiple write puts the same value into every coil
// or register of the range; `value` is the truncated VALUE.
Exchange TcpExchangeOf(const ExecutorRequest& request, std::int64_t value);

// "Ok", what was wrong with an answer that does not fit the request ("Answer with function 4,
// asked 3", "Answer from unit 0, asked 3"; "Error" when nothing says it), "No answer",
// "Exception", "Connection", the link's message when the connection failed during the exchange,
// or the empty text when nothing was sent.
QString TcpOutcomeText(const Reply& reply);

// The outcome of a reply: no connection is NotReached, an exception or a mismatching answer
// Exception, anything else that failed Failed; the answer text of a successful read has one
// entry per item of the request.
ExecutorResult TcpResultOf(const ExecutorRequest& request, Reply reply);

// Runs `request` on `client` on a connection of its own, closed at the end, with the time-outs
// and the unit rule of `setup`. A device that ends the connection before it answers may want
// what the link cannot tell: the outcome text then says that it may expect TLS (the request went
// in the clear) or a client certificate (over TLS, the client showed none).
ExecutorResult TcpExecuteRequest(TModbusTcpClient& client, const ExecutorRequest& request,
                                 const TcpTimeouts& setup);

// The connection a run left open for the next run to the same device.
struct KeptTcpConnection {
    std::string host;
    std::uint16_t port = 0;
    // The client's ConnectionSerial when it was made: a scan or transfer that connected the
    // client since took it over.
    std::uint64_t serial = 0;
    std::chrono::steady_clock::time_point lastUse;
    // Made over TLS with these settings, or in the clear: a change of the setup never sends a
    // request on a connection made the other way.
    std::optional<TlsSettings> tls;
};

// Runs `request` as TcpExecuteRequest does, on the connection `kept` when it fits, and leaves
// the connection open in `kept` after an answer (a value or an exception). Anything else (no
// answer, a wrong answer, a failing link) closes it, so the next run starts on a fresh one. A
// kept connection that ends before the answer (the device closed it meanwhile) is made again
// and the request sent on the new one, when nothing of it went out or when it changes nothing
// in the device (IsRepeatableFunction): a write that may have reached the device is never sent
// twice.
ExecutorResult TcpExecuteOnKeptConnection(TModbusTcpClient& client, const ExecutorRequest& request,
                                          const TcpTimeouts& setup,
                                          std::optional<KeptTcpConnection>& kept);
