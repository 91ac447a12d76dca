#pragma once

#include "modbus/exchange.h"
#include "platform/outcome.h"
#include "requests/device_connection.h"
#include "requests/function_parameters.h"

#include <QString>
#include <optional>

// What a run hands to the executor of a transport: the fields of one request.
struct ExecutorRequest {
    int function = -1; // position of the function code, -1 when unknown
    QString ip;
    int port = 0;
    int slave = 0;
    int address = 0;
    int length = 0;
    // VALUE, exactly as given; none when the request holds none.
    std::optional<double> value = 0.0;
    // A typed or listed write: the format's name or "list", and the value or list as typed.
    QString writeAs;
    QString writeValue;
    // What the functions after the eight item functions carry, and the broadcast of a write.
    FunctionParameters parameters;
    // Over TCP: the request's own choice of TLS, or the setup's.
    DeviceConnection connection = {};
    // Why a number field of the request's file is no number at all (read as 0 above).
    QString unreadable = {};
};

// What one executor run gave: the exchange as it happened and what the transport makes of it.
struct ExecutorResult {
    Outcome outcome = Outcome::Failed;
    RunEnd end = RunEnd::OtherError;
    // The transport's outcome text, untranslated; the link's own message when it failed.
    QString outcomeText;
    // The values read, joined by "|"; empty for writes and failures.
    QString answer;
    Reply reply;
    // The run made its connection over TLS: the protocol and cipher ("TLSv1.3,
    // TLS_AES_256_GCM_SHA384"); empty otherwise.
    QString session;
};

// The outcome text of a reply to `request` that is not a failure: "Broadcast sent" for a
// broadcast, else "Ok".
QString SuccessOutcomeText(const ExecutorRequest& request);

// How a run ended, the same five kinds on every transport.
RunEnd RunEndOf(ReplyStatus status);

// "Exception", then the device's code and the protocol's name for it: "Exception 2: illegal
// data address".
QString ExceptionOutcomeText(std::uint8_t code);

// The exchange of a request that RequestRefusal let through: its slave, its function's code,
// its address and `count` items. A single write sends the truncated `value` as a register (a
// negative one as its two's complement) or a coil that is on when it is not 0; a multiple write
// sends `count` of them,
// each coil as `coilElement` (the transports differ there). A typed or listed write sends its
// own words, as many as they are; one refused sends nothing (the run refuses it before). A
// read/write of registers writes them (or the truncated `value` to one register) and reads
// `count`; a diagnostics echo sends the truncated `value` as its data word. A broadcast goes
// to slave 0 whatever the slave field holds.
Exchange RequestExchange(const ExecutorRequest& request, std::uint16_t count, std::int64_t value,
                         std::uint16_t coilElement);

// One transport's executor: runs one request and returns all it gave; nothing throws.
class RequestExecutor {
public:
    using Request = ExecutorRequest;

    virtual ~RequestExecutor() = default;
    virtual ExecutorResult Execute(const Request& request) = 0;
    // The device a run of `request` reaches, as the frame log names it: the request's IP and
    // port ("127.0.0.1:502") unless the transport reaches its devices otherwise.
    virtual QString DeviceText(const Request& request) const;
};
