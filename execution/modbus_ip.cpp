#include "execution/modbus_ip.h"

#include "execution/frame_text.h"
#include "execution/write_value.h"
#include "platform/translation.h"
#include "requests/function_codes.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

// Entries of one execution: one coil more than a read asks for, one register more. A multiple
// register write sends all 126, more than Modbus' 123: deliberate, so a request's `LENGTH` up
// to 126 means what it says on the devices that take it.
constexpr int kCoilStorage = 251;
constexpr int kRegisterStorage = 126;

std::uint16_t EntryCount(const ExecutorRequest& request) {
    const int storage = IsCoilFunction(request.function) ? kCoilStorage : kRegisterStorage;
    return static_cast<std::uint16_t>(std::clamp(request.length, 0, storage));
}

QString AnswerText(const ExecutorRequest& request, const Reply& reply) {
    const bool bits = IsCoilFunction(request.function);
    QStringList entries;
    const std::size_t count = EntryCount(request);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t value = i < reply.values.size() ? reply.values[i] : 0;
        entries << (bits ? BitText(value != 0) : QString::number(value));
    }
    return entries.join(QLatin1Char('|'));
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
    // A read asks for the low 16 bits of LENGTH; the client keeps to the protocol's limit.
    const bool multipleWrite =
        request.function == mbfcWriteNCoil || request.function == mbfcWriteNRegister;
    const auto count = multipleWrite ? EntryCount(request)
                       : IsWriteFunction(request.function)
                           ? std::uint16_t{1}
                           : static_cast<std::uint16_t>(request.length);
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
        return Untranslated(TranslateLater("Exception"));
    case ReplyStatus::NotConnected:
        return Untranslated(TranslateLater("Connection"));
    case ReplyStatus::LinkFailed:
        return QString::fromLocal8Bit(reply.detail.c_str());
    case ReplyStatus::Refused:
        return {};
    }
    return {};
}

ExecutorResult TcpResultOf(const ExecutorRequest& request, Reply reply) {
    ExecutorResult result;
    result.outcome = TcpOutcome(reply.status);
    result.end = RunEndOf(reply.status);
    result.outcomeText = TcpOutcomeText(reply);
    if (reply.status == ReplyStatus::Ok && !IsWriteFunction(request.function))
        result.answer = AnswerText(request, reply);
    result.reply = std::move(reply);
    return result;
}

ExecutorResult TcpExecuteRequest(TModbusTcpClient& client, const ExecutorRequest& request,
                                 const TcpTimeouts& setup) {
    // Refused before anything is connected or sent; the run path says why.
    const std::optional<std::int64_t> value = TruncatedWriteValue(request.value);
    if (IsWriteFunction(request.function) && !value)
        return TcpResultOf(request, RefusedReply(ReplyStatus::Refused));
    client.Disconnect();
    client.SetHost(request.ip.toStdString());
    client.SetPort(static_cast<std::uint16_t>(request.port & 0xFFFF));
    client.SetTimeOut(static_cast<std::uint32_t>(setup.RequestTimeout()));
    client.SetConnectTimeout(setup.ConnectTimeout());
    client.SetAcceptAnyUnit(setup.AcceptAnyUnit());
    // The connection is made first, also for a function that sends nothing.
    try {
        client.Connect();
    } catch (const TcpLinkError& error) {
        client.Disconnect();
        return TcpResultOf(request, RefusedReply(ReplyStatus::NotConnected, error.what()));
    }
    Reply reply = client.Transact(TcpExchangeOf(request, value.value_or(0)));
    client.Disconnect();
    return TcpResultOf(request, std::move(reply));
}
