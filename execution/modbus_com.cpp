#include "execution/modbus_com.h"

#include "execution/frame_text.h"
#include "execution/write_value.h"
#include "platform/ini_file.h"
#include "platform/serial_settings_ini.h"
#include "platform/tcp_serial_link.h"
#include "platform/translation.h"
#include "requests/function_codes.h"

#include <QStringList>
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
    // Why the port failed during the last request ("Cannot open ..."); empty when it did not.
    QString portError;
};

SerialExecutor& Executor() {
    static SerialExecutor executor;
    return executor;
}

// Calls the master's operation for `function`; false when nothing could be
// sent.
bool CallMaster(TModBus& master, int function, std::uint8_t slave, std::uint16_t address,
                std::uint16_t count, std::int64_t value) {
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
        master.WriteCoil(slave, address, CoilState(value));
        return true;
    case mbfcWrite1Register:
        master.Write1Register(slave, address, RegisterWord(value));
        return true;
    case mbfcWriteNCoil: {
        // Each element's byte as it is; the master switches a coil on only for a byte of 1.
        const std::vector<std::uint8_t> values(count, static_cast<std::uint8_t>(value & 0xFF));
        master.WriteNCoil(slave, address, count, values);
        return true;
    }
    case mbfcWriteNRegister: {
        const std::vector<std::uint16_t> values(count, RegisterWord(value));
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
    executor.portError.clear();
    TModBus* master = executor.master.get();
    const std::optional<std::int64_t> truncated = TruncatedWriteValue(value);
    if (!master || (IsWriteFunction(function) && !truncated))
        return Outcome::Failed;
    // The count on the wire and in the answer text: the low 16 bits of the
    // request's length.
    const auto count = static_cast<std::uint16_t>(length & 0xFFFF);
    try {
        if (!master->Connected())
            master->Open();
        executor.reachedMaster =
            CallMaster(*master, function, slave, address, count, truncated.value_or(0));
    } catch (const SerialLinkError& error) {
        executor.portError = QString::fromLocal8Bit(error.what());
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
    if (!executor.portError.isEmpty())
        return executor.portError;
    if (!executor.master || !executor.reachedMaster)
        return {};
    switch (executor.master->ErrorCode()) {
    case Tarnel_OK:
        return QString::fromLatin1(TranslateLater("Ok"));
    case Tarnel_ERR_NOANSWER:
        return QString::fromLatin1(TranslateLater("No answer"));
    case Tarnel_ERR_ANSWER:
        return QString::fromLatin1(TranslateLater("Answer error"));
    case Tarnel_ERR_EXCEPTION:
        return QString::fromLatin1(TranslateLater("Exception"));
    default:
        return {};
    }
}

bool SerialPortFailed() {
    return !Executor().portError.isEmpty();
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
