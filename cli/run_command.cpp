// corvanel-cli run: a request file through the same cycle as "Request all", with "Loop" for
// more than one pass, one line per run, and the decoded result tables at the end.

#include "cli/commands.h"
#include "execution/cycle_hooks.h"
#include "execution/modbus_ip.h"
#include "execution/qt_cycle_timer.h"
#include "execution/request_cycle.h"
#include "execution/tcp_request_executor.h"
#include "execution/tcp_timeouts.h"
#include "requests/request_file.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunOptions {
    QString file;
    int passes = 1;
    std::optional<QString> saveTo;
    bool table = false;
    int requestTimeout = 1000;
    int connectTimeout = 1000;
};

int PositiveInt(const std::string& name, const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1)
        throw ArgumentError(name + " needs a positive integer, not '" + text + "'");
    return value;
}

RunOptions ParseRunOptions(const CommandArgs& args) {
    if (args.empty() || args.front().starts_with("--"))
        throw ArgumentError("FILE.Req is missing");
    RunOptions options;
    options.file = QString::fromLocal8Bit(args.front().c_str());
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--table") {
            options.table = true;
            continue;
        }
        if (i + 1 == args.size())
            throw ArgumentError(name + " needs a value");
        const std::string& value = args[++i];
        if (name == "--loop")
            options.passes = PositiveInt(name, value);
        else if (name == "--save")
            options.saveTo = QString::fromLocal8Bit(value.c_str());
        else if (name == "--request-timeout")
            options.requestTimeout = PositiveInt(name, value);
        else if (name == "--connect-timeout")
            options.connectTimeout = PositiveInt(name, value);
        else
            throw ArgumentError("unknown option '" + name + "'");
    }
    return options;
}

void PrintFields(const QStringList& fields) {
    std::printf("%s\n", fields.join(u'\t').toUtf8().constData());
}

// The window of the command line: it shows nothing, keeps "Loop" checked for more than one
// pass and ends the event loop when the running button reads "Request all" again.
class CliCycleView : public RequestCycleView {
public:
    CliCycleView(bool loop, QEventLoop& loopToQuit) : loop_(loop), eventLoop_(loopToQuit) {}

    void SetRequestCaption(const QString&) override {}
    void SetRequestAllCaption(const QString& caption) override {
        if (running_ && caption != QLatin1String("Stop"))
            eventLoop_.quit();
        running_ = caption == QLatin1String("Stop");
    }
    void SetRequestEnabled(bool) override {}
    void SetRequestAllEnabled(bool) override {}
    void SetCycleLockedControlsEnabled(bool) override {}
    void SetDebugCheckEnabled(bool) override {}
    void ShowStatus(const QString&) override {}
    bool LoopChecked() const override { return loop_; }
    bool HexChecked() const override { return true; }
    int MainTabIndex() const override { return 0; }

private:
    bool loop_;
    QEventLoop& eventLoop_;
    bool running_ = false;
};

void PrintRun(const TRequestTable& table, int index) {
    const TRequestRecord& record = table.RecordAt(index);
    PrintFields({QString::number(index), record.AsString(RequestField::NAME),
                 record.AsString(RequestField::RESULT), record.AsString(RequestField::RESULT_MSG),
                 record.AsString(RequestField::DATA),
                 record.AsString(RequestField::RESPONSE_TIME)});
}

void PrintResultTables(TRequestTable& table, TResultTable& results) {
    for (int index = 0; index < table.RecordCount(); ++index) {
        table.MoveTo(index); // refreshes the result table
        std::printf("\n# %d %s\n", index, table.AsString(RequestField::NAME).toUtf8().constData());
        for (int row = 0; row < results.RowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < results.ColumnCount(); ++column)
                cells << results.Cell(row, column);
            PrintFields(cells);
        }
    }
}

bool EveryOutcomeOk(const TRequestTable& table) {
    for (const TRequestRecord& record : table.Records()) {
        if (record.AsInteger(RequestField::RESULT) != 1)
            return false;
    }
    return true;
}

int RunFile(const RunOptions& options) {
    int argc = 1;
    char name[] = "corvanel-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    TRequestTable table;
    table.LoadFromFile(options.file);
    if (table.IsEmpty())
        return 0;

    TResultTable results(table);
    TTracker tracker;
    TFrameLog frames;
    QEventLoop eventLoop;
    CliCycleView view(options.passes > 1, eventLoop);
    RequestCycleHooks hooks = MakeCycleHooks(table, results, tracker, frames);
    TRequestCycle* running = nullptr;
    int passes = 0;
    hooks.runFinished = [&](int index) {
        PrintRun(table, index);
        std::fflush(stdout);
        // "Stop" clicked during the last run of the last pass ends the cycle after it.
        if (index == table.RecordCount() - 1 && ++passes == options.passes && options.passes > 1)
            running->RequestAllBtnClick();
    };
    TRequestCycle cycle(
        table, view, std::move(hooks),
        std::make_unique<QtCycleTimer>([&running] { running->RequestTimerTimer(); }),
        std::make_unique<QtCycleTimer>([&running] { running->RequestAllTimerTimer(); }));
    running = &cycle;
    table.SetAfterScroll([&cycle] { cycle.DatabaseAfterScroll(); });

    TcpTimeouts timeouts;
    timeouts.SetRequestTimeout(options.requestTimeout);
    timeouts.SetConnectTimeout(options.connectTimeout);
    CreateTcpClient();
    TcpRequestExecutor tcp(timeouts);
    cycle.SetExecutor(TransportKind::Tcp, &tcp);

    cycle.RequestAllBtnClick();
    eventLoop.exec();
    FreeTcpClient();

    if (options.table)
        PrintResultTables(table, results);
    if (options.saveTo)
        table.SaveToFile(*options.saveTo);
    return EveryOutcomeOk(table) ? 0 : 1;
}

} // namespace

int RunCommand(const CommandArgs& args) {
    RunOptions options;
    try {
        options = ParseRunOptions(args);
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli run: %s\n", error.what());
        return 2;
    }
    if (!QFileInfo::exists(options.file)) {
        std::fprintf(stderr, "corvanel-cli run: %s: no such file\n",
                     options.file.toLocal8Bit().constData());
        return 1;
    }
    try {
        return RunFile(options);
    } catch (const RequestFileError& error) {
        std::fprintf(stderr, "corvanel-cli run: %s\n", error.what());
        return 1;
    }
}
