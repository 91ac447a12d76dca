// corvanel-cli exec: one request through the executor of a transport, as the request cycle
// runs it. The options common to every transport are parsed once; each transport names its
// own option and the options only it reads, and runs the request.

#include "cli/commands.h"
#include "execution/modbus_com.h"
#include "execution/modbus_ip.h"
#include "execution/request_cycle.h"
#include "execution/serial_request_executor.h"
#include "execution/tcp_request_executor.h"
#include "execution/tcp_timeouts.h"
#include "platform/qt_serial_link.h"
#include "requests/function_codes.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>

namespace {

class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Options = std::map<std::string, std::string, std::less<>>;

using ExecRequest = RequestExecutor::Request;

struct ExecReport {
    int outcome = -1;
    QString message;
    QString answerText;
    qint64 elapsedMs = 0;
    QString sentFrame;
    QString receivedFrame;
};

constexpr int kOutcomeSuccess = 1;
constexpr int kOutcomeDeviceRefused = 4;

// A transport fills in its own fields of the request (the TCP address, say), opens what it
// needs and runs the request through its executor with RunThroughExecutor.
ExecReport RunTcp(const std::string& target, ExecRequest request, const Options& options, bool hex);
ExecReport RunSerial(const std::string& device, ExecRequest request, const Options& options,
                     bool hex);

struct Transport {
    std::string_view option;
    std::set<std::string_view> ownOptions;
    ExecReport (*run)(const std::string& target, ExecRequest request, const Options&, bool hex);
};

const Transport kTransports[] = {
    {"--tcp", {"--request-timeout", "--connect-timeout"}, RunTcp},
    {"--serial", {"--baud", "--data-bits", "--stop-bits", "--parity", "--flow"}, RunSerial},
};

const std::set<std::string_view> kCommonOptions = {"--slave", "--function", "--address", "--length",
                                                   "--value"};
constexpr std::string_view kDecimalFlag = "--decimal";

bool KnownOption(std::string_view name) {
    if (kCommonOptions.contains(name))
        return true;
    for (const Transport& transport : kTransports) {
        if (transport.option == name || transport.ownOptions.contains(name))
            return true;
    }
    return false;
}

Options ParseOptions(const CommandArgs& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == kDecimalFlag) {
            options[name] = "";
            continue;
        }
        if (!KnownOption(name))
            throw ArgumentError("unknown option '" + name + "'");
        if (i + 1 == args.size())
            throw ArgumentError(name + " needs a value");
        if (!options.emplace(name, args[++i]).second)
            throw ArgumentError(name + " given twice");
    }
    return options;
}

const std::string& Required(const Options& options, const std::string& name) {
    const auto found = options.find(name);
    if (found == options.end())
        throw ArgumentError(name + " is missing");
    return found->second;
}

int ParseInt(const std::string& name, const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw ArgumentError(name + " needs an integer, not '" + text + "'");
    return value;
}

int IntOption(const Options& options, const std::string& name, int fallback) {
    const auto found = options.find(name);
    return found == options.end() ? fallback : ParseInt(name, found->second);
}

float ParseValue(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        throw ArgumentError("--value needs a number, not '" + text + "'");
    return value;
}

// The request's FUNCTION text (ReadNHoldingRegister), the editor's item
// (ReadNHoldingRegister=3) or the Modbus code (3).
int ParseFunction(const std::string& text) {
    const QString function = QString::fromStdString(text);
    if (const int position = RequestFunctionPosition(function); position >= 0)
        return position;
    bool isNumber = false;
    const int code = function.toInt(&isNumber);
    for (int position = 0; position < kFunctionCount; ++position) {
        if (FunctionEditorItem(position).compare(function, Qt::CaseInsensitive) == 0 ||
            (isNumber && ModbusFunctionCode(position) == code))
            return position;
    }
    throw ArgumentError("unknown function '" + text + "'");
}

ExecRequest ParseRequest(const Options& options) {
    ExecRequest request;
    request.length = 1;
    request.function = ParseFunction(Required(options, "--function"));
    request.slave = ParseInt("--slave", Required(options, "--slave"));
    request.address = ParseInt("--address", Required(options, "--address"));
    request.length = IntOption(options, "--length", 1);
    const auto value = options.find("--value");
    request.value = value == options.end() ? 0.0f : ParseValue(value->second);
    return request;
}

const Transport& ChooseTransport(const Options& options) {
    const Transport* chosen = nullptr;
    for (const Transport& transport : kTransports) {
        if (!options.contains(transport.option))
            continue;
        if (chosen)
            throw ArgumentError("give one transport only");
        chosen = &transport;
    }
    if (!chosen)
        throw ArgumentError("a transport is missing (--tcp HOST[:PORT] or --serial DEVICE)");
    for (const Transport& other : kTransports) {
        for (std::string_view name : other.ownOptions) {
            if (&other != chosen && options.contains(name) && !chosen->ownOptions.contains(name))
                throw ArgumentError(std::string(name) + " needs " + std::string(other.option));
        }
    }
    return *chosen;
}

