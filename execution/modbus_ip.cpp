#include "execution/modbus_ip.h"

#include "execution/frame_text.h"
#include "execution/write_value.h"
#include "modbus_tcp/modbus_frame.h"
#include "platform/tcp_socket_link.h"
#include "platform/translation.h"
#include "requests/function_codes.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

std::unique_ptr<TModbusTcpClient> tcpClient;

// ModbusErrCode values that only the executor writes.
constexpr int kNoExchange = -1;
constexpr int kConnectionFailed = 4;

// Working storage of one execution: one coil more than a read asks for, one register more. A
// multiple register write sends all 126, more than Modbus' 123: deliberate, so a request's
// `LENGTH` up to 126 means what it says on the devices that take it.
constexpr int kCoilStorage = 251;
constexpr int kRegisterStorage = 126;

class DisconnectOnExit {
public:
    explicit DisconnectOnExit(TModbusTcpClient& client) : client_(client) {}
    ~DisconnectOnExit() { client_.Disconnect(); }
    DisconnectOnExit(const DisconnectOnExit&) = delete;
    DisconnectOnExit& operator=(const DisconnectOnExit&) = delete;

private:
    TModbusTcpClient& client_;
};

std::size_t EntryCount(int length, int storage) {
    return static_cast<std::size_t>(std::clamp(length, 0, storage));
}

QString JoinBits(std::span<const bool> bits) {
    QStringList entries;
    for (bool bit : bits)
        entries << BitText(bit);
    return entries.join(QLatin1Char('|'));
}

QString JoinRegisters(std::span<const std::uint16_t> registers) {
    QStringList entries;
    for (std::uint16_t value : registers)
        entries << QString::number(value);
    return entries.join(QLatin1Char('|'));
}

bool ReadBits(TModbusTcpClient& client, int function, std::uint16_t regNo, int length,
              QString& answerText) {
    std::array<bool, kCoilStorage> coils{};
    const auto blocks = static_cast<std::uint16_t>(length);
    const bool ok = function == mbfcReadCoilStatus ? client.ReadCoils(regNo, blocks, coils)
                                                   : client.ReadInputBits(regNo, blocks, coils);
    if (ok)
        answerText = JoinBits(std::span(coils).first(EntryCount(length, kCoilStorage)));
    return ok;
}

bool ReadRegisters(TModbusTcpClient& client, int function, std::uint16_t regNo, int length,
                   QString& answerText) {
    std::array<std::uint16_t, kRegisterStorage> registers{};
    const auto blocks = static_cast<std::uint16_t>(length);
    const bool ok = function == mbfcReadNHoldingRegister
                        ? client.ReadHoldingRegisters(regNo, blocks, registers)
                        : client.ReadInputRegisters(regNo, blocks, registers);
    if (ok)
        answerText =
            JoinRegisters(std::span(registers).first(EntryCount(length, kRegisterStorage)));
    return ok;
}

// A multiple write puts the same value into every coil or register of the range.
bool WriteCoils(TModbusTcpClient& client, std::uint16_t regNo, int length, std::int64_t value) {
    std::array<bool, kCoilStorage> coils{};
    const std::size_t count = EntryCount(length, kCoilStorage);
    std::fill_n(coils.begin(), count, CoilState(value));
    return client.WriteCoils(regNo, static_cast<std::uint16_t>(count),
                             std::span(coils).first(count));
}

bool WriteRegisters(TModbusTcpClient& client, std::uint16_t regNo, int length, std::int64_t value) {
    std::array<std::uint16_t, kRegisterStorage> registers{};
    const std::size_t count = EntryCount(length, kRegisterStorage);
    std::fill_n(registers.begin(), count, RegisterWord(value));
    return client.WriteRegisters(regNo, static_cast<std::uint16_t>(count),
                                 std::span(registers).first(count));
}

