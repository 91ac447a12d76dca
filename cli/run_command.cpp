// corvanel-cli run: a request file through the same cycle as "Request all", with "Loop" for
// more than one pass, one line per run, and the decoded result tables at the end, with the
// columns of the value formats named by --formats after the fixed ones, each device's requests
// side by side with --parallel (one lane per IP and port; a serial line is one lane), the
// statistics of each request with --stats, every run recorded to a CSV file with --record, and the
// trend chart's points of the rows named by --plot written to a CSV file with --plot-csv; the
// requests named by --watch show their result tables after each of their runs, as their windows do.
// Over TCP each record goes to its own address and port; with --serial all go over that one line.

#include "app/session.h"
#include "cli/cli_cycle_view.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "execution/poll_interval.h"
#include "execution/qt_cycle_timer.h"
#include "platform/atomic_file.h"
#include "requests/request_file.h"

#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

namespace {

// A row of the trend chart: value `row` (from 0) of request `index` (from 0) of the file.
struct PlotSpec {
    int index = 0;
    int row = 0;
    PlotFormat format;
};

struct RunOptions {
    QString file;
    int passes = 1;
    std::optional<QString> saveTo;
    bool table = false;
    bool stats = false;
    // One object per line for each run, then one with the statistics and tables asked for.
    bool json = false;
    std::optional<QString> recordTo;
    std::vector<PlotSpec> plots;
    QString plotCsv;
    // The requests (indexes from 0) whose result tables follow each of their runs.
    std::vector<int> watches;
    std::vector<ValueFormat> formats;
    AddressNotation addresses = AddressNotation::Protocol;
    // The wait between two runs, as the setup dialogs' "Poll interval".
    int intervalMs = kFirstTickMs;
    // The serial line; without it every record goes over TCP to its own address and port.
    std::optional<SerialSettings> serial;
    TcpTimeouts timeouts;
};

OptionNames RunOptionNames() {
    OptionNames names{{"--loop", "--save", "--serial", "--formats", kAddressesOption, "--interval",
                       "--record", "--plot", "--plot-csv", "--watch", "--idle-close"},
                      {"--table", "--stats", "--keep-connection", "--parallel", kJsonFlag}};
    AddTcpSetupOptions(names);
    names.valued.insert(SerialLineOptions().begin(), SerialLineOptions().end());
    return names;
}

std::vector<ValueFormat> Formats(const Options& options) {
    const auto list = options.find("--formats");
    if (list == options.end())
        return {};
    if (!options.contains("--table") && !options.contains("--watch"))
        throw ArgumentError("--formats needs --table or --watch");
    QStringList unknown;
    std::vector<ValueFormat> formats =
        ReadValueFormatList(QString::fromLocal8Bit(list->second.c_str()), &unknown);
    if (!unknown.isEmpty())
        throw ArgumentError("unknown format " + unknown.front().toStdString());
    if (formats.empty())
        throw ArgumentError("--formats needs at least one format");
    return formats;
}

// The tables and the plot's CSV header name addresses; nothing else a run prints does.
AddressNotation Addresses(const Options& options) {
    if (options.contains(kAddressesOption) && !options.contains("--table") &&
        !options.contains("--watch") && !options.contains("--plot"))
        throw ArgumentError("--addresses needs --table, --watch or --plot");
    return AddressesOption(options);
}

// INDEX:ROW or INDEX:ROW:FORMAT.
PlotSpec ParsePlotSpec(const QString& text) {
    const QStringList parts = text.split(u':');
    bool indexOk = false;
    bool rowOk = false;
    PlotSpec spec;
    if (parts.size() == 2 || parts.size() == 3) {
        spec.index = parts[0].toInt(&indexOk);
        spec.row = parts[1].toInt(&rowOk);
    }
    if (!indexOk || !rowOk || spec.index < 0 || spec.row < 0)
        throw ArgumentError("--plot takes INDEX:ROW[:FORMAT], not " + text.toStdString());
    if (parts.size() == 3) {
        const std::optional<PlotFormat> format = ParsePlotFormat(parts[2]);
        if (!format)
            throw ArgumentError("--plot: unknown format " + parts[2].toStdString());
        spec.format = *format;
    }
    return spec;
}

void ParsePlots(const Options& options, RunOptions& run) {
    const auto plots = options.find("--plot");
    const auto csv = options.find("--plot-csv");
    if ((plots == options.end()) != (csv == options.end()))
        throw ArgumentError("--plot and --plot-csv go together");
    if (plots == options.end())
        return;
    for (const QString& spec :
         QString::fromLocal8Bit(plots->second.c_str()).split(u',', Qt::SkipEmptyParts))
        run.plots.push_back(ParsePlotSpec(spec.trimmed()));
    if (run.plots.empty())
        throw ArgumentError("--plot needs at least one row");
    run.plotCsv = QString::fromLocal8Bit(csv->second.c_str());
}

void ParseWatches(const Options& options, RunOptions& run) {
    const auto list = options.find("--watch");
    if (list == options.end())
        return;
    for (const QString& text :
         QString::fromLocal8Bit(list->second.c_str()).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int index = text.trimmed().toInt(&ok);
        if (!ok || index < 0)
            throw ArgumentError("--watch takes request indexes from 0, not " + text.toStdString());
        run.watches.push_back(index);
    }
    if (run.watches.empty())
        throw ArgumentError("--watch needs at least one request");
}

const std::set<std::string_view>& KeptConnectionOptions() {
    static const std::set<std::string_view> names{"--keep-connection", "--idle-close"};
    return names;
}

void ParseKeptConnection(const Options& options, TcpTimeouts& timeouts) {
    timeouts.SetKeepConnection(options.contains("--keep-connection"));
    if (options.contains("--idle-close") && !timeouts.KeepConnection())
        throw ArgumentError("--idle-close needs --keep-connection");
    timeouts.SetIdleCloseMs(RangedOption(options, "--idle-close", TcpTimeouts::kDefaultIdleMs,
                                         TcpTimeouts::kMinIdleMs, TcpTimeouts::kMaxIdleMs));
}

int IntervalMs(const Options& options) {
    return RangedOption(options, "--interval", kFirstTickMs, PollInterval::kMinMs,
                        PollInterval::kMaxMs);
}

int Passes(const Options& options) {
    return RangedOption(options, "--loop", 1, 1, std::numeric_limits<int>::max());
}

// The files a run writes go into folders that exist and never over what it reads; --save may
// name the request file itself, which it writes back with the outcomes as "Save" does.
void CheckOutputs(const Options& options, const std::string& requestFile) {
    std::vector<std::string> inputs = TlsFiles(options);
    if (const auto save = options.find("--save"); save != options.end())
        CheckOutputFile("--save", save->second, inputs);
    inputs.push_back(requestFile);
    for (const char* name : {"--record", "--plot-csv"}) {
        if (const auto output = options.find(name); output != options.end())
            CheckOutputFile(name, output->second, inputs);
    }
}

RunOptions ParseRunOptions(const CommandArgs& args) {
    if (args.empty() || args.front().starts_with("--"))
        throw ArgumentError("FILE.Req is missing");
    const Options options = ParseOptions(std::span(args).subspan(1), RunOptionNames());
    RunOptions run;
    run.file = QString::fromLocal8Bit(args.front().c_str());
    run.passes = Passes(options);
    CheckOutputs(options, args.front());
    if (const auto save = options.find("--save"); save != options.end())
        run.saveTo = QString::fromLocal8Bit(save->second.c_str());
    run.table = options.contains("--table");
    run.stats = options.contains("--stats");
    run.json = options.contains(kJsonFlag);
    if (const auto record = options.find("--record"); record != options.end())
        run.recordTo = QString::fromLocal8Bit(record->second.c_str());
    run.formats = Formats(options);
    run.addresses = Addresses(options);
    ParsePlots(options, run);
    ParseWatches(options, run);
    run.intervalMs = IntervalMs(options);
    if (const auto device = options.find("--serial"); device != options.end()) {
        RejectOptions(options, TcpSetupOptions(), " is for TCP, not --serial");
        run.serial = ParseSerialSettings(device->second, options);
        RejectOptions(options, KeptConnectionOptions(), " is for TCP, not --serial");
    } else {
        RejectOptions(options, SerialLineOptions(), " needs --serial");
        run.timeouts = ParseTcpTimeouts(options);
        ParseKeptConnection(options, run.timeouts);
    }
    run.timeouts.SetPollSideBySide(options.contains("--parallel"));
    return run;
}

void PrintFields(const QStringList& fields) {
    std::printf("%s\n", fields.join(u'\t').toUtf8().constData());
}

void PrintRun(const TRequestTable& table, int index) {
    const TRequestRecord& record = table.RecordAt(index);
    PrintFields({QString::number(index), record.AsString(RequestField::NAME),
                 record.AsString(RequestField::RESULT), record.AsString(RequestField::RESULT_MSG),
                 record.AsString(RequestField::DATA),
                 record.AsString(RequestField::RESPONSE_TIME)});
}

void PrintTable(const TResultTable& results) {
    for (int row = 0; row < results.RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < results.ColumnCount(); ++column)
            cells << results.Cell(row, column);
        PrintFields(cells);
    }
}

