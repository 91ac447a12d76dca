// corvanel-cli exec: one request through the executor of a transport, as the request cycle
// runs it. The options common to every transport are parsed once; each transport names its
// own option and the options only it reads, and runs the request.

#include "app/session.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "execution/request_run.h"
#include "execution/tcp_timeouts.h"
#include "execution/typed_write.h"
#include "requests/field_ranges.h"
#include "requests/function_codes.h"
#include "requests/write_fields.h"
#include "results/answer_rows.h"
#include "results/result_utils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <set>
#include <span>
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

OptionNames TcpOwnOptions() {
    OptionNames names;
    AddTcpSetupOptions(names);
    return names;
}

// Made at first use: every command runs in this program, and only exec needs the table.
std::span<const Transport> Transports() {
    static const Transport transports[] = {
        {"--tcp", TcpOwnOptions(), RunTcp},
        {"--serial", {SerialLineOptions(), {}}, RunSerial},
    };
    return transports;
}

constexpr std::string_view kCommonOptions[] = {
    "--slave",        "--function",       "--address",       "--length",      "--value",
    "--write-as",     "--values",         "--write-address", "--and-mask",    "--or-mask",
    "--sub-function", "--device-id-code", "--object-id",     kAddressesOption};
constexpr std::string_view kDecimalFlag = "--decimal";
constexpr std::string_view kBroadcastFlag = "--broadcast";

