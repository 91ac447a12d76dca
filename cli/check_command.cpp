// corvanel-cli check: every request of a file run once through the same cycle as "Request",
// each checked against its expectations, one line per check, and the report written as an HTML
// page and a JUnit file when asked. Over TCP each record goes to its own address and port unless
// --tcp names one device for all; with --serial all go over that one line.

#include "app/session.h"
#include "checks/check_report.h"
#include "cli/cli_cycle_view.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "execution/qt_cycle_timer.h"
#include "platform/atomic_file.h"
#include "requests/request_file.h"

#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

struct CheckOptions {
    QString file;
    std::optional<QString> junit;
    std::optional<QString> html;
    // One device for every request, in place of each record's own.
    std::optional<HostPort> tcp;
    std::optional<SerialSettings> serial;
    TcpTimeouts timeouts;
    bool json = false;
    // How the expected values name their addresses, in the lines and the reports.
    AddressNotation addresses = AddressNotation::Protocol;
};

OptionNames CheckOptionNames() {
    OptionNames names{{"--junit", "--html", "--tcp", "--serial", kAddressesOption}, {kJsonFlag}};
    AddTcpSetupOptions(names);
    names.valued.insert(SerialLineOptions().begin(), SerialLineOptions().end());
    return names;
}

// A report's path, refused where it cannot go or would overwrite the request file or a TLS file.
std::optional<QString> OutputOption(const Options& options, const std::string& name,
                                    const std::string& requestFile) {
    const auto found = options.find(name);
    if (found == options.end())
        return std::nullopt;
    std::vector<std::string> inputs = TlsFiles(options);
    inputs.push_back(requestFile);
    CheckOutputFile(name, found->second, inputs);
    return QString::fromLocal8Bit(found->second.c_str());
}

CheckOptions ParseCheckOptions(const CommandArgs& args) {
    if (args.empty() || args.front().starts_with("--"))
        throw ArgumentError("FILE.Req is missing");
    const Options options = ParseOptions(std::span(args).subspan(1), CheckOptionNames());
    CheckOptions check;
    check.file = QString::fromLocal8Bit(args.front().c_str());
    check.junit = OutputOption(options, "--junit", args.front());
    check.html = OutputOption(options, "--html", args.front());
    check.json = options.contains(kJsonFlag);
    check.addresses = AddressesOption(options);
    if (const auto device = options.find("--serial"); device != options.end()) {
        if (options.contains("--tcp"))
            throw ArgumentError("--tcp and --serial exclude each other");
        RejectOptions(options, TcpSetupOptions(), " is for TCP, not --serial");
        check.serial = ParseSerialSettings(device->second, options);
    } else {
        RejectOptions(options, SerialLineOptions(), " needs --serial");
        if (const auto target = options.find("--tcp"); target != options.end())
            check.tcp = ParseHostPort(target->second);
        check.timeouts = ParseTcpTimeouts(options);
    }
    return check;
}