void PrintResultTables(TRequestTable& table, TResultTable& results) {
    for (int index = 0; index < table.RecordCount(); ++index) {
        table.MoveTo(index); // refreshes the result table
        std::printf("\n# %d %s\n", index, table.AsString(RequestField::NAME).toUtf8().constData());
        PrintTable(results);
    }
}

// "# watch INDEX<TAB>NAME<TAB>new|old<TAB>READ_AT", then the table: "old" when the run gave no
// values and the table keeps those of the last good run, read at READ_AT (empty: before the
// command started).
void PrintWatch(const TRequestTable& table, int index, const TRequestWatch& watch) {
    const std::optional<QDateTime>& readAt = watch.LastGoodRead();
    std::printf("# watch ");
    PrintFields({QString::number(index), table.RecordAt(index).AsString(RequestField::NAME),
                 watch.Stale() ? QStringLiteral("old") : QStringLiteral("new"),
                 readAt ? readAt->toString(Qt::ISODateWithMs) : QString()});
    PrintTable(watch.Results);
}

// False, with the reason on stderr, for a request the file does not have.
bool OpenWatches(const RunOptions& options, TSession& session) {
    for (const int index : options.watches) {
        if (index >= session.Database.RecordCount()) {
            std::fprintf(stderr, "corvanel-cli run: --watch: the file has no request %d\n", index);
            return false;
        }
        TRequestWatch& watch = *session.Watches.Open(session.Database.KeyAt(index));
        watch.Results.SetValueFormats(options.formats);
    }
    return true;
}