bool RunFunction(TModbusTcpClient& client, int function, std::uint16_t regNo, int length,
                 std::int64_t value, QString& answerText) {
    switch (function) {
    case mbfcReadCoilStatus:
    case mbfcReadInputStatus:
        return ReadBits(client, function, regNo, length, answerText);
    case mbfcReadNHoldingRegister:
    case mbfcReadNInputRegister:
        return ReadRegisters(client, function, regNo, length, answerText);
    case mbfcWriteCoil:
        return client.WriteCoil(regNo, CoilState(value));
    case mbfcWrite1Register:
        return client.WriteRegister(regNo, RegisterWord(value));
    case mbfcWriteNCoil:
        return WriteCoils(client, regNo, length, value);
    case mbfcWriteNRegister:
        return WriteRegisters(client, regNo, length, value);
    default:
        return false;
    }
}

void PrepareClient(TModbusTcpClient& client, int port, int slave, int requestTimeout,
                   int connectTimeout, const QString& ip) {
    if (client.Connected())
        client.Disconnect();
    client.SetUnitID(static_cast<std::uint8_t>(slave & 0xFF));
    client.SetHost(ip.toStdString());
    client.SetPort(static_cast<std::uint16_t>(port & 0xFFFF));
    client.SetTimeOut(static_cast<std::uint32_t>(std::max(requestTimeout, 0)));
    client.SetConnectTimeout(connectTimeout);
    client.SetModbusErrCode(kNoExchange);
}

} // namespace

void CreateTcpClient() {
    tcpClient = std::make_unique<TModbusTcpClient>(std::make_unique<TcpSocketLink>());
}

void FreeTcpClient() {
    tcpClient.reset();
}

TModbusTcpClient& TcpClient() {
    if (!tcpClient)
        throw std::logic_error("The TCP client has not been created");
    return *tcpClient;
}

Outcome TcpExecuteRequest(int function, int port, int slave, int address, int length,
                          int requestTimeout, int connectTimeout, float value, const QString& ip,
                          QString& answerText) {
    answerText.clear();
    // Refused before anything is connected or sent.
    const std::optional<std::int64_t> truncated = TruncatedWriteValue(value);
    if (IsWriteFunction(function) && !truncated)
        throw std::range_error(kValueOutOfRangeText);
    TModbusTcpClient& client = TcpClient();
    PrepareClient(client, port, slave, requestTimeout, connectTimeout, ip);
    try {
        client.Connect();
    } catch (const TcpLinkError&) {
        client.SetModbusErrCode(kConnectionFailed);
    }
    if (!client.Connected())
        return Outcome::NotReached;
    DisconnectOnExit disconnect(client);
    // The client counts registers from 1 and subtracts the 1 again on the wire.
    const auto regNo = static_cast<std::uint16_t>(static_cast<unsigned>(address) + 1u);
    if (RunFunction(client, function, regNo, length, truncated.value_or(0), answerText))
        return Outcome::Success;
    const int code = client.ModbusErrCode();
    const bool refused = code == kModbusExceptionAnswer || code == kModbusAnswerMismatch;
    return refused ? Outcome::Exception : Outcome::Failed;
}

QString TcpOutcomeText() {
    if (!tcpClient)
        return {};
    switch (tcpClient->ModbusErrCode()) {
    case kModbusAnswerOk:
        return QString::fromLatin1(TranslateLater("Ok"));
    case kModbusAnswerMismatch:
        return QString::fromLatin1(TranslateLater("Error"));
    case kModbusNoAnswer:
        return QString::fromLatin1(TranslateLater("No answer"));
    case kModbusExceptionAnswer:
        return QString::fromLatin1(TranslateLater("Exception"));
    case kConnectionFailed:
        return QString::fromLatin1(TranslateLater("Connection"));
    default:
        return {};
    }
}

QString TcpSentFrameText(bool hex) {
    return tcpClient ? FrameText(FrameBytes(tcpClient->SendBuffer()), hex) : QString();
}

QString TcpReceivedFrameText(bool hex) {
    return tcpClient ? FrameText(FrameBytes(tcpClient->ReceiveBuffer()), hex) : QString();
}
