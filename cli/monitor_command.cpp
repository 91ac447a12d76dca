// corvanel-cli monitor: listens to a serial line (or a serial device server's stream) without
// ever sending, or plays back a capture of one, and prints one line per exchange: when, slave,
// function, address, count, values, exception, response time, what went wrong and the bytes;
// then the traffic of each slave and the faults of the line.

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "modbus_rtu/bus_monitor.h"
#include "modbus_rtu/serial_link.h"
#include "platform/atomic_file.h"
#include "platform/line_listener.h"
#include "platform/port_claims.h"
#include "results/monitor_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

struct MonitorOptions {
    std::optional<SerialSettings> serial;
    std::string replay;
    std::string capture;
    std::string csv;
    bool json = false;
    int durationS = 0;
};

std::atomic<bool> interrupted{false};

// The files the monitor writes go into folders that exist and never over the capture it plays
// or the device it listens to.
void CheckOutputs(const MonitorOptions& options) {
    const std::vector<std::string> inputs{options.serial ? PortDevicePath(options.serial->Port)
                                                         : options.replay};
    if (!options.capture.empty())
        CheckOutputFile("--capture", options.capture, inputs);
    if (!options.csv.empty())
        CheckOutputFile("--csv", options.csv, inputs);
}

MonitorOptions ParseMonitorOptions(const CommandArgs& args) {
    OptionNames names{{"--serial", "--replay", "--capture", "--csv", "--duration"}, {"--json"}};
    names.valued.insert(SerialLineOptions().begin(), SerialLineOptions().end());
    const Options options = ParseOptions(args, names);
    MonitorOptions monitor;
    const bool serial = options.contains("--serial");
    if (serial == options.contains("--replay"))
        throw ArgumentError("give --serial DEVICE or --replay FILE");
    if (serial) {
        monitor.serial = ParseSerialSettings(options.at("--serial"), options);
        monitor.durationS = RangedOption(options, "--duration", 0, 1, 31 * 24 * 3600);
        if (const auto capture = options.find("--capture"); capture != options.end())
            monitor.capture = capture->second;
    } else {
        monitor.replay = options.at("--replay");
        RejectOptions(options, SerialLineOptions(), " is for --serial, not --replay");
        RejectOptions(options, {"--capture", "--duration"}, " is for --serial, not --replay");
    }
    if (const auto csv = options.find("--csv"); csv != options.end())
        monitor.csv = csv->second;
    monitor.json = options.contains("--json");
    CheckOutputs(monitor);
    return monitor;
}

const QStringList kColumns{"time",   "slave",     "function",    "address", "count",
                           "values", "exception", "response_ms", "fault",   "bytes"};

QStringList Cells(const MonitoredExchange& exchange) {
    return MonitorCells(exchange, {}) << MonitorBytesText(exchange);
}

QJsonObject Json(const MonitoredExchange& exchange) {
    QJsonObject object;
    const QStringList cells = Cells(exchange);
    for (qsizetype column = 0; column < kColumns.size(); ++column) {
        if (cells[column].isEmpty())
            continue;
        bool number = false;
        const double value = cells[column].toDouble(&number);
        object[kColumns[column]] = number && column != 0 ? QJsonValue(value) : cells[column];
    }
    QJsonArray values;
    for (const std::uint16_t value : exchange.values)
        values.append(value);
    object[QStringLiteral("values")] = values;
    return object;
}

QString CsvCell(const QString& cell) {
    QString quoted = cell;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvLine(const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells)
        quoted << CsvCell(cell);
    return quoted.join(u',') + u'\n';
}