void PrintStatistics(const TRequestTable& table, const TRequestStatistics& statistics) {
    std::printf("\n# Statistics\n");
    PrintFields(StatisticsHeader());
    for (int index = 0; index < table.RecordCount(); ++index)
        PrintFields(StatisticsCells(StatisticsRequestName(table.RecordAt(index)),
                                    statistics.Of(table.KeyAt(index))));
}

QJsonArray TableJson(const TResultTable& results) {
    QJsonArray rows;
    for (int row = 0; row < results.RowCount(); ++row) {
        QJsonArray cells;
        for (int column = 0; column < results.ColumnCount(); ++column) {
            const QString cell = results.Cell(row, column);
            // Hex 1305 or Binary 0101 read as decimal numbers would be other values.
            if (results.TextCell(row, column))
                cells.append(cell.isEmpty() ? QJsonValue() : QJsonValue(cell));
            else
                cells.append(JsonCell(cell));
        }
        rows.append(cells);
    }
    return rows;
}

QJsonObject RunJson(const TRequestTable& table, int index, const TRequestWatch* watch) {
    const TRequestRecord& record = table.RecordAt(index);
    QJsonObject object{{"index", index},
                       {"name", record.AsString(RequestField::NAME)},
                       {"result", record.AsInteger(RequestField::RESULT)},
                       {"message", record.AsString(RequestField::RESULT_MSG)},
                       {"data", JsonData(record.AsString(RequestField::DATA))},
                       {"response_ms", ResponseMs(record.AsString(RequestField::RESPONSE_TIME))}};
    if (watch) {
        const std::optional<QDateTime>& readAt = watch->LastGoodRead();
        object["watch"] =
            QJsonObject{{"state", watch->Stale() ? "old" : "new"},
                        {"read_at", readAt ? QJsonValue(readAt->toString(Qt::ISODateWithMs))
                                           : QJsonValue(QJsonValue::Null)},
                        {"rows", TableJson(watch->Results)}};
    }
    return object;
}

