// corvanel-cli scan: the bus scans of the two windows, driven by the same controllers, with the
// report printed line by line as the window shows it. Progress goes to stderr when that is a
// terminal.

#include "app/session.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "platform/outcome.h"
#include "scan/scan_com.h"
#include "scan/scan_ip.h"
#include "scan/scan_req.h"

#include <cstdio>
#include <unistd.h>

namespace {

// The outcome code of a request that got the probe's reply (3 for no connection or no answer).
int ProbeResult(const std::optional<ReplyStatus>& status) {
    if (!status)
        return OutcomeCode(Outcome::NotReached);
    switch (*status) {
    case ReplyStatus::Ok:
        return OutcomeCode(Outcome::Success);
    case ReplyStatus::Exception:
        return OutcomeCode(Outcome::Exception);
    case ReplyStatus::NoAnswer:
    case ReplyStatus::NotConnected:
        return OutcomeCode(Outcome::NotReached);
    case ReplyStatus::WrongAnswer:
    case ReplyStatus::LinkFailed:
    case ReplyStatus::Refused:
        break;
    }
    return OutcomeCode(Outcome::Failed);
}

QJsonObject ProbeJson(const ScanProbe& probe) {
    QJsonObject object{{"result", ProbeResult(probe.status)}, {"message", probe.line}};
    if (!probe.host.isEmpty())
        object["host"] = probe.host;
    if (probe.slave > 0)
        object["slave"] = probe.slave;
    if (probe.baud > 0)
        object["baud"] = probe.baud;
    if (probe.status == ReplyStatus::Exception)
        object["exception"] = probe.exceptionCode;
    return object;
}

// Prints the report line by line, or with --json keeps it for one document at the end.
class PrintingScanView final : public ScanView {
public:
    explicit PrintingScanView(bool json) : json_(json) {}

    bool failed = false;

    void AddProbe(const ScanProbe& probe) override {
        if (json_)
            probes_.append(ProbeJson(probe));
        else
            AddReportLine(probe.line);
    }

    void ShowStatus(const QString& text) override {
        status_ = text;
        ShowProgress();
    }
    void ClearReport() override {}
    void AddReportLine(const QString& line) override {
        if (json_) {
            notes_.append(line);
            return;
        }
        ClearProgress();
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
        ShowProgress();
    }
    void SetScanCaption(const QString&) override {}
    void SetProgress(int done, int total) override {
        done_ = done;
        total_ = total;
        ShowProgress();
    }
    void ShowError(const QString& text) override {
        ClearProgress();
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        failed = true;
    }
    ~PrintingScanView() override { ClearProgress(); }

    // The document of --json: the probes, and the report's other lines as notes.
    void PrintDocument() const {
        if (json_)
            PrintJson(QJsonObject{{"probes", probes_}, {"notes", notes_}});
    }

private:
    void ShowProgress() const {
        if (terminal_)
            std::fprintf(stderr, "\r\033[K%s  %d/%d", status_.toUtf8().constData(), done_, total_);
    }
    void ClearProgress() const {
        if (terminal_)
            std::fputs("\r\033[K", stderr);
    }

