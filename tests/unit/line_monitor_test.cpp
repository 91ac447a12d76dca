// The monitor window's logic without a window: batches of decoded exchanges into the table,
// the filters, the pause, the per-slave summary and the CSV.

#include "results/line_monitor.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/qt_application.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::Framed;
// (slave, function) of a row; noise has neither.
using Row = std::pair<int, int>;
constexpr Row kNoise{-1, -1};
constexpr int kBaud = 9600;

// The conversation as the listener hands it over: each frame 10 ms after the one before.
MonitorBatch Decoded(const std::vector<Bytes>& frames) {
    TBusMonitor monitor(kBaud);
    MonitorBatch batch;
    monitor.onExchange = [&batch](const MonitoredExchange& exchange) {
        batch.exchanges.push_back(exchange);
    };
    std::int64_t atUs = 1'800'000'000'000'000;
    for (const Bytes& frame : frames) {
        atUs += 10000;
        monitor.Feed(atUs, frame);
        monitor.Silence(atUs + FrameSilenceUs(kBaud));
    }
    monitor.Finish(atUs + 100000);
    batch.traffic = monitor.Traffic();
    batch.faults = monitor.Faults();
    return batch;
}

// Noise; a read of two registers that hold the float 1.5; a read of slave 2; a write; an
// exception; a slave that does not answer; three coils.
MonitorBatch Conversation() {
    return Decoded({{0xFF, 0xFF},
                    Framed({1, 3, 0, 100, 0, 2}),
                    Framed({1, 3, 4, 0x3F, 0xC0, 0, 0}),
                    Framed({2, 4, 0, 0, 0, 1}),
                    Framed({2, 4, 2, 0xFF, 0xFE}),
                    Framed({1, 6, 0, 9, 0, 5}),
                    Framed({1, 6, 0, 9, 0, 5}),
                    Framed({1, 3, 0, 200, 0, 1}),
                    Framed({1, 0x83, 2}),
                    Framed({3, 1, 0, 0, 0, 3}),
                    Framed({2, 1, 0, 0, 0, 3}),
                    Framed({2, 1, 1, 0x05})});
}

const std::vector<Row> kAllRows{kNoise, {1, 3}, {2, 4}, {1, 6}, {1, 3}, {3, 1}, {2, 1}};

std::vector<Row> Rows(const TMonitorTable& table) {
    std::vector<Row> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        const MonitoredExchange& exchange = table.Exchange(row);
        rows.emplace_back(exchange.raw.empty() ? exchange.slave : -1,
                          exchange.raw.empty() ? exchange.function : -1);
    }
    return rows;
}

QString Shown(const TMonitorTable& table, int row, int column) {
    return table.data(table.index(row, column), Qt::DisplayRole).toString();
}

// A CSV text back into its cells: quoted cells may hold commas, quotes and line ends.
std::vector<QStringList> ParseCsv(const QString& text) {
    std::vector<QStringList> lines;
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (quoted) {
            if (c == u'"' && at + 1 < text.size() && text[at + 1] == u'"')
                cell += text[++at];
            else if (c == u'"')
                quoted = false;
            else
                cell += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            cells << std::exchange(cell, {});
        } else if (c == u'\n') {
            cells << std::exchange(cell, {});
            lines.push_back(std::exchange(cells, {}));
        } else {
            cell += c;
        }
    }
    return lines;
}