QJsonObject StatisticsJson(const TRequestTable& table, const TRequestStatistics& statistics) {
    const auto optional = [](const std::optional<qint64>& ms) {
        return ms ? QJsonValue(*ms) : QJsonValue(QJsonValue::Null);
    };
    QJsonArray requests;
    for (int index = 0; index < table.RecordCount(); ++index) {
        const RequestStatistics figures = statistics.Of(table.KeyAt(index));
        const std::optional<double> mean = figures.MeanMs();
        requests.append(
            QJsonObject{{"index", index},
                        {"name", StatisticsRequestName(table.RecordAt(index))},
                        {"sent", figures.sent},
                        {"success", figures.successes},
                        {"exception", figures.exceptions},
                        {"no_answer", figures.noAnswers},
                        {"connection_failure", figures.connectionFailures},
                        {"other_error", figures.otherErrors},
                        {"last_ms", optional(figures.lastMs)},
                        {"min_ms", optional(figures.minMs)},
                        {"mean_ms", mean ? QJsonValue(*mean) : QJsonValue(QJsonValue::Null)},
                        {"max_ms", optional(figures.maxMs)}});
    }
    return {{"statistics", requests}};
}

QJsonArray ResultTablesJson(TRequestTable& table, TResultTable& results) {
    QJsonArray tables;
    for (int index = 0; index < table.RecordCount(); ++index) {
        table.MoveTo(index); // refreshes the result table
        tables.append(QJsonObject{{"index", index},
                                  {"name", table.AsString(RequestField::NAME)},
                                  {"rows", TableJson(results)}});
    }
    return tables;
}

// The closing object of --json: the runs when they were kept for one document, and the
// statistics and tables asked for; nothing when there is none of them.
void PrintJsonSummary(const RunOptions& options, TRequestTable& table, TSession& session,
                      const std::optional<QJsonArray>& runs) {
    if (!runs && !options.stats && !options.table)
        return;
    QJsonObject summary;
    if (options.stats)
        summary = StatisticsJson(table, session.Watch.Statistics);
    if (options.table)
        summary["tables"] = ResultTablesJson(table, session.Results);
    if (runs)
        summary["runs"] = *runs;
    PrintJson(summary);
}

// False, with the reason on stderr, for a request the file does not have.
bool PlotRows(const RunOptions& options, const TRequestTable& table, TTrendChart& chart) {
    for (const PlotSpec& plot : options.plots) {
        if (plot.index >= table.RecordCount()) {
            std::fprintf(stderr, "corvanel-cli run: --plot: the file has no request %d\n",
                         plot.index);
            return false;
        }
        chart.Plot(table.RecordAt(plot.index), table.KeyAt(plot.index), plot.row, plot.format);
    }
    return true;
}

bool WritePlotCsv(const QString& path, const TTrendChart& chart) {
    try {
        WriteFileAtomically(path, chart.CsvText());
        return true;
    } catch (const AtomicFileError& error) {
        std::fprintf(stderr, "corvanel-cli run: %s: %s\n", path.toLocal8Bit().constData(),
                     error.what());
        return false;
    }
}

