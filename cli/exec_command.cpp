// corvanel-cli exec: one request through the executor of a transport, as the request cycle
// runs it. The options common to every transport are parsed once; each transport names its
// own option and the options only it reads, and runs the request.

#include "app/session.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "execution/request_run.h"
#include "execution/tcp_timeouts.h"
#include "requests/function_codes.h"
#include "requests/write_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>

namespace {

using ExecRequest = ExecutorRequest;
using ExecReport = RequestRunResult;

// A transport fills in its own fields of the request (the TCP address, say), opens what it
// needs and runs the request through its executor on the one run path, RunRequest.
ExecReport RunTcp(const std::string& target, ExecRequest request, const Options& options, bool hex);
ExecReport RunSerial(const std::string& device, ExecRequest request, const Options& options,
                     bool hex);

struct Transport {
    std::string_view option;
    OptionNames ownOptions;
    ExecReport (*run)(const std::string& target, ExecRequest request, const Options&, bool hex);
};

const Transport kTransports[] = {
    {"--tcp", {TcpTimeoutOptions(), {kAnyUnitFlag}}, RunTcp},
    {"--serial", {SerialLineOptions(), {}}, RunSerial},
};

const std::set<std::string_view> kCommonOptions = {"--slave", "--function", "--address", "--length",
                                                   "--value", "--write-as", "--values"};
constexpr std::string_view kDecimalFlag = "--decimal";

OptionNames ExecOptionNames() {
    OptionNames names{kCommonOptions, {kDecimalFlag}};
    for (const Transport& transport : kTransports) {
        names.valued.insert(transport.option);
        names.valued.insert(transport.ownOptions.valued.begin(), transport.ownOptions.valued.end());
        names.flags.insert(transport.ownOptions.flags.begin(), transport.ownOptions.flags.end());
    }
    return names;
}

// The options only `transport` reads, with a value or not.
std::set<std::string_view> OwnNames(const Transport& transport) {
    std::set<std::string_view> names = transport.ownOptions.valued;
    names.insert(transport.ownOptions.flags.begin(), transport.ownOptions.flags.end());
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

// `--write-as FORMAT --value V` writes V in the format, as typed; `--values 1,2,3` one item per
// register or coil ("|" separates too).
void ParseTypedWrite(const Options& options, ExecRequest& request) {
    const auto writeAs = options.find("--write-as");
    const auto values = options.find("--values");
    if (writeAs != options.end() && values != options.end())
        throw ArgumentError("give --write-as or --values, not both");
    if (values != options.end()) {
        if (options.contains("--value"))
            throw ArgumentError("give --value or --values, not both");
        request.writeAs = QLatin1String(kWriteAsList);
        request.writeValue = QString::fromStdString(values->second).replace(u',', u'|');
    } else if (writeAs != options.end()) {
        request.writeAs = QString::fromStdString(writeAs->second);
        request.writeValue = QString::fromStdString(Required(options, "--value"));
    }
}

ExecRequest ParseRequest(const Options& options) {
    ExecRequest request;
    request.length = 1;
    request.function = ParseFunction(Required(options, "--function"));
    request.slave = ParseInt("--slave", Required(options, "--slave"));
    request.address = ParseInt("--address", Required(options, "--address"));
    request.length = IntOption(options, "--length", 1);
    ParseTypedWrite(options, request);
    const auto value = options.find("--value");
    if (request.writeAs.isEmpty() && value != options.end())
        request.value = ParseValue(value->second);
    // Refused before anything is connected: a slave of 256 would reach slave 0, every device.
    if (const std::optional<QString> error = RequestRefusal(request))
        throw ArgumentError(error->toStdString());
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
    const std::set<std::string_view> chosenNames = OwnNames(*chosen);
    for (const Transport& other : kTransports) {
        for (std::string_view name : OwnNames(other)) {
            if (&other != chosen && options.contains(name) && !chosenNames.contains(name))
                throw ArgumentError(std::string(name) + " needs " + std::string(other.option));
        }
    }
    return *chosen;
}

ExecReport RunTcp(const std::string& target, ExecRequest request, const Options& options,
                  bool hex) {
    const HostPort peer = ParseHostPort(target);
    request.ip = QString::fromStdString(peer.host);
    request.port = peer.port;
    const TcpTimeouts timeouts = ParseTcpTimeouts(options);
    TTransports transports(TcpTransport(), timeouts);
    return RunRequest(transports.ExecutorFor(TransportKind::Tcp), request, hex);
}

ExecReport RunSerial(const std::string& device, ExecRequest request, const Options& options,
                     bool hex) {
    TTransports transports(SerialLineTransport(ParseSerialSettings(device, options)));
    return RunRequest(transports.ExecutorFor(TransportKind::Serial), request, hex);
}

void PrintLine(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}

void PrintReport(const ExecReport& report) {
    PrintLine("result", QString::number(OutcomeCode(report.outcome)));
    PrintLine("message", report.outcomeText);
    PrintLine("data", report.answer);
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
        return report.outcome == Outcome::Success ? 0 : 1;
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli exec: %s\n", error.what());
        return 2;
    }
}