TEST(LineMonitorTest, FiltersBySlaveAndFunction) {
    TLineMonitor monitor({});
    monitor.Deliver(Conversation());
    ASSERT_EQ(Rows(monitor.Table()), kAllRows);
    EXPECT_EQ(monitor.Slaves(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(monitor.Functions(), (std::set<int>{1, 3, 4, 6}));
    const struct {
        std::optional<int> slave;
        std::optional<int> function;
        std::vector<Row> rows;
    } cases[] = {
        {std::nullopt, std::nullopt, kAllRows},
        {1, std::nullopt, {{1, 3}, {1, 6}, {1, 3}}},
        {2, std::nullopt, {{2, 4}, {2, 1}}},
        {std::nullopt, 3, {{1, 3}, {1, 3}}},
        {2, 1, {{2, 1}}},
        {2, 3, {}},
        {9, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slave.value_or(-1) << "/" << c.function.value_or(-1));
        monitor.SetSlaveFilter(c.slave);
        monitor.SetFunctionFilter(c.function);
        EXPECT_EQ(Rows(monitor.Table()), c.rows);
    }
    // New exchanges meet the filter in force.
    monitor.SetSlaveFilter(2);
    monitor.SetFunctionFilter(std::nullopt);
    monitor.Deliver(Conversation());
    EXPECT_EQ(Rows(monitor.Table()), (std::vector<Row>{{2, 4}, {2, 1}, {2, 4}, {2, 1}}));
}

TEST(LineMonitorTest, ThePausedTableStandsWhileTheCountsGoOnAndResumeShowsWhatCame) {
    MonitorBatch first = Conversation();
    MonitorBatch second;
    second.exchanges.assign(first.exchanges.begin() + 3, first.exchanges.end());
    first.exchanges.resize(3);
    second.traffic = first.traffic;
    second.faults = first.faults;
    first.traffic.erase(3);

    TLineMonitor monitor({});
    monitor.Deliver(first);
    monitor.SetPaused(true);
    monitor.Deliver(second);
    EXPECT_EQ(Rows(monitor.Table()), std::vector<Row>(kAllRows.begin(), kAllRows.begin() + 3));
    EXPECT_EQ(monitor.ExchangeCount(), 7);
    EXPECT_EQ(monitor.HeldCount(), 4);
    EXPECT_EQ(monitor.Summary().rowCount(), 3) << "the summary counts while paused";

    // A filter chosen while paused filters what was shown, not what was held.
    monitor.SetSlaveFilter(1);
    EXPECT_EQ(Rows(monitor.Table()), (std::vector<Row>{{1, 3}}));
    monitor.SetSlaveFilter(std::nullopt);

    monitor.SetPaused(false);
    EXPECT_EQ(Rows(monitor.Table()), kAllRows);
    EXPECT_EQ(monitor.HeldCount(), 0);
}

TEST(LineMonitorTest, SummaryPerSlave) {
    TLineMonitor monitor({});
    monitor.Deliver(Conversation());
    const TMonitorSummary& summary = monitor.Summary();
    ASSERT_EQ(summary.rowCount(), 3);
    const auto row = [&summary](int index) {
        QStringList cells;
        for (int column = 0; column <= TMonitorSummary::NoAnswer; ++column)
            cells << summary.Cell(index, column);
        return cells.join(u',');
    };
    // slave, requests, answers, exceptions, no answer
    EXPECT_EQ(row(0), "1,3,3,1,0");
    EXPECT_EQ(row(1), "2,2,2,0,0");
    EXPECT_EQ(row(2), "3,1,0,0,1");
    const double min = summary.Cell(0, TMonitorSummary::MinMs).toDouble();
    const double mean = summary.Cell(0, TMonitorSummary::MeanMs).toDouble();
    const double max = summary.Cell(0, TMonitorSummary::MaxMs).toDouble();
    EXPECT_GT(min, 0);
    EXPECT_LE(min, mean);
    EXPECT_LE(mean, max);
    EXPECT_TRUE(summary.Cell(2, TMonitorSummary::MeanMs).isEmpty()) << "no answer, no time";
    EXPECT_EQ(monitor.Faults().noiseBytes, 2);
}

TEST(LineMonitorTest, ValuesInTheChosenFormatBitsStayBits) {
    TLineMonitor monitor({});
    monitor.Deliver(Conversation());
    const TMonitorTable& table = monitor.Table();
    const struct {
        const char* format;
        const char* registers; // row 1, two registers
        const char* word;      // row 2, one register
        const char* coils;     // row 6
    } cases[] = {
        {"uint16", "16320|0", "65534", "1|0|1"},
        {"int16", "16320|0", "-2", "1|0|1"},
        // One register holds no 32- or 64-bit value: the cell stays empty, never padded.
        {"float32-abcd", "1.5", "", "1|0|1"},
        {"int32-abcd", "1069547520", "", "1|0|1"},
        {"float64-abcd", "", "", "1|0|1"},
        {"ascii", "?.|..", "..", "1|0|1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        monitor.SetValueFormat(*ParseWriteFormat(QString::fromLatin1(c.format)));
        EXPECT_EQ(Shown(table, 1, TMonitorTable::Values), c.registers);
        EXPECT_EQ(Shown(table, 2, TMonitorTable::Values), c.word);
        EXPECT_EQ(Shown(table, 6, TMonitorTable::Values), c.coils);
    }
}

// A request that gets no answer is judged only when the next one comes; what the line carried
// in between still follows it.
TEST(LineMonitorTest, RowsStayInTheOrderOfTheirRequests) {
    TLineMonitor monitor({});
    monitor.Deliver(Decoded({Framed({3, 1, 0, 0, 0, 3}),
                             {0xFF, 0xFF},
                             Framed({2, 3, 2, 0, 7}),
                             Framed({1, 3, 0, 100, 0, 1}),
                             {0xFE},
                             Framed({1, 3, 2, 0, 9})}));
    const TMonitorTable& table = monitor.Table();
    EXPECT_EQ(Rows(table), (std::vector<Row>{{3, 1}, kNoise, {2, 3}, {1, 3}, kNoise}));
    EXPECT_EQ(Shown(table, 0, TMonitorTable::Error), "no answer");
    EXPECT_EQ(Shown(table, 3, TMonitorTable::Values), "9");
    for (int row = 1; row < table.rowCount(); ++row)
        EXPECT_LE(table.Exchange(row - 1).atUs, table.Exchange(row).atUs) << row;
}

TEST(LineMonitorTest, RowsCarryTheirBytesAndTimeToTheMicrosecond) {
    TLineMonitor monitor({});
    monitor.Deliver(Conversation());
    const TMonitorTable& table = monitor.Table();
    const QString tip = table.data(table.index(4, 0), Qt::ToolTipRole).toString();
    EXPECT_TRUE(
        tip.contains(QString::fromStdString(fixtures::Hex(Framed({1, 3, 0, 200, 0, 1}))).toUpper()))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("01 83 02"))) << tip.toStdString();
    EXPECT_EQ(Shown(table, 4, TMonitorTable::Exception), "2");
    EXPECT_EQ(Shown(table, 5, TMonitorTable::Error), "no answer");
    EXPECT_EQ(Shown(table, 0, TMonitorTable::Error), "noise");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{6}$"))
                    .match(Shown(table, 1, TMonitorTable::Time))
                    .hasMatch());
}

