#include "execution/modbus_ip.h"

#include "execution/frame_text.h"
#include "execution/function_answer.h"
#include "execution/request_run.h"
#include "execution/write_value.h"
#include "platform/translation.h"
#include "requests/field_ranges.h"
#include "requests/function_codes.h"

#include <QStringList>
#include <optional>

namespace {

// Only what the device's answer carried: a shorter answer never shows made-up entries.
QString AnswerText(const ExecutorRequest& request, const Reply& reply) {
    const bool bits = IsCoilFunction(request.function);
    QStringList entries;
    for (const std::uint16_t value : reply.values)
        entries << (bits ? BitText(value != 0) : QString::number(value));
    return entries.join(QLatin1Char('|'));
}

// "Connection", and the system's reason when the link gave one.
QString ConnectionFailureText(const std::string& reason) {
    const QString connection = Untranslated(TranslateLater("Connection"));
    if (reason.empty())
        return connection;
    return connection + QStringLiteral(": ") + QString::fromLocal8Bit(reason.c_str());
}

Outcome TcpOutcome(ReplyStatus status) {
    switch (status) {
    case ReplyStatus::Ok:
        return Outcome::Success;
    case ReplyStatus::Exception:
    case ReplyStatus::WrongAnswer:
        return Outcome::Exception;
    case ReplyStatus::NotConnected:
        return Outcome::NotReached;
    default:
        return Outcome::Failed;
    }
}

} // namespace

Exchange TcpExchangeOf(const ExecutorRequest& request, std::int64_t value) {
    const bool singleWrite =
        request.function == mbfcWriteCoil || request.function == mbfcWrite1Register;
    const auto count = singleWrite ? std::uint16_t{1} : static_cast<std::uint16_t>(request.length);
    return RequestExchange(request, count, value, CoilState(value) ? 1 : 0);
}

QString TcpOutcomeText(const Reply& reply) {
    switch (reply.status) {
    case ReplyStatus::Ok:
        return Untranslated(TranslateLater("Ok"));
    case ReplyStatus::WrongAnswer:
        if (!reply.detail.empty())
            return QString::fromStdString(reply.detail);
        return Untranslated(TranslateLater("Error"));
    case ReplyStatus::NoAnswer:
        return Untranslated(TranslateLater("No answer"));
    case ReplyStatus::Exception:
        return ExceptionOutcomeText(reply.exceptionCode);
    case ReplyStatus::NotConnected:
        return ConnectionFailureText(reply.detail);
    case ReplyStatus::LinkFailed:
        return QString::fromLocal8Bit(reply.detail.c_str());
    case ReplyStatus::Refused:
        return QString::fromStdString(reply.detail);
    }
    return {};
}

ExecutorResult TcpResultOf(const ExecutorRequest& request, Reply reply) {
    ExecutorResult result;
    result.outcome = TcpOutcome(reply.status);
    result.end = RunEndOf(reply.status);
    result.outcomeText = TcpOutcomeText(reply);
    if (reply.status == ReplyStatus::Ok) {
        result.outcomeText = SuccessTextOf(request, reply);
        if (!IsItemFunction(request.function))
            result.answer = FunctionAnswerText(request, reply);
        else if (!IsWriteFunction(request.function))
            result.answer = AnswerText(request, reply);
    }
    result.reply = std::move(reply);
    return result;
}

