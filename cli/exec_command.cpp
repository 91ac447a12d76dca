// corvanel-cli exec: one request through the executor of a transport, as the request cycle
// runs it. The options common to every transport are parsed once; each transport names its
// own option and the options only it reads, and runs the request.

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "execution/modbus_com.h"
#include "execution/modbus_ip.h"
#include "execution/request_cycle.h"
#include "execution/serial_request_executor.h"
#include "execution/tcp_request_executor.h"
#include "execution/tcp_timeouts.h"
#include "requests/function_codes.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>

namespace {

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
    {"--tcp", TcpTimeoutOptions(), RunTcp},
    {"--serial", SerialLineOptions(), RunSerial},
};

const std::set<std::string_view> kCommonOptions = {"--slave", "--function", "--address", "--length",
                                                   "--value"};
constexpr std::string_view kDecimalFlag = "--decimal";

OptionNames ExecOptionNames() {
    OptionNames names{kCommonOptions, {kDecimalFlag}};
    for (const Transport& transport : kTransports) {
        names.valued.insert(transport.option);
        names.valued.insert(transport.ownOptions.begin(), transport.ownOptions.end());
    }
    return names;
}

float ParseValue(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        throw ArgumentError("--value needs a number, not '" + text + "'");
    return value;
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
    SplitHostPort(target, request);
    const TcpTimeouts timeouts = ParseTcpTimeouts(options);
    CreateTcpClient();
    TcpRequestExecutor executor(timeouts);
    const ExecReport report = RunThroughExecutor(executor, request, hex);
    FreeTcpClient();
    return report;
}

ExecReport RunSerial(const std::string& device, ExecRequest request, const Options& options,
                     bool hex) {
    CreateCommandLineSerialMaster(ParseSerialSettings(device, options));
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
        const Options options = ParseOptions(args, ExecOptionNames());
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