TEST(LineMonitorTest, CsvHoldsTheRowsShownAndParsesBack) {
    TLineMonitor monitor({});
    monitor.Deliver(Conversation());
    monitor.SetValueFormat(*ParseWriteFormat(u"float32-abcd"));
    std::vector<QStringList> lines = ParseCsv(QString::fromUtf8(monitor.CsvText()));
    ASSERT_EQ(lines.size(), kAllRows.size() + 1);
    EXPECT_EQ(lines[0], (QStringList{"Time", "Slave", "Function", "Address", "Count", "Values",
                                     "Exception", "Response (ms)", "Error", "Bytes"}));
    const QStringList read = lines[2];
    ASSERT_EQ(read.size(), 10);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6}$"))
            .match(read[0])
            .hasMatch())
        << read[0].toStdString();
    EXPECT_EQ(read.mid(1, 5), (QStringList{"1", "3", "100", "2", "1.5"}));
    EXPECT_GT(read[7].toDouble(), 0);
    EXPECT_EQ(read[9], QString::fromStdString(fixtures::Hex(Framed({1, 3, 0, 100, 0, 2})) + " / " +
                                              fixtures::Hex(Framed({1, 3, 4, 0x3F, 0xC0, 0, 0})))
                           .toUpper());
    EXPECT_EQ(lines[1].mid(8), (QStringList{"noise", "FF FF"}));

    monitor.SetSlaveFilter(2);
    lines = ParseCsv(QString::fromUtf8(monitor.CsvText()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].mid(1, 5), (QStringList{"2", "1", "0", "3", "1|0|1"}));
}

TEST(LineMonitorTest, KeepsTheNewestRowsAndCountsThemAll) {
    TLineMonitor monitor({}, 3);
    monitor.Deliver(Conversation());
    EXPECT_EQ(Rows(monitor.Table()), std::vector<Row>(kAllRows.end() - 3, kAllRows.end()));
    monitor.SetPaused(true);
    monitor.Deliver(Conversation());
    monitor.Deliver(Conversation());
    EXPECT_EQ(Rows(monitor.Table()), std::vector<Row>(kAllRows.end() - 3, kAllRows.end()));
    EXPECT_EQ(monitor.ExchangeCount(), 21);
    monitor.SetPaused(false);
    EXPECT_EQ(Rows(monitor.Table()), std::vector<Row>(kAllRows.end() - 3, kAllRows.end()));
    monitor.SetSlaveFilter(2);
    EXPECT_EQ(Rows(monitor.Table()), (std::vector<Row>{{2, 1}})) << "its read of 4 left";
}

TEST(LineMonitorTest, RefusesWhatItCannotListenTo) {
    fixtures::EnsureQtApplication();
    QTemporaryDir dir;
    QFile(dir.filePath("line")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(dir.filePath("line"), dir.filePath("link")));
    const std::string held = dir.filePath("line").toStdString();
    TLineMonitor monitor([held] { return std::optional(held); });
    const auto settings = [](const QString& port, int baud) {
        SerialSettings line;
        line.Port = port.toStdString();
        line.BaudRate = brCustom;
        line.CustomBaudRate = baud;
        return line;
    };
    const struct {
        SerialSettings line;
        const char* refusal;
    } cases[] = {
        {settings(dir.filePath("link"), 9600), "is open for the requests of the serial tab"},
        {settings(dir.filePath("line"), 9600), "is open for the requests of the serial tab"},
        {settings(dir.filePath("line"), 110), "Baud rate 110: the monitor listens at 1200"},
        {settings(dir.filePath("link"), 250000), "Baud rate 250000"},
        {settings(QString(), 9600), "Choose the port"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> refusal = monitor.Start(c.line);
        ASSERT_TRUE(refusal) << c.refusal;
        EXPECT_TRUE(refusal->contains(QString::fromLatin1(c.refusal))) << refusal->toStdString();
        EXPECT_FALSE(monitor.Listening());
    }

    // A port that cannot be opened is told when the listener has tried, on its own thread.
    std::optional<QString> problem;
    monitor.ended = [&problem](const QString& text) { problem = text; };
    ASSERT_FALSE(monitor.Start(settings(dir.filePath("no such port"), 9600)));
    QElapsedTimer waited;
    waited.start();
    while (!problem && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains(u"no such port")) << problem->toStdString();
    EXPECT_FALSE(monitor.Listening());
}

} // namespace
