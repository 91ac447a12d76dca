// corvanel-cli transfer: "Get from plc" into a data file, or "Send to plc" from one, through
// the controller of the transfer windows. Every status text is one line on stdout.

#include "app/session.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "requests/field_ranges.h"
#include "transfer/register_transfer.h"
#include "transfer/serial_transfer_device.h"
#include "transfer/tcp_transfer_device.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;

// Prints the status texts, or keeps them for the JSON document; keeps the last message, which
// the command prints by outcome.
class ConsoleTransferView final : public TransferView {
public:
    explicit ConsoleTransferView(bool asJson) : json(asJson) {}

    void ShowTransferStatus(const QString& text) override {
        if (json)
            statuses.append(text);
        else
            PrintLine(stdout, text);
    }
    void ShowProgress(int, int) override {}
    void TransferRunning(bool, TransferDirection) override {}
    void GridChanged() override {}
    void ShowMessage(const QString& text) override { message = text; }
    void ShowWarning(const QString& text) override {
        PrintLine(stderr, "corvanel-cli transfer: " + text);
    }
    void CloseWindow() override {}

    static void PrintLine(FILE* out, const QString& text) {
        std::fprintf(out, "%s\n", text.toUtf8().constData());
        std::fflush(out);
    }

    const bool json;
    QString message;
    QJsonArray statuses;
};

struct TransferJob {
    bool get = false;
    int slave = 1;
    int start = 0;
    int length = 1;
    QString file;
    // One of the two transports.
    std::optional<TcpTransferTarget> tcp;
    // TLS of the TCP transport's connections, with the target's time-outs.
    TcpTimeouts tcpSetup;
    std::optional<SerialSettings> serial;
    bool json = false;
};

OptionNames TransferOptionNames(bool get) {
    OptionNames names{{"--tcp", "--serial", "--slave", "--file"}, {kJsonFlag}};
    if (get)
        names.valued.insert({"--address", "--length"});
    AddTcpSetupOptions(names);
    names.valued.insert(SerialLineOptions().begin(), SerialLineOptions().end());
    return names;
}

int RequiredRangedInt(const Options& options, const std::string& name, int low, int high) {
    return RangedInt(name, Required(options, name), low, high);
}

void CheckTransportOptions(const Options& options) {
    const bool tcp = options.contains("--tcp");
    if (tcp == options.contains("--serial"))
        throw ArgumentError("give one transport: --tcp HOST[:PORT] or --serial DEVICE");
    for (std::string_view name : tcp ? SerialLineOptions() : TcpSetupOptions()) {
        if (options.contains(name))
            throw ArgumentError(std::string(name) + " needs " + (tcp ? "--serial" : "--tcp"));
    }
}

TcpTransferTarget ParseTcpTarget(const Options& options, int slave, const TcpTimeouts& timeouts) {
    const HostPort peer = ParseHostPort(options.at("--tcp"), DefaultTcpPort(options));
    TcpTransferTarget tcp;
    tcp.host = QString::fromStdString(peer.host);
    tcp.port = peer.port;
    tcp.slave = slave;
    tcp.requestTimeout = timeouts.RequestTimeout();
    tcp.connectTimeout = timeouts.ConnectTimeout();
    tcp.acceptAnyUnit = timeouts.AcceptAnyUnit();
    return tcp;
}

TransferJob ParseJob(bool get, const Options& options) {
    TransferJob job;
    job.get = get;
    job.json = options.contains(kJsonFlag);
    job.slave = RequiredRangedInt(options, "--slave", static_cast<int>(kSlaveRange.min),
                                  static_cast<int>(kSlaveRange.max));
    job.file = QString::fromStdString(Required(options, "--file"));
    if (get) {
        CheckOutputFile("--file", options.at("--file"), TlsFiles(options));
        job.start = RequiredRangedInt(options, "--address", 0, 65535);
        job.length = RequiredRangedInt(options, "--length", 1, kMaxGetLength);
    }
    CheckTransportOptions(options);
    if (options.contains("--tcp")) {
        job.tcpSetup = ParseTcpTimeouts(options);
        job.tcp = ParseTcpTarget(options, job.slave, job.tcpSetup);
    } else {
        job.serial = ParseSerialSettings(options.at("--serial"), options);
    }
    return job;
}