namespace {

// Nothing is connected or sent for a request outside its ranges.
std::optional<QString> TcpRefusal(const ExecutorRequest& request) {
    std::optional<QString> refusal = RequestRefusal(request);
    if (!refusal)
        refusal = OutOfRange(Translate("Port"), request.port, kPortRange);
    if (!refusal)
        refusal = DeviceConnectionError(request.connection);
    return refusal;
}

void SetUp(TModbusTcpClient& client, const ExecutorRequest& request, const TcpTimeouts& setup) {
    client.SetHost(request.ip.toStdString());
    client.SetPort(static_cast<std::uint16_t>(request.port));
    client.SetTimeOut(static_cast<std::uint32_t>(setup.RequestTimeout()));
    client.SetConnectTimeout(setup.ConnectTimeout());
    client.SetAcceptAnyUnit(setup.AcceptAnyUnit());
}

// Connects `client` to its host and port; the reply of a connection that cannot be made.
std::optional<Reply> Connected(TModbusTcpClient& client) {
    try {
        client.Connect();
    } catch (const TcpLinkError& error) {
        client.Disconnect();
        return RefusedReply(ReplyStatus::NotConnected, error.what());
    }
    return std::nullopt;
}

QString SessionOf(const TModbusTcpClient& client) {
    return QString::fromStdString(client.SessionText());
}

Exchange ExchangeOf(const ExecutorRequest& request) {
    return TcpExchangeOf(request, TruncatedWriteValue(request.value.value_or(0)).value_or(0));
}

// The device answered: the connection is in step for the next request.
bool KeepsConnection(ReplyStatus status) {
    return status == ReplyStatus::Ok || status == ReplyStatus::Exception;
}

// The connection failed or the device closed it before any answer came.
bool EndedBeforeAnswer(const Reply& reply) {
    return reply.status == ReplyStatus::LinkFailed ||
           (reply.status == ReplyStatus::NoAnswer && reply.closedByDevice);
}

// A kept connection that ended before the answer: the request goes again on a new one when
// nothing of it went out, or when it changes nothing in the device. A device may close between
// its answer and the next request, faster than any check before the send can see; a write that
// may have reached it is never sent twice.
bool SendsAgain(const ExecutorRequest& request, const Reply& reply) {
    if (reply.status == ReplyStatus::LinkFailed && reply.sent.empty())
        return true;
    const auto function = static_cast<std::uint8_t>(ModbusFunctionCode(request.function));
    return IsRepeatableFunction(function) && EndedBeforeAnswer(reply);
}

// What a device that ended a connection made for this run before answering may want, which no
// link can tell: TLS, when the request went in the clear; a client certificate, when the client
// showed none. The outcome text stands as it was otherwise.
QString WithConnectionHint(const QString& text, const Reply& reply,
                           const std::optional<TlsSettings>& tls) {
    if (!EndedBeforeAnswer(reply))
        return text;
    if (!tls && !reply.sent.empty())
        return Translate("%1; the device may expect TLS").arg(TranslateStored(text));
    if (tls && tls->certFile.empty())
        return Translate("%1; the device may require a client certificate")
            .arg(TranslateStored(text));
    return text;
}

// `kept` is still open on `client` to `host`:`port`, made as `setup` asks for now, and was used
// less than its idle time before `now`.
bool KeptConnectionFits(const TModbusTcpClient& client,
                        const std::optional<KeptTcpConnection>& kept, const std::string& host,
                        std::uint16_t port, const TcpTimeouts& setup,
                        std::chrono::steady_clock::time_point now) {
    return kept && client.Connected() && client.ConnectionSerial() == kept->serial &&
           kept->host == host && kept->port == port && kept->tls == setup.Tls() &&
           now - kept->lastUse < std::chrono::milliseconds(setup.IdleCloseMs());
}

} // namespace

ExecutorResult TcpExecuteRequest(TModbusTcpClient& client, const ExecutorRequest& request,
                                 const TcpTimeouts& setup) {
    // Refused before anything is connected or sent, also when called past the run path.
    if (const std::optional<QString> refusal = TcpRefusal(request))
        return TcpResultOf(request, RefusedReply(ReplyStatus::Refused, refusal->toStdString()));
    client.Disconnect();
    SetUp(client, request, setup);
    if (std::optional<Reply> failed = Connected(client))
        return TcpResultOf(request, std::move(*failed));
    const QString session = SessionOf(client);
    Reply reply = client.Transact(ExchangeOf(request));
    client.Disconnect();
    ExecutorResult result = TcpResultOf(request, std::move(reply));
    result.outcomeText = WithConnectionHint(result.outcomeText, result.reply, setup.Tls());
    result.session = session;
    return result;
}

ExecutorResult TcpExecuteOnKeptConnection(TModbusTcpClient& client, const ExecutorRequest& request,
                                          const TcpTimeouts& setup,
                                          std::optional<KeptTcpConnection>& kept) {
    if (const std::optional<QString> refusal = TcpRefusal(request))
        return TcpResultOf(request, RefusedReply(ReplyStatus::Refused, refusal->toStdString()));
    const std::string host = request.ip.toStdString();
    const auto port = static_cast<std::uint16_t>(request.port);
    const bool reused =
        KeptConnectionFits(client, kept, host, port, setup, std::chrono::steady_clock::now());
    kept.reset();
    SetUp(client, request, setup);
    QString session;
    if (!reused) {
        client.Disconnect();
        if (std::optional<Reply> failed = Connected(client))
            return TcpResultOf(request, std::move(*failed));
        session = SessionOf(client);
    }
    Reply reply = client.Transact(ExchangeOf(request));
    // A device may close a connection that waited: it is made again and the request sent on the
    // new one.
    if (reused && SendsAgain(request, reply)) {
        client.Disconnect();
        if (std::optional<Reply> failed = Connected(client))
            return TcpResultOf(request, std::move(*failed));
        session = SessionOf(client);
        reply = client.Transact(ExchangeOf(request));
    }
    if (KeepsConnection(reply.status))
        kept = KeptTcpConnection{host, port, client.ConnectionSerial(),
                                 std::chrono::steady_clock::now(), setup.Tls()};
    else
        client.Disconnect();
    ExecutorResult result = TcpResultOf(request, std::move(reply));
    // On a kept connection the device answered already: it took the connection as it was made.
    if (!reused)
        result.outcomeText = WithConnectionHint(result.outcomeText, result.reply, setup.Tls());
    result.session = session;
    return result;
}