    const bool json_;
    QJsonArray probes_;
    QJsonArray notes_;
    const bool terminal_ = isatty(STDERR_FILENO) == 1;
    QString status_;
    int done_ = 0;
    int total_ = 0;
};

struct SlaveRange {
    int first = 1;
    int last = 1;
};

// Made at first use, as every command runs in this program and only scan reads them.
const std::set<std::string_view>& TcpOptions() {
    static const std::set<std::string_view> names = {"--port", "--request-timeout",
                                                     "--connect-timeout", kAnyUnitFlag};
    return names;
}

const std::set<std::string_view>& SerialOptions() {
    static const std::set<std::string_view> names = {"--serial", "--answer-timeout",
                                                     "--all-speeds"};
    return names;
}

OptionNames ScanOptionNames() {
    OptionNames names{{"--slaves", "--custom", "--port", "--serial", "--answer-timeout"},
                      {"--only-right", "--all-speeds", kJsonFlag}};
    AddTcpSetupOptions(names);
    names.valued.insert(SerialLineOptions().begin(), SerialLineOptions().end());
    return names;
}

// "A-B" or "N", with A at most `maxFirst` and B at most 255, A not above B.
SlaveRange ParseSlaves(const Options& options, int maxFirst) {
    const auto found = options.find("--slaves");
    if (found == options.end())
        return {};
    const std::string& text = found->second;
    const auto dash = text.find('-');
    SlaveRange range;
    range.first = ParseInt("--slaves", text.substr(0, dash));
    range.last =
        dash == std::string::npos ? range.first : ParseInt("--slaves", text.substr(dash + 1));
    if (range.first < 1 || range.first > maxFirst || range.last < range.first ||
        range.last > TScanIP::kMaxSlave)
        throw ArgumentError("--slaves needs A-B with 1 <= A <= " + std::to_string(maxFirst) +
                            " and A <= B <= 255, not '" + text + "'");
    return range;
}

// 0 keeps the master's own time-outs; a scan's own time-out is not shorter than its minimum.
int AnswerTimeout(const Options& options) {
    const std::string name = "--answer-timeout";
    const int ms = RangedOption(options, name, 0, 0, TScanCOM::kMaxAnswerTimeoutMs);
    if (ms != 0 && ms < TScanCOM::kMinAnswerTimeoutMs)
        throw ArgumentError(name + " " + std::to_string(ms) + " out of range (0 or " +
                            std::to_string(TScanCOM::kMinAnswerTimeoutMs) + " to " +
                            std::to_string(TScanCOM::kMaxAnswerTimeoutMs) + ")");
    return ms;
}

// FUNCTION:ADDRESS:LENGTH, FUNCTION one of the four reads.
TScanRequest ParseCustom(const Options& options) {
    TScanRequest custom;
    const auto found = options.find("--custom");
    if (found == options.end())
        return custom;
    const QStringList parts = QString::fromStdString(found->second).split(u':');
    if (parts.size() != 3)
        throw ArgumentError("--custom needs FUNCTION:ADDRESS:LENGTH, not '" + found->second + "'");
    custom.active = true;
    custom.function = ParseFunction(parts[0].toStdString());
    const int address = ParseInt("--custom address", parts[1].toStdString());
    const int length = ParseInt("--custom length", parts[2].toStdString());
    if (custom.function >= TScanRequest::kFunctionItems)
        throw ArgumentError("--custom needs a read function (1 to 4)");
    if (length > TScanRequest::kMaxLength)
        throw ArgumentError("--custom needs a length of 1 to " +
                            std::to_string(TScanRequest::kMaxLength));
    custom.address = address;
    custom.length = length;
    // Refused before anything is sent, as the scan itself would refuse it.
    if (const std::optional<QString> refusal = custom.Refusal())
        throw ArgumentError(refusal->toStdString());
    return custom;
}

void RejectOptionsOf(const Options& options, const std::set<std::string_view>& names,
                     const char* transport) {
    for (std::string_view name : names) {
        if (options.contains(name))
            throw ArgumentError(std::string(name) + " does not go with " + transport);
    }
}

std::uint32_t ParseAddress(const std::string& text) {
    const std::optional<std::uint32_t> address = ParseIPv4(QString::fromStdString(text));
    if (!address)
        throw ArgumentError("not an IPv4 address: '" + text + "'");
    return *address;
}

int ScanTcp(const std::string& startText, const std::string& endText, const Options& options) {
    RejectOptionsOf(options, SerialOptions(), "--tcp");
    RejectOptionsOf(options, SerialLineOptions(), "--tcp");
    const std::uint32_t start = ParseAddress(startText);
    const std::uint32_t end = ParseAddress(endText);
    if ((end & 0xFFFFFF00) != (start & 0xFFFFFF00) || end < start)
        throw ArgumentError("END_IP must lie in the /24 network of START_IP, not below it");
    const int port = RangedOption(options, "--port", DefaultTcpPort(options), 1, 65535);
    const SlaveRange slaves = ParseSlaves(options, TScanIP::kMaxStartSlave);
    const TScanRequest custom = ParseCustom(options);
    const TcpTimeouts timeouts = ParseTcpTimeouts(options);
    bool stopRequested = false;
    PrintingScanView view(options.contains(kJsonFlag));
    TTransports transports(TcpTransport(), timeouts);
    TScanIP scan(transports.TcpClient(), timeouts, custom, stopRequested, view);
    scan.SetStartIP(start);
    scan.SetEndIP(end);
    scan.SetPort(port);
    scan.SetEndSlave(slaves.last);
    scan.SetStartSlave(slaves.first);
    scan.GoodResOnly = options.contains("--only-right");
    scan.ScanBtnClick();
    view.PrintDocument();
    return 0;
}

int ScanSerial(const std::string& device, const Options& options) {
    RejectOptionsOf(options, TcpOptions(), "--serial");
    const SlaveRange slaves = ParseSlaves(options, TScanCOM::kMaxAddress);
    const TScanRequest custom = ParseCustom(options);
    const int answerTimeout = AnswerTimeout(options);
    TTransports transports(SerialLineTransport(ParseSerialSettings(device, options)));
    bool stopRequested = false;
    int status = 0;
    {
        PrintingScanView view(options.contains(kJsonFlag));
        TScanCOM scan(transports.SerialMaster(), custom, stopRequested, view);
        scan.SetStartAdr(slaves.first);
        scan.SetEndAdr(slaves.last);
        scan.SetAnswerTimeout(answerTimeout);
        scan.TryAllSpeed = options.contains("--all-speeds");
        scan.GoodResOnly = options.contains("--only-right");
        scan.ScanBtnClick();
        view.PrintDocument();
        status = view.failed ? 1 : 0;
    }
    return status;
}

struct TcpRange {
    std::string start;
    std::string end;
};

// --tcp takes the start of the range and, unless an option follows, its end (the start alone
// scans one address); the other arguments go to `rest`.
std::optional<TcpRange> TakeTcpRange(const CommandArgs& args, CommandArgs& rest) {
    std::optional<TcpRange> range;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--tcp") {
            rest.push_back(args[i]);
            continue;
        }
        if (range)
            throw ArgumentError("--tcp given twice");
        if (i + 1 >= args.size() || args[i + 1].starts_with("--"))
            throw ArgumentError("--tcp needs START_IP [END_IP]");
        const bool endGiven = i + 2 < args.size() && !args[i + 2].starts_with("--");
        range = TcpRange{args[i + 1], endGiven ? args[i + 2] : args[i + 1]};
        i += endGiven ? 2 : 1;
    }
    return range;
}

} // namespace

int ScanCommand(const CommandArgs& args) {
    try {
        CommandArgs rest;
        const std::optional<TcpRange> tcp = TakeTcpRange(args, rest);
        const Options options = ParseOptions(rest, ScanOptionNames());
        const bool serial = options.contains("--serial");
        if (tcp.has_value() == serial)
            throw ArgumentError("give one transport: --tcp START_IP [END_IP] or --serial DEVICE");
        return tcp ? ScanTcp(tcp->start, tcp->end, options)
                   : ScanSerial(options.at("--serial"), options);
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli scan: %s\n", error.what());
        return 2;
    }
}
