#include "cli/cli_options.h"

#include "platform/tcp_serial_link.h"
#include "requests/function_codes.h"

#include <charconv>
#include <filesystem>
#include <optional>

namespace {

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

std::string OptionText(const Options& options, std::string_view name) {
    const auto found = options.find(name);
    return found == options.end() ? std::string() : found->second;
}

// Refused here rather than at the first connection: a certificate without its key, or a device
// that nothing would check, is a mistake of the command line.
std::optional<TlsSettings> ParseTls(const Options& options) {
    if (!options.contains(kTlsFlag)) {
        for (std::string_view name : TlsOptions()) {
            if (options.contains(name))
                throw ArgumentError(std::string(name) + " needs --tls");
        }
        return std::nullopt;
    }
    TlsSettings tls{OptionText(options, "--ca"), OptionText(options, "--pin"),
                    OptionText(options, "--cert"), OptionText(options, "--key")};
    if (tls.caFile.empty() == tls.pinnedFile.empty())
        throw ArgumentError("--tls needs either --ca FILE or --pin FILE");
    if (tls.certFile.empty() != tls.keyFile.empty())
        throw ArgumentError("--cert and --key go together");
    return tls;
}

// Why the folder of `path` cannot take it; nothing for a folder that exists.
std::optional<std::string> FolderRefusal(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error))
        return std::nullopt;
    if (std::filesystem::exists(folder, error))
        return folder.string() + " is not a folder";
    return "the folder " + folder.string() + " does not exist";
}

// Whether both paths lead to one file that is there, through "." and ".." and links alike.
bool SameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    const std::filesystem::path one = std::filesystem::canonical(first, error);
    if (error)
        return false;
    const std::filesystem::path other = std::filesystem::canonical(second, error);
    return !error && one == other;
}

} // namespace

Options ParseOptions(std::span<const std::string> args, const OptionNames& names) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (names.flags.contains(name)) {
            options[name] = "";
            continue;
        }
        if (!names.valued.contains(name))
            throw ArgumentError("unknown option '" + name + "'");
        if (i + 1 == args.size())
            throw ArgumentError(name + " needs a value");
        if (!options.emplace(name, args[++i]).second)
            throw ArgumentError(name + " given twice");
    }
    return options;
}

void RejectOptions(const Options& options, const std::set<std::string_view>& names,
                   const std::string& why) {
    for (std::string_view name : names) {
        if (options.contains(name))
            throw ArgumentError(std::string(name) + why);
    }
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

int RangedInt(const std::string& name, const std::string& text, int low, int high) {
    const int value = ParseInt(name, text);
    if (value < low || value > high)
        throw ArgumentError(name + " " + text + " out of range (" + std::to_string(low) + " to " +
                            std::to_string(high) + ")");
    return value;
}

int RangedOption(const Options& options, const std::string& name, int fallback, int low, int high) {
    const auto found = options.find(name);
    return found == options.end() ? fallback : RangedInt(name, found->second, low, high);
}

HostPort ParseHostPort(const std::string& target, int defaultPort) {
    const std::string usage = "--tcp needs HOST[:PORT] or [IPV6][:PORT], not '" + target + "'";
    std::string host = target;
    std::optional<std::string> port;
    if (target.starts_with('[')) {
        const auto close = target.find(']');
        const std::string rest = close == std::string::npos ? "" : target.substr(close + 1);
        if (close == std::string::npos || (!rest.empty() && !rest.starts_with(':')))
            throw ArgumentError(usage);
        host = target.substr(1, close - 1);
        if (!rest.empty())
            port = rest.substr(1);
    } else if (const auto colon = target.find(':'); colon != std::string::npos) {
        if (target.find(':', colon + 1) != std::string::npos)
            throw ArgumentError("--tcp takes an IPv6 address in brackets: [" + target + "]:502");
        host = target.substr(0, colon);
        port = target.substr(colon + 1);
    }
    if (host.empty())
        throw ArgumentError(usage);
    return {host, port ? RangedInt("--tcp port", *port, 1, 65535) : defaultPort};
}

const std::set<std::string_view>& TcpTimeoutOptions() {
    static const std::set<std::string_view> names = {"--request-timeout", "--connect-timeout"};
    return names;
}

const std::set<std::string_view>& TlsOptions() {
    static const std::set<std::string_view> names = {"--ca", "--pin", "--cert", "--key"};
    return names;
}

int DefaultTcpPort(const Options& options) {
    return options.contains(kTlsFlag) ? kModbusTlsPort : kModbusPlainPort;
}

const std::set<std::string_view>& TcpSetupOptions() {
    static const std::set<std::string_view> names = [] {
        std::set<std::string_view> all = TcpTimeoutOptions();
        all.insert(TlsOptions().begin(), TlsOptions().end());
        all.insert(kAnyUnitFlag);
        all.insert(kTlsFlag);
        return all;
    }();
    return names;
}

void AddTcpSetupOptions(OptionNames& names) {
    names.valued.insert(TcpTimeoutOptions().begin(), TcpTimeoutOptions().end());
    names.valued.insert(TlsOptions().begin(), TlsOptions().end());
    names.flags.insert(kAnyUnitFlag);
    names.flags.insert(kTlsFlag);
}

TcpTimeouts ParseTcpTimeouts(const Options& options) {
    constexpr int kDefaultTimeoutMs = 1000;
    TcpTimeouts timeouts;
    const auto timeout = [&options](const std::string& name) {
        return RangedOption(options, name, kDefaultTimeoutMs, TcpTimeouts::kMinMs,
                            TcpTimeouts::kMaxMs);
    };
    timeouts.SetRequestTimeout(timeout("--request-timeout"));
    timeouts.SetConnectTimeout(timeout("--connect-timeout"));
    timeouts.SetAcceptAnyUnit(options.contains(kAnyUnitFlag));
    timeouts.SetTls(ParseTls(options));
    return timeouts;
}

std::vector<std::string> TlsFiles(const Options& options) {
    std::vector<std::string> files;
    for (std::string_view name : TlsOptions()) {
        if (const auto found = options.find(name); found != options.end())
            files.push_back(found->second);
    }
    return files;
}

void CheckOutputFile(std::string_view option, const std::string& path,
                     const std::vector<std::string>& inputs) {
    const std::string named = std::string(option) + " " + path + ": ";
    if (const std::optional<std::string> refusal = FolderRefusal(path))
        throw ArgumentError(named + *refusal);
    for (const std::string& input : inputs) {
        if (SameFile(path, input))
            throw ArgumentError(named + "the same file as the input " + input);
    }
}

const std::set<std::string_view>& SerialLineOptions() {
    static const std::set<std::string_view> names = {"--baud", "--data-bits", "--stop-bits",
                                                     "--parity", "--flow"};
    return names;
}

SerialSettings ParseSerialSettings(const std::string& device, const Options& options) {
    constexpr std::string_view kFlowTexts[] = {"Hardware", "Software", "None"};
    // Else the name would be taken for a device path, and refused as one.
    if (const std::optional<std::string> error = TcpPortNameError(device))
        throw ArgumentError("--serial " + *error);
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

AddressNotation AddressesOption(const Options& options) {
    const auto name = options.find(kAddressesOption);
    if (name == options.end())
        return AddressNotation::Protocol;
    const std::optional<AddressNotation> notation =
        ParseAddressNotation(QString::fromLocal8Bit(name->second.c_str()));
    if (!notation)
        throw ArgumentError("--addresses takes protocol, one or modicon, not '" + name->second +
                            "'");
    return *notation;
}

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
