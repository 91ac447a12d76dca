#include "execution/modbus_com.h"

#include "execution/frame_text.h"
#include "platform/ini_file.h"
#include "platform/serial_settings_ini.h"
#include "platform/tcp_serial_link.h"
#include "requests/function_codes.h"

#include <QStringList>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Read time-outs for every exchange of the program, in ms.
constexpr TTimeouts kSerialTimeouts{500, 100, 1000};
constexpr const char* kSettingsFile = "Corvanel.ini";
constexpr const char* kMasterName = "Tarnel";

struct SerialExecutor {
    std::unique_ptr<TModBus> master;
    std::string settingsPath;
    // False after a request that never reached the master: its ErrorCode is then
    // stale.
    bool reachedMaster = false;
    // Why the TCP connection of a "tcp://" port failed or dropped in the last request.
    std::optional<QString> connectionError;
};

SerialExecutor& Executor() {
    static SerialExecutor executor;
    return executor;
}

// The low 16 bits of the value truncated toward zero (2.7 gives 2, -1 gives
// 0xFFFF); none for a value that is no number. fmod is exact, so even values
// beyond any integer type are taken modulo 65536 correctly.
std::optional<std::uint16_t> LowBitsOfTruncated(float value) {
    if (!std::isfinite(value))
        return std::nullopt;
    double low = std::fmod(std::trunc(static_cast<double>(value)), 65536.0);
    if (low < 0)
        low += 65536.0;
    return static_cast<std::uint16_t>(low);
}

bool IsWriteFunction(int function) {
    return function >= mbfcWriteCoil && function <= mbfcWriteNRegister;
}

// Calls the master's operation for `function`; false when nothing could be
// sent.
bool CallMaster(TModBus& master, int function, std::uint8_t slave, std::uint16_t address,
                std::uint16_t count, std::uint16_t value) {
    switch (function) {
    case mbfcReadCoilStatus:
        master.ReadCoilInputStatus(slave, address, count, CoilStatus);
        return true;
    case mbfcReadInputStatus:
        master.ReadCoilInputStatus(slave, address, count, InputStatus);
        return true;
    case mbfcReadNHoldingRegister:
        master.ReadNRegister(slave, address, count, HoldingRegister);
        return true;
    case mbfcReadNInputRegister:
        master.ReadNRegister(slave, address, count, InputRegister);
        return true;
    case mbfcWriteCoil:
        master.WriteCoil(slave, address, (value & 0xFF) != 0);
        return true;
    case mbfcWrite1Register:
        master.Write1Register(slave, address, value);
        return true;
    case mbfcWriteNCoil: {
        const std::vector<std::uint8_t> values(count, static_cast<std::uint8_t>(value & 0xFF));
        master.WriteNCoil(slave, address, count, values);
        return true;
    }
    case mbfcWriteNRegister: {
        const std::vector<std::uint16_t> values(count, value);
        master.WriteNRegister(slave, address, count, values);
        return true;
    }
    default:
        return false;
    }
}

// The values of a successful read, `count` entries joined by "|"; empty for a
// write.
QString AnswerText(const TModBus& master, int function, std::uint16_t count) {
    QStringList entries;
    if (function == mbfcReadCoilStatus || function == mbfcReadInputStatus) {
        for (std::size_t i = 0; i < count; ++i)
            entries << BitText(master.BitsArray()[i] != 0);
    } else if (function == mbfcReadNHoldingRegister || function == mbfcReadNInputRegister) {
        for (std::size_t i = 0; i < count; ++i)
            entries << QString::number(master.WordsArray()[i]);
    }
    return entries.join(QLatin1Char('|'));
}

Outcome OutcomeOf(TTarnelErrCode error) {
    switch (error) {
    case Tarnel_OK:
        return Outcome::Success;
    case Tarnel_ERR_NOANSWER:
        return Outcome::NotReached;
    case Tarnel_ERR_EXCEPTION:
        return Outcome::Exception;
    default:
        return Outcome::Failed;
    }
}

} // namespace

void CreateSerialMaster() {
    CreateSerialMaster(std::make_unique<SerialOrTcpLink>(), kSettingsFile);
}

void CreateSerialMaster(std::unique_ptr<SerialLink> link, const std::string& settingsPath) {
    SerialExecutor& executor = Executor();
    executor.master = std::make_unique<TModBus>(std::move(link));
    executor.master->SetName(kMasterName);
    executor.settingsPath = settingsPath;
    executor.reachedMaster = false;
    if (!settingsPath.empty()) {
        IniFile file(settingsPath);
        SerialSettings settings = executor.master->Settings();
        LoadSerialSettings(file, executor.master->Name(), settings);
        executor.master->SetSettings(settings);
    }
    executor.master->SetTimeouts(kSerialTimeouts);
}

void FreeSerialMaster() {
    SerialExecutor& executor = Executor();
    // Taken out first, so the master is freed even when the settings cannot be
    // stored.
    const std::unique_ptr<TModBus> master = std::move(executor.master);
    if (!master || executor.settingsPath.empty())
        return;
    IniFile file(executor.settingsPath);
    StoreSerialSettings(file, master->Name(), master->Settings());
}

TModBus* SerialMaster() {
    return Executor().master.get();
}

Outcome SerialExecuteRequest(int function, std::uint8_t slave, std::uint16_t address,
                             std::int32_t length, float value, QString& answer) {
    answer.clear();
    SerialExecutor& executor = Executor();
    executor.reachedMaster = false;
    executor.connectionError.reset();
    TModBus* master = executor.master.get();
    const std::optional<std::uint16_t> word = LowBitsOfTruncated(value);
    if (!master || (IsWriteFunction(function) && !word))
        return Outcome::Failed;
    // The count on the wire and in the answer text: the low 16 bits of the
    // request's length.
    const auto count = static_cast<std::uint16_t>(length & 0xFFFF);
    try {
        if (!master->Connected())
            master->Open();
        executor.reachedMaster =
            CallMaster(*master, function, slave, address, count, word.value_or(0));
    } catch (const SerialLinkError& error) {
        // A serial port that fails gives no text; a connection to a gateway says why.
        if (ParseTcpPortName(master->Settings().Port))
            executor.connectionError = QString::fromLocal8Bit(error.what());
        return Outcome::Failed;
    }
    if (!executor.reachedMaster)
        return Outcome::Failed;
    if (master->ErrorCode() == Tarnel_OK)
        answer = AnswerText(*master, function, count);
    return OutcomeOf(master->ErrorCode());
}

QString SerialOutcomeText() {
    const SerialExecutor& executor = Executor();
    if (executor.connectionError)
        return *executor.connectionError;
    if (!executor.master || !executor.reachedMaster)
        return {};
    switch (executor.master->ErrorCode()) {
    case Tarnel_OK:
        return QStringLiteral("Ok");
    case Tarnel_ERR_NOANSWER:
        return QStringLiteral("No answer");
    case Tarnel_ERR_ANSWER:
        return QStringLiteral("Answer error");
    case Tarnel_ERR_EXCEPTION:
        return QStringLiteral("Exception");
    default:
        return {};
    }
}

QString SerialSentFrameText(bool hex) {
    const TModBus* master = SerialMaster();
    if (!master)
        return {};
    return FrameText(std::span(master->RequestBuf()).first(master->RequestSz()), hex);
}

QString SerialReceivedFrameText(bool hex) {
    const TModBus* master = SerialMaster();
    if (!master)
        return {};
    return FrameText(std::span(master->AnswerBuf()).first(master->AnswerSz()), hex);
}