void PrintLine(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void PrintSummary(const TBusMonitor& monitor, bool json) {
    const LineFaults& faults = monitor.Faults();
    if (json) {
        QJsonArray slaves;
        for (const auto& [slave, traffic] : monitor.Traffic())
            slaves.append(QJsonObject{{"slave", slave},
                                      {"requests", traffic.requests},
                                      {"answers", traffic.answers},
                                      {"exceptions", traffic.exceptions},
                                      {"no_answer", traffic.noAnswers},
                                      {"min_ms", traffic.minResponseUs / 1000.0},
                                      {"mean_ms", traffic.MeanResponseUs() / 1000.0},
                                      {"max_ms", traffic.maxResponseUs / 1000.0}});
        const QJsonObject summary{{"slaves", slaves},
                                  {"crc_errors", faults.crcErrors},
                                  {"cut_frames", faults.cutFrames},
                                  {"noise_bytes", faults.noiseBytes},
                                  {"answers_without_request", faults.answersWithoutRequest}};
        PrintLine(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"summary", summary}}).toJson(QJsonDocument::Compact)));
        return;
    }
    PrintLine(QStringLiteral("\n# Slaves\nslave\trequests\tanswers\texceptions\tno answer\tmin "
                             "ms\tmean ms\tmax ms"));
    for (const auto& [slave, traffic] : monitor.Traffic())
        PrintLine(QStringList{
            QString::number(slave), QString::number(traffic.requests),
            QString::number(traffic.answers), QString::number(traffic.exceptions),
            QString::number(traffic.noAnswers), MonitorMsText(traffic.minResponseUs),
            MonitorMsText(traffic.MeanResponseUs()), MonitorMsText(traffic.maxResponseUs)}
                      .join(u'\t'));
    PrintLine(QStringLiteral("\n# Line\ncrc errors\tcut frames\tnoise bytes\tanswers without "
                             "request\n%1\t%2\t%3\t%4")
                  .arg(faults.crcErrors)
                  .arg(faults.cutFrames)
                  .arg(faults.noiseBytes)
                  .arg(faults.answersWithoutRequest));
}

// Listens until the duration ends or Ctrl-C; false when the line went away.
bool ListenLive(const MonitorOptions& options, TBusMonitor& monitor) {
    const int baud = BaudRateValue(*options.serial);
    TLineListener listener(*options.serial, FrameSilenceUs(baud));
    PrintLine(QStringLiteral("# listening on %1 at %2 baud")
                  .arg(QString::fromStdString(options.serial->Port))
                  .arg(baud));
    std::optional<TLineCaptureWriter> capture;
    if (!options.capture.empty())
        capture.emplace(options.capture, baud);
    std::signal(SIGINT, [](int) { interrupted = true; });
    std::signal(SIGTERM, [](int) { interrupted = true; });
    const std::int64_t untilUs = options.durationS > 0
                                     ? LineClockUs() + std::int64_t{options.durationS} * 1000000
                                     : std::numeric_limits<std::int64_t>::max();
    return listener.Monitor(
        monitor, untilUs, [] { return interrupted.load(); },
        [&capture](std::int64_t atUs, std::span<const std::uint8_t> bytes) {
            if (capture)
                capture->Write(atUs, bytes);
        });
}

} // namespace

int MonitorCommand(const CommandArgs& args) {
    MonitorOptions options;
    try {
        options = ParseMonitorOptions(args);
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli monitor: %s\n", error.what());
        return 2;
    }
    QString csv = CsvLine(kColumns);
    try {
        const int baud =
            options.serial ? BaudRateValue(*options.serial) : LineCaptureBaud(options.replay);
        TBusMonitor monitor(baud);
        monitor.onExchange = [&options, &csv](const MonitoredExchange& exchange) {
            const QStringList cells = Cells(exchange);
            csv += CsvLine(cells);
            PrintLine(options.json
                          ? QString::fromUtf8(
                                QJsonDocument(Json(exchange)).toJson(QJsonDocument::Compact))
                          : cells.join(u'\t'));
        };
        bool lineStayed = true;
        if (options.serial) {
            lineStayed = ListenLive(options, monitor);
        } else {
            monitor.Finish(ReplayLineCapture(
                options.replay,
                [&monitor](std::int64_t atUs, std::span<const std::uint8_t> bytes) {
                    monitor.Feed(atUs, bytes);
                },
                [&monitor](std::int64_t atUs) { monitor.Silence(atUs); }));
        }
        PrintSummary(monitor, options.json);
        if (!options.csv.empty())
            WriteFileAtomically(QString::fromLocal8Bit(options.csv.c_str()), csv.toUtf8());
        if (!lineStayed)
            std::fprintf(stderr, "corvanel-cli monitor: the line went away\n");
        return lineStayed ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvanel-cli monitor: %s\n", error.what());
        return 1;
    }
}