// Runs the job on the transport the options name, with the program's client or master alive
// for just this run.
TransferOutcome RunOnTransport(const TransferJob& job,
                               const std::function<TransferOutcome(TransferDevice&)>& run) {
    if (job.tcp) {
        TTransports transports(TcpTransport(), job.tcpSetup);
        TcpTransferDevice device(transports.TcpClient(), *job.tcp);
        return run(device);
    }
    TTransports transports(SerialLineTransport(*job.serial));
    SerialTransferDevice device(transports.SerialMaster(), job.slave);
    return run(device);
}

int ExitFor(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::Terminated:
        return kExitDone;
    case TransferOutcome::Refused:
        return kExitRefused;
    case TransferOutcome::Failed:
    case TransferOutcome::Stopped:
        break;
    }
    return kExitFailed;
}

const char* OutcomeWord(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::Terminated:
        return "terminated";
    case TransferOutcome::Failed:
        return "failed";
    case TransferOutcome::Stopped:
        return "stopped";
    case TransferOutcome::Refused:
        break;
    }
    return "refused";
}

// The last message: on stderr when the transfer was refused, else on stdout.
void PrintMessage(TransferOutcome outcome, const ConsoleTransferView& view) {
    if (outcome == TransferOutcome::Refused)
        ConsoleTransferView::PrintLine(stderr, "corvanel-cli transfer: " + view.message);
    else if (!view.message.isEmpty())
        ConsoleTransferView::PrintLine(stdout, view.message);
}

void PrintJsonReport(const TransferJob& job, TransferOutcome outcome,
                     const ConsoleTransferView& view) {
    QJsonObject document{{"direction", job.get ? "get" : "send"},
                         {"slave", job.slave},
                         {"file", job.file},
                         {"statuses", view.statuses},
                         {"result", ExitFor(outcome)},
                         {"outcome", OutcomeWord(outcome)},
                         {"message", view.message}};
    if (job.get) {
        document["address"] = job.start;
        document["length"] = job.length;
    }
    PrintJson(document);
}

int RunJob(const TransferJob& job) {
    ConsoleTransferView view(job.json);
    TRegisterGrid grid;
    TRegisterTransfer transfer(grid, view);
    TransferOutcome outcome = TransferOutcome::Refused;
    if (job.get || transfer.LoadBtnClick(job.file)) {
        outcome = RunOnTransport(job, [&](TransferDevice& device) {
            return job.get ? transfer.FromPlcBtnClick(device, job.start, job.length)
                           : transfer.ToPlcBtnClick(device);
        });
    }
    if (!job.json)
        PrintMessage(outcome, view);
    // A block read but not written to its file is a failed transfer.
    if (outcome == TransferOutcome::Terminated && job.get && !transfer.SaveBtnClick(job.file)) {
        ConsoleTransferView::PrintLine(stderr, "corvanel-cli transfer: " + view.message);
        outcome = TransferOutcome::Failed;
    }
    if (job.json)
        PrintJsonReport(job, outcome, view);
    return ExitFor(outcome);
}

} // namespace

int TransferCommand(const CommandArgs& args) {
    try {
        if (args.empty() || (args[0] != "get" && args[0] != "send"))
            throw ArgumentError("give get or send");
        const bool get = args[0] == "get";
        const Options options = ParseOptions(std::span(args).subspan(1), TransferOptionNames(get));
        return RunJob(ParseJob(get, options));
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli transfer: %s\n", error.what());
        return kExitRefused;
    }
}