OptionNames ExecOptionNames() {
    OptionNames names{{std::begin(kCommonOptions), std::end(kCommonOptions)},
                      {kDecimalFlag, kBroadcastFlag, kJsonFlag}};
    for (const Transport& transport : Transports()) {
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

// As typed, in double precision: the request's checks judge the number itself, never one
// rounded on the way (16777217 is no float).
double ParseValue(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        throw ArgumentError("--value needs a number, not '" + text + "'");
    return value;
}

// Whether `function` reads an option; one it does not read would be ignored, so it is refused.
struct OptionUse {
    std::string_view option;
    bool (*usedBy)(int function, bool typedWrite);
};

bool TakesValue(int function, bool typedWrite) {
    return typedWrite || IsWriteFunction(function) || function == mbfcReadWriteNRegister ||
           function == mbfcDiagnostics;
}

// A typed or listed write of several items counts them itself; a read/write reads LENGTH.
bool TakesLength(int function, bool typedWrite) {
    return UsesLength(function) && !(typedWrite && IsWriteFunction(function));
}

constexpr OptionUse kOptionUses[] = {
    {"--address", [](int function, bool) { return UsesAddress(function); }},
    {"--length", TakesLength},
    {"--value", TakesValue},
    {"--values", [](int function, bool) { return TakesValueList(function); }},
    {"--write-as", [](int function, bool) { return TakesValueFormat(function); }},
    {"--write-address", [](int function, bool) { return UsesWriteAddress(function); }},
    {"--and-mask", [](int function, bool) { return UsesMasks(function); }},
    {"--or-mask", [](int function, bool) { return UsesMasks(function); }},
    {"--sub-function", [](int function, bool) { return UsesSubFunction(function); }},
    {"--device-id-code", [](int function, bool) { return UsesDeviceId(function); }},
    {"--object-id", [](int function, bool) { return UsesDeviceId(function); }},
    {kBroadcastFlag, [](int function, bool) { return CanBroadcast(function); }},
    // Of the answers' rows only a mask write's name an address: the register's.
    {kAddressesOption, [](int function, bool) { return function == mbfcMaskWriteRegister; }},
};

void RejectUnusedOptions(const Options& options, int function) {
    const bool typedWrite = options.contains("--write-as") || options.contains("--values");
    for (const OptionUse& use : kOptionUses) {
        if (!options.contains(use.option) || use.usedBy(function, typedWrite))
            continue;
        // Say so when the option is refused only beside a typed or listed write.
        const bool becauseTyped = typedWrite && use.usedBy(function, false);
        throw ArgumentError(std::string(use.option) + " is not used by function " +
                            std::to_string(ModbusFunctionCode(function)) +
                            (becauseTyped ? " with --write-as or --values" : ""));
    }
    if (options.contains(kBroadcastFlag) && options.contains("--slave"))
        throw ArgumentError("give --broadcast or --slave, not both: a broadcast goes to every "
                            "slave");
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

// A decimal number, or a hexadecimal one after "0x" (masks and sub-functions read so).
qint64 ParseNumber(const std::string& name, const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = hex ? std::string_view(text).substr(2) : text;
    qint64 value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw ArgumentError(name + " needs an integer, not '" + text + "'");
    return value;
}

// "basic", "regular", "extended", "individual", or the code 1 to 4.
qint64 ParseDeviceIdCode(const std::string& text) {
    constexpr std::string_view kCodeNames[] = {"basic", "regular", "extended", "individual"};
    for (std::size_t i = 0; i < std::size(kCodeNames); ++i) {
        if (QString::fromStdString(text).compare(QLatin1String(kCodeNames[i]),
                                                 Qt::CaseInsensitive) == 0)
            return static_cast<qint64>(i + 1);
    }
    return ParseNumber("--device-id-code", text);
}

void ParseFunctionParameters(const Options& options, ExecRequest& request) {
    FunctionParameters& parameters = request.parameters;
    const std::pair<const char*, qint64 FunctionParameters::*> numbers[] = {
        {"--write-address", &FunctionParameters::writeAddress},
        {"--and-mask", &FunctionParameters::andMask},
        {"--or-mask", &FunctionParameters::orMask},
        {"--sub-function", &FunctionParameters::subFunction},
        {"--object-id", &FunctionParameters::objectId},
    };
    for (const auto& [name, member] : numbers) {
        if (const auto found = options.find(name); found != options.end())
            parameters.*member = ParseNumber(name, found->second);
    }
    if (const auto code = options.find("--device-id-code"); code != options.end())
        parameters.deviceIdCode = ParseDeviceIdCode(code->second);
    parameters.broadcast = options.contains(kBroadcastFlag);
    if (UsesWriteAddress(request.function) && !options.contains("--write-address"))
        parameters.missing = MissingParameterText(QStringLiteral("--write-address"));
    // Of the diagnostics only the echo sends a value.
    if (UsesSubFunction(request.function) && parameters.subFunction != kDiagReturnQueryData &&
        options.contains("--value"))
        throw ArgumentError("--value is not used by function 8 with sub-function " +
                            std::to_string(parameters.subFunction));
}

// A typed or listed write's refusal speaks of the value alone: the option it came with says
// where, as the editor names its field.
std::string NamingTheOption(const ExecRequest& request, const QString& refusal) {
    const auto words = TypedWriteWords(request);
    const QString* typed = words ? std::get_if<QString>(&*words) : nullptr;
    if (!typed || *typed != refusal)
        return refusal.toStdString();
    const std::string option = IsListWrite(request.writeAs)
                                   ? "--values"
                                   : "--value (" + request.writeAs.toStdString() + ")";
    return option + ": " + refusal.toStdString();
}

ExecRequest ParseRequest(const Options& options) {
    ExecRequest request;
    request.length = 1;
    request.function = ParseFunction(Required(options, "--function"));
    RejectUnusedOptions(options, request.function);
    ParseFunctionParameters(options, request);
    // A broadcast goes to every device, so it names none; the slave field keeps its rule.
    request.slave =
        request.parameters.broadcast ? 1 : ParseInt("--slave", Required(options, "--slave"));
    if (UsesAddress(request.function))
        request.address = ParseInt("--address", Required(options, "--address"));
    request.length = IntOption(options, "--length", 1);
    ParseTypedWrite(options, request);
    const auto value = options.find("--value");
    request.value = value == options.end() || !request.writeAs.isEmpty()
                        ? std::nullopt
                        : std::optional(ParseValue(value->second));
    // Refused before anything is connected: a slave of 256 would reach slave 0, every device.
    if (const std::optional<QString> error = RequestRefusal(request))
        throw ArgumentError(NamingTheOption(request, *error));
    return request;
}

const Transport& ChooseTransport(const Options& options) {
    const Transport* chosen = nullptr;
    for (const Transport& transport : Transports()) {
        if (!options.contains(transport.option))
            continue;
        if (chosen)
            throw ArgumentError("give one transport only");
        chosen = &transport;
    }
    if (!chosen)
        throw ArgumentError("a transport is missing (--tcp HOST[:PORT] or --serial DEVICE)");
    const std::set<std::string_view> chosenNames = OwnNames(*chosen);
    for (const Transport& other : Transports()) {
        for (std::string_view name : OwnNames(other)) {
            if (&other != chosen && options.contains(name) && !chosenNames.contains(name))
                throw ArgumentError(std::string(name) + " needs " + std::string(other.option));
        }
    }
    return *chosen;
}

ExecReport RunTcp(const std::string& target, ExecRequest request, const Options& options,
                  bool hex) {
    const HostPort peer = ParseHostPort(target, DefaultTcpPort(options));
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

// The rows a function after the item functions shows for its answer, as the result grid does,
// addresses in `notation`; none for a run that failed.
std::vector<AnswerRow> ReportRows(const ExecRequest& request, const ExecReport& report,
                                  AddressNotation notation) {
    if (report.outcome != Outcome::Success)
        return {};
    QStringList entries;
    SplitText(report.answer, entries, true);
    return AnswerRows(request.function, request.parameters, entries, notation, request.address);
}

void PrintReport(const ExecRequest& request, const ExecReport& report, AddressNotation notation) {
    PrintLine("result", QString::number(OutcomeCode(report.outcome)));
    PrintLine("message", report.outcomeText);
    PrintLine("data", report.answer);
    PrintLine("response_time", ResponseTimeText(report.elapsedMs));
    if (!report.session.isEmpty())
        PrintLine("tls", report.session);
    PrintLine("sent", report.sentFrame);
    PrintLine("received", report.receivedFrame);
    // "row=" id, item and value, separated by tabs.
    for (const AnswerRow& row : ReportRows(request, report, notation))
        PrintLine("row", row.id + u'\t' + row.item + u'\t' + row.value);
}

// The same report as one object: numbers as numbers, the answer's rows as objects.
void PrintJsonReport(const ExecRequest& request, const ExecReport& report,
                     AddressNotation notation) {
    QJsonObject object{{"result", OutcomeCode(report.outcome)},
                       {"message", report.outcomeText},
                       {"data", JsonData(report.answer)},
                       {"response_ms", report.elapsedMs},
                       {"sent", report.sentFrame},
                       {"received", report.receivedFrame}};
    if (!report.session.isEmpty())
        object["tls"] = report.session;
    QJsonArray rows;
    for (const AnswerRow& row : ReportRows(request, report, notation))
        rows.append(
            QJsonObject{{"id", row.id}, {"item", row.item}, {"value", JsonCell(row.value)}});
    object["rows"] = rows;
    PrintJson(object);
}

} // namespace

int ExecCommand(const CommandArgs& args) {
    try {
        const Options options = ParseOptions(args, ExecOptionNames());
        const ExecRequest request = ParseRequest(options);
        const AddressNotation addresses = AddressesOption(options);
        const Transport& transport = ChooseTransport(options);
        const std::string& target = options.at(std::string(transport.option));
        const ExecReport report =
            transport.run(target, request, options, !options.contains(kDecimalFlag));
        if (options.contains(kJsonFlag))
            PrintJsonReport(request, report, addresses);
        else
            PrintReport(request, report, addresses);
        return report.outcome == Outcome::Success ? 0 : 1;
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli exec: %s\n", error.what());
        return 2;
    }
}