void SplitHostPort(const std::string& target, ExecRequest& request) {
    constexpr int kModbusPort = 502;
    const auto colon = target.rfind(':');
    request.ip = QString::fromStdString(target.substr(0, colon));
    request.port =
        colon == std::string::npos ? kModbusPort : ParseInt("--tcp port", target.substr(colon + 1));
    if (request.ip.isEmpty() || request.port < 1 || request.port > 65535)
        throw ArgumentError("--tcp needs HOST[:PORT], not '" + target + "'");
}

// Runs the request as the request cycle does: timed around the executor, a failing
// connection counted as outcome -1 with its message, frames only when the device answered.
ExecReport RunThroughExecutor(RequestExecutor& executor, const ExecRequest& request, bool hex) {
    using Clock = std::chrono::steady_clock;
    ExecReport report;
    const Clock::time_point start = Clock::now();
    try {
        report.outcome = executor.Execute(request, report.answerText);
        report.message = executor.OutcomeText();
    } catch (const std::exception& error) {
        report.outcome = -1;
        report.message = QString::fromLocal8Bit(error.what());
        report.answerText.clear();
    }
    report.elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (report.outcome == kOutcomeSuccess || report.outcome == kOutcomeDeviceRefused) {
        report.sentFrame = executor.SentFrameText(hex);
        report.receivedFrame = executor.ReceivedFrameText(hex);
    }
    return report;
}

ExecReport RunTcp(const std::string& target, ExecRequest request, const Options& options,
                  bool hex) {
    constexpr int kDefaultTimeoutMs = 1000;
    SplitHostPort(target, request);
    // Brought into the range of the setup dialog, as the request cycle gets them.
    TcpTimeouts timeouts;
    timeouts.SetRequestTimeout(IntOption(options, "--request-timeout", kDefaultTimeoutMs));
    timeouts.SetConnectTimeout(IntOption(options, "--connect-timeout", kDefaultTimeoutMs));
    CreateTcpClient();
    TcpRequestExecutor executor(timeouts);
    const ExecReport report = RunThroughExecutor(executor, request, hex);
    FreeTcpClient();
    return report;
}

// One of `texts` (letter case ignored) for the option `name`, or `fallback` when it is absent.
int ChoiceOption(const Options& options, const std::string& name,
                 std::span<const std::string_view> texts, int fallback) {
    const auto found = options.find(name);
    if (found == options.end())
        return fallback;
    if (const std::optional<int> index = MatchText(texts, found->second))
        return *index;
    throw ArgumentError(name + " cannot be '" + found->second + "'");
}

// A standard rate takes its own setting; any other positive rate is a custom one.
void SetBaudRate(SerialSettings& settings, int baud) {
    if (baud <= 0)
        throw ArgumentError("--baud needs a positive rate");
    const std::optional<int> standard = MatchText(BaudRateTexts(), std::to_string(baud));
    settings.BaudRate = static_cast<TBaudRate>(standard.value_or(brCustom));
    settings.CustomBaudRate = baud;
}

// The line as the options give it; defaults 9600 8N1 without flow control.
SerialSettings ParseSerialSettings(const std::string& device, const Options& options) {
    constexpr std::string_view kFlowTexts[] = {"Hardware", "Software", "None"};
    SerialSettings settings;
    settings.Port = device;
    SetBaudRate(settings, IntOption(options, "--baud", 9600));
    settings.DataBits = static_cast<TDataBits>(
        ChoiceOption(options, "--data-bits", DataBitsTexts(), settings.DataBits));
    settings.StopBits = static_cast<TStopBits>(
        ChoiceOption(options, "--stop-bits", StopBitsTexts(), settings.StopBits));
    settings.Parity =
        static_cast<TParityBits>(ChoiceOption(options, "--parity", ParityTexts(), settings.Parity));
    settings.FlowControl = static_cast<TFlowControl>(
        ChoiceOption(options, "--flow", kFlowTexts, settings.FlowControl));
    return settings;
}

// The master reads and stores no settings file here: the command line gives the line.
ExecReport RunSerial(const std::string& device, ExecRequest request, const Options& options,
                     bool hex) {
    const SerialSettings settings = ParseSerialSettings(device, options);
    CreateSerialMaster(std::make_unique<QtSerialLink>(), "");
    SerialMaster()->SetSettings(settings);
    SerialRequestExecutor executor;
    const ExecReport report = RunThroughExecutor(executor, request, hex);
    FreeSerialMaster();
    return report;
}

void PrintLine(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}

void PrintReport(const ExecReport& report) {
    PrintLine("result", QString::number(report.outcome));
    PrintLine("message", report.message);
    PrintLine("data", report.answerText);
    PrintLine("response_time", ResponseTimeText(report.elapsedMs));
    PrintLine("sent", report.sentFrame);
    PrintLine("received", report.receivedFrame);
}

} // namespace

int ExecCommand(const CommandArgs& args) {
    try {
        const Options options = ParseOptions(args);
        const ExecRequest request = ParseRequest(options);
        const Transport& transport = ChooseTransport(options);
        const std::string& target = options.at(std::string(transport.option));
        const ExecReport report =
            transport.run(target, request, options, !options.contains(kDecimalFlag));
        PrintReport(report);
        return report.outcome == kOutcomeSuccess ? 0 : 1;
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli exec: %s\n", error.what());
        return 2;
    }
}