int RunFile(const RunOptions& options) {
    QEventLoop eventLoop;
    const TransportKind transport = options.serial ? TransportKind::Serial : TransportKind::Tcp;
    CliCycleView view(options.passes, transport, options.intervalMs);
    // The view outlives the session's cycle, which shows itself there.
    TSession session(options.serial ? SerialLineTransport(*options.serial) : TcpTransport());
    TRequestTable& table = session.Database;
    if (const QString warning = table.LoadFromFile(options.file); !warning.isEmpty())
        std::fprintf(stderr, "corvanel-cli run: %s\n", warning.toUtf8().constData());
    TRunWatch& watch = session.Watch;
    session.SetAddressNotation(options.addresses);
    if (!PlotRows(options, table, watch.Trend) || !OpenWatches(options, session))
        return 2;
    if (options.recordTo) {
        if (const std::optional<QString> error = watch.Recording.Start(*options.recordTo)) {
            std::fprintf(stderr, "corvanel-cli run: %s: %s\n",
                         options.recordTo->toLocal8Bit().constData(),
                         error->toLocal8Bit().constData());
            return 1;
        }
    }
    bool recordingFailed = false;
    watch.recordingFailed = [&options, &recordingFailed](const QString& message) {
        // The walk goes on; the exit code tells that the file misses runs.
        recordingFailed = true;
        std::fprintf(stderr, "corvanel-cli run: recording to %s stopped: %s\n",
                     options.recordTo->toLocal8Bit().constData(),
                     message.toLocal8Bit().constData());
    };
    // A single pass is one document, which any JSON reader takes whole; a loop gives an object
    // per run as it ends.
    std::optional<QJsonArray> runs;
    if (options.json && options.passes == 1)
        runs.emplace();
    if (table.IsEmpty()) {
        if (runs)
            PrintJsonSummary(options, table, session, runs);
        return 0;
    }

    session.Results.SetValueFormats(options.formats);
    session.TcpTimeoutSettings = options.timeouts;
    RequestCycleHooks hooks;
    hooks.cycleEnded = [&eventLoop] { eventLoop.quit(); };
    int passes = 0;
    const bool sequential = !options.timeouts.PollSideBySide() || options.serial;
    // Every run of every pass counts: a loop whose last pass went well failed when an earlier
    // run did.
    bool everyRunSucceeded = true;
    hooks.runFinished = [&](int index) {
        everyRunSucceeded =
            everyRunSucceeded &&
            table.RecordAt(index).AsInteger(RequestField::RESULT) == OutcomeCode(Outcome::Success);
        const TRequestWatch* watched = session.Watches.Of(table.KeyAt(index));
        if (runs) {
            runs->append(RunJson(table, index, watched));
        } else if (options.json) {
            PrintJson(RunJson(table, index, watched));
        } else {
            PrintRun(table, index);
            if (watched)
                PrintWatch(table, index, *watched);
        }
        std::fflush(stdout);
        // "Stop" clicked during the last run of the last pass ends the cycle after it; side by
        // side, each device ends after its own passes.
        if (sequential && index == table.RecordCount() - 1 && ++passes == options.passes &&
            options.passes > 1)
            session.Cycle().RequestAllBtnClick();
    };
    session.StartCycle(view, std::move(hooks), MakeQtCycleTimer);

    session.Cycle().RequestAllBtnClick();
    eventLoop.exec();

    watch.Recording.Stop();
    if (options.json) {
        PrintJsonSummary(options, table, session, runs);
    } else {
        if (options.stats)
            PrintStatistics(table, watch.Statistics);
        if (options.table)
            PrintResultTables(table, session.Results);
    }
    if (options.saveTo)
        table.SaveToFile(*options.saveTo);
    const bool plotWritten = options.plots.empty() || WritePlotCsv(options.plotCsv, watch.Trend);
    return everyRunSucceeded && !recordingFailed && plotWritten ? 0 : 1;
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