// A field of a line: tabs and line breaks of a name would split it.
QString Field(QString text) {
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// "INDEX<TAB>NAME<TAB>pass|fail<TAB>MS<TAB>REASON<TAB>EXPECTED: ACTUAL; ...".
void PrintCheck(const CheckEntry& entry) {
    QStringList items;
    for (const CheckItem& item : entry.evaluation.items)
        items << QStringLiteral("%1: %2").arg(item.Expected(), item.actual);
    const QStringList fields{QString::number(entry.index),
                             Field(CheckName(entry)),
                             entry.evaluation.Passed() ? QStringLiteral("pass")
                                                       : QStringLiteral("fail"),
                             QString::number(entry.responseMs),
                             Field(entry.evaluation.Reason()),
                             Field(items.join(QStringLiteral("; ")))};
    std::printf("%s\n", fields.join(u'\t').toUtf8().constData());
}

// A check as an object, with the outcome its run stored in the record.
QJsonObject CheckJson(const CheckEntry& entry, const TRequestTable& table) {
    QJsonArray items;
    for (const CheckItem& item : entry.evaluation.items)
        items.append(QJsonObject{
            {"expected", item.Expected()}, {"actual", item.actual}, {"passed", item.passed}});
    QJsonObject object{{"index", entry.index},
                       {"name", CheckName(entry)},
                       {"passed", entry.evaluation.Passed()},
                       {"response_ms", entry.responseMs},
                       {"reason", entry.evaluation.Reason()},
                       {"items", items}};
    if (const TRequestRecord* record = table.RecordOfKey(entry.key)) {
        object["result"] = record->AsInteger(RequestField::RESULT);
        object["message"] = record->AsString(RequestField::RESULT_MSG);
    }
    return object;
}

// How a walk ended: a walk that checked nothing is no pass.
enum class CheckOutcome { Passed, Failed, NoneRan };

CheckOutcome Outcome(const CheckReport& report) {
    if (report.entries.empty())
        return CheckOutcome::NoneRan;
    return report.FailedCount() == 0 ? CheckOutcome::Passed : CheckOutcome::Failed;
}

QString OutcomeText(CheckOutcome outcome) {
    switch (outcome) {
    case CheckOutcome::Passed:
        return QStringLiteral("passed");
    case CheckOutcome::Failed:
        return QStringLiteral("failed");
    case CheckOutcome::NoneRan:
        break;
    }
    return QStringLiteral("no check ran");
}

void PrintSummary(const CheckReport& report, CheckOutcome outcome) {
    if (outcome == CheckOutcome::NoneRan)
        std::printf("# %s\n", OutcomeText(outcome).toUtf8().constData());
    else
        std::printf("# %d passed, %d failed\n", report.PassedCount(), report.FailedCount());
}

// False, with the reason on stderr, when the file could not be written.
bool WriteReport(const std::optional<QString>& path, const QByteArray& contents) {
    if (!path)
        return true;
    try {
        WriteFileAtomically(*path, contents);
        return true;
    } catch (const AtomicFileError& error) {
        std::fprintf(stderr, "corvanel-cli check: %s: %s\n", path->toLocal8Bit().constData(),
                     error.what());
        return false;
    }
}

void AimAtOneDevice(TRequestTable& table, const HostPort& device) {
    for (int index = 0; index < table.RecordCount(); ++index) {
        table.ChangeRecord(table.KeyAt(index), [&device](TRequestRecord& record) {
            record.SetString(RequestField::IP, QString::fromStdString(device.host));
            record.SetInteger(RequestField::PORT, device.port);
        });
    }
}

int CheckFile(const CheckOptions& options) {
    const TransportKind transport = options.serial ? TransportKind::Serial : TransportKind::Tcp;
    CliCycleView view(1, transport, kFirstTickMs);
    // The view outlives the session's cycle, which shows itself there.
    TSession session(options.serial ? SerialLineTransport(*options.serial) : TcpTransport());
    TRequestTable& table = session.Database;
    if (const QString warning = table.LoadFromFile(options.file); !warning.isEmpty())
        std::fprintf(stderr, "corvanel-cli check: %s\n", warning.toUtf8().constData());
    if (options.tcp)
        AimAtOneDevice(table, *options.tcp);
    session.TcpTimeoutSettings = options.timeouts;
    session.SetAddressNotation(options.addresses);
    session.StartCycle(view, {}, MakeQtCycleTimer);

    const CheckReport report = session.CheckAll();
    const CheckOutcome outcome = Outcome(report);
    if (options.json) {
        QJsonArray checks;
        for (const CheckEntry& entry : report.entries)
            checks.append(CheckJson(entry, table));
        PrintJson(QJsonObject{{"checks", checks},
                              {"passed", report.PassedCount()},
                              {"failed", report.FailedCount()},
                              {"outcome", OutcomeText(outcome)}});
    } else {
        for (const CheckEntry& entry : report.entries)
            PrintCheck(entry);
        PrintSummary(report, outcome);
    }
    if (outcome == CheckOutcome::NoneRan)
        std::fprintf(stderr, "corvanel-cli check: no check ran: %s holds no request\n",
                     options.file.toLocal8Bit().constData());
    const bool junit = WriteReport(options.junit, CheckReportJUnit(report, options.file));
    const bool html = WriteReport(options.html, CheckReportHtml(report, options.file));
    return outcome == CheckOutcome::Passed && junit && html ? 0 : 1;
}

} // namespace

int CheckCommand(const CommandArgs& args) {
    CheckOptions options;
    try {
        options = ParseCheckOptions(args);
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli check: %s\n", error.what());
        return 2;
    }
    if (!QFileInfo::exists(options.file)) {
        std::fprintf(stderr, "corvanel-cli check: %s: no such file\n",
                     options.file.toLocal8Bit().constData());
        return 1;
    }
    try {
        return CheckFile(options);
    } catch (const RequestFileError& error) {
        std::fprintf(stderr, "corvanel-cli check: %s\n", error.what());
        return 1;
    }
}
