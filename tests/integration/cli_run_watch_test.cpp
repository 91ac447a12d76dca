#include "platform/outcome.h"
#include "requests/function_codes.h"
#include "requests/request_table.h"
#include "results/run_recording.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/refused_port.h"
#include "tests/fixtures/scripted_stream_server.h"
#include "tests/fixtures/scripted_tcp_server.h"
#include "tests/fixtures/temp_dir.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lines from the one that is `first` up to the next empty line.
QStringList Section(const QStringList& lines, const QString& first) {
    const qsizetype start = lines.indexOf(first);
    if (start < 0)
        return {};
    QStringList section;
    for (qsizetype i = start + 1; i < lines.size() && !lines[i].isEmpty(); ++i)
        section << lines[i];
    return section;
}

} // namespace

// A read that succeeds, one the device refuses with an exception, and one nobody answers.
class CliRunWatch : public ::testing::Test {
protected:
    CliRunWatch() {
        TRequestTable table;
        TRequestRecord ok = fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 0, 2);
        ok.SetString(RequestField::NAME, "Pump, \"left\"");
        TRequestRecord refused =
            fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 65530, 3);
        TRequestRecord closed = fixtures::DemoRequest(1, mbfcReadCoilStatus, 0, 1);
        table.Assign({ok, refused, closed});
        table.SaveToFile(Path("in.Req"));
    }

    QString Path(const char* name) const { return dir.filePath(name); }

    fixtures::DemoDevice device;
    QTemporaryDir dir;
};

TEST_F(CliRunWatch, StatsPrintsOneRowPerRequestAfterTheWalk) {
    const fixtures::CliResult run = fixtures::RunCli(
        {"run", Path("in.Req"), "--loop", "2", "--stats", "--connect-timeout", "500"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString(); // not every outcome is a success
    const QStringList rows = Section(run.Lines(), "# Statistics");
    ASSERT_EQ(rows.size(), 4) << run.out.toStdString();
    EXPECT_EQ(rows[0],
              "Request\tSent\tSuccess\tException\tNo answer\tConnection failure\tOther error\t"
              "Last ms\tMinimum ms\tMean ms\tMaximum ms");
    const struct {
        int row;
        QStringList counts;
    } cases[] = {
        {1, {"Pump, \"left\"", "2", "2", "0", "0", "0", "0"}},
        {2, {"ReadNHoldingRegister 65530", "2", "0", "2", "0", "0", "0"}},
        {3, {"ReadCoilStatus 0", "2", "0", "0", "0", "2", "0"}}, // refused: connection failure
    };
    for (const auto& row : cases) {
        const QStringList cells = rows[row.row].split(u'\t');
        ASSERT_EQ(cells.size(), 11) << rows[row.row].toStdString();
        EXPECT_EQ(cells.mid(0, 7), row.counts) << rows[row.row].toStdString();
        for (const QString& time : cells.mid(7)) {
            bool number = false;
            time.toDouble(&number);
            EXPECT_TRUE(number) << rows[row.row].toStdString();
        }
    }
}

// The same five columns on both transports: the serial line here is RTU over TCP, so that
// a silent peer and a refused connection can be made on it as on Modbus TCP.
TEST_F(CliRunWatch, StatsCountEachWayARunEndsInItsOwnColumnOnBothTransports) {
    const fixtures::DemoDevice rtu(fixtures::DemoDevice::RtuOverTcp{});
    const fixtures::ScriptedTcpServer silent("silent");
    const fixtures::ScriptedTcpServer garbage("garbage");
    const fixtures::RefusedPort refused;
    const auto tcpName = [](std::uint16_t port) {
        return QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    };
    const QStringList tcp = {"--connect-timeout", "500", "--request-timeout", "500"};
    const QStringList serial = {"--serial", QString::fromStdString(rtu.TcpPortName())};
    const struct {
        const char* what;
        QStringList transport; // Modbus TCP goes to the request's own port
        quint16 port;
        int address;
        int length;
        const char* column;
    } cases[] = {
        {"tcp answer", tcp, device.Port(), 0, 2, "Success"},
        {"tcp exception", tcp, device.Port(), 65530, 3, "Exception"},
        {"tcp silent device", tcp, silent.Port(), 0, 2, "No answer"},
        {"tcp refused connection", tcp, refused.Port(), 0, 2, "Connection failure"},
        {"tcp garbage answer", tcp, garbage.Port(), 0, 2, "Other error"},
        {"serial answer", serial, 0, 0, 2, "Success"},
        {"serial exception", serial, 0, 65530, 3, "Exception"},
        {"serial silent device", {"--serial", tcpName(silent.Port())}, 0, 0, 2, "No answer"},
        {"serial refused connection",
         {"--serial", tcpName(refused.Port())},
         0,
         0,
         2,
         "Connection failure"},
        {"serial count beyond a frame", serial, 0, 0, 200, "Other error"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        TRequestTable table;
        table.Assign(
            {fixtures::DemoRequest(row.port, mbfcReadNHoldingRegister, row.address, row.length)});
        table.SaveToFile(Path("one.Req"));
        const fixtures::CliResult run =
            fixtures::RunCli(QStringList{"run", Path("one.Req"), "--stats"} + row.transport);
        const QStringList rows = Section(run.Lines(), "# Statistics");
        ASSERT_EQ(rows.size(), 2) << run.out.toStdString() << run.err.toStdString();
        const QStringList header = rows[0].split(u'\t');
        const QStringList cells = rows[1].split(u'\t');
        ASSERT_EQ(cells.size(), header.size());
        EXPECT_EQ(cells[header.indexOf("Sent")], "1");
        for (const char* column :
             {"Success", "Exception", "No answer", "Connection failure", "Other error"})
            EXPECT_EQ(cells[header.indexOf(column)], qstrcmp(column, row.column) == 0 ? "1" : "0")
                << column << ": " << rows[1].toStdString();
    }
}

TEST_F(CliRunWatch, RecordWritesAHeaderAndOneLinePerRun) {
    const fixtures::CliResult run = fixtures::RunCli(
        {"run", Path("in.Req"), "--record", Path("runs.csv"), "--connect-timeout", "500"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList lines =
        QString::fromStdString(fixtures::ReadFile(Path("runs.csv").toStdString())).split(u'\n');
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], RecordingHeaderLine());
    const QRegularExpression time(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d,)");
    const struct {
        int line;
        const char* rest; // after the time, up to the outcome text
    } cases[] = {
        {1, "\"Pump, \"\"left\"\"\",1,ReadNHoldingRegister,0,1,"},
        {2, ",1,ReadNHoldingRegister,65530,4,"},
        {3, ",1,ReadCoilStatus,0,3,"},
    };
    for (const auto& row : cases) {
        const QString& line = lines[row.line];
        const QRegularExpressionMatch match = time.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_TRUE(line.mid(match.capturedLength()).startsWith(QString::fromUtf8(row.rest)))
            << line.toStdString();
    }
    EXPECT_EQ(lines[1].count(u'|'), 1) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(',')) << lines[2].toStdString(); // an exception: no values
    EXPECT_TRUE(lines[4].isEmpty());
}

TEST_F(CliRunWatch, ARecordingFileThatCannotBeOpenedEndsBeforeTheWalk) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("runs.csv")); // a folder in its place
    const fixtures::CliResult run =
        fixtures::RunCli({"run", Path("in.Req"), "--record", Path("runs.csv")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(Path("runs.csv"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

TEST_F(CliRunWatch, PlotCsvHoldsOnePointPerSuccessfulRunOfEachPlottedRow) {
    const fixtures::CliResult run =
        fixtures::RunCli({"run", Path("in.Req"), "--loop", "3", "--plot", "0:0,0:1:uint16,2:0",
                          "--plot-csv", Path("trend.csv"), "--connect-timeout", "500"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString(); // not every outcome is a success
    const QStringList lines =
        QString::fromStdString(fixtures::ReadFile(Path("trend.csv").toStdString())).split(u'\n');
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0],
              "Time,\"Pump, \"\"left\"\" %MW0\",\"Pump, \"\"left\"\" %MW1 (uint16)\",%M0");
    // The request nobody answers adds no point: its field stays empty.
    const QRegularExpression point(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d,-?\d+,\d+,$)");
    for (int line = 1; line <= 3; ++line)
        EXPECT_TRUE(point.match(lines[line]).hasMatch()) << lines[line].toStdString();
    EXPECT_LT(lines[1], lines[2]); // oldest first
    EXPECT_TRUE(lines[4].isEmpty());
    // The legend names the rows' addresses as --addresses says, without --table.
    ASSERT_EQ(fixtures::RunCli({"run", Path("in.Req"), "--plot", "0:1,2:0", "--plot-csv",
                                Path("counted.csv"), "--addresses", "modicon", "--connect-timeout",
                                "500"})
                  .exitCode,
              1);
    EXPECT_TRUE(QString::fromStdString(fixtures::ReadFile(Path("counted.csv").toStdString()))
                    .startsWith("Time,\"Pump, \"\"left\"\" 40002\",00001\n"));
}

TEST_F(CliRunWatch, PlotOptionsThatNameNoRowAreRefused) {
    const struct {
        QStringList options;
        const char* reason;
    } cases[] = {
        {{"--plot", "0:0"}, "--plot and --plot-csv go together"},
        {{"--plot-csv", "x.csv"}, "--plot and --plot-csv go together"},
        {{"--plot", "0", "--plot-csv", "x.csv"}, "INDEX:ROW[:FORMAT]"},
        {{"--plot", "0:-1", "--plot-csv", "x.csv"}, "INDEX:ROW[:FORMAT]"},
        {{"--plot", "0:0:ascii", "--plot-csv", "x.csv"}, "unknown format ascii"},
        {{"--plot", "3:0", "--plot-csv", "x.csv"}, "the file has no request 3"},
    };
    for (const auto& row : cases) {
        const fixtures::CliResult run =
            fixtures::RunCli(QStringList{"run", Path("in.Req")} + row.options);
        EXPECT_EQ(run.exitCode, 2) << row.reason;
        EXPECT_TRUE(run.err.contains(row.reason)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

TEST_F(CliRunWatch, APlotCsvThatCannotBeWrittenFailsTheRunAfterTheWalk) {
    const QString unwritable = Path("trend.csv");
    ASSERT_TRUE(QDir(dir.path()).mkdir("trend.csv")); // a folder in its place
    const fixtures::CliResult run =
        fixtures::RunCli({"run", Path("in.Req"), "--plot", "0:0", "--plot-csv", unwritable,
                          "--connect-timeout", "500"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(unwritable)) << run.err.toStdString();
    EXPECT_EQ(run.Lines().filter(QRegularExpression("^\\d\t")).size(), 3) << run.out.toStdString();
}

// The exit code tells of every pass: a device that refused the first pass and answered the
// second leaves a loop that failed once.
// The first request answers; the second, whose device refuses the connection, holds the values
// of a run before the command.
TEST_F(CliRunWatch, AWatchedRequestPrintsItsTableAfterEachRunAndKeepsOldValuesMarked) {
    TRequestTable table;
    TRequestRecord earlier = fixtures::DemoRequest(1, mbfcReadNHoldingRegister, 0, 2);
    earlier.SetInteger(RequestField::RESULT, OutcomeCode(Outcome::Success));
    earlier.SetString(RequestField::DATA, "7|8");
    table.Assign({fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 10, 2), earlier});
    table.SaveToFile(Path("watch.Req"));
    const fixtures::CliResult run =
        fixtures::RunCli({"run", Path("watch.Req"), "--loop", "2", "--watch", "0,1", "--formats",
                          "uint16", "--connect-timeout", "500"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList lines = run.Lines();
    const QList<qsizetype> heads = [&lines] {
        QList<qsizetype> found;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith("# watch "))
                found << i;
        }
        return found;
    }();
    ASSERT_EQ(heads.size(), 4) << run.out.toStdString(); // two passes of two requests
    for (const qsizetype head : heads) {
        const QStringList fields = lines[head].mid(8).split(u'\t');
        ASSERT_EQ(fields.size(), 4) << lines[head].toStdString();
        const bool answered = fields[0] == "0";
        SCOPED_TRACE(lines[head].toStdString());
        EXPECT_EQ(fields[2], answered ? "new" : "old");
        // Read during this command, or before it: no time then.
        EXPECT_EQ(QDateTime::fromString(fields[3], Qt::ISODateWithMs).isValid(), answered);
        ASSERT_GT(lines.size(), head + 3);
        EXPECT_EQ(lines[head + 1].split(u'\t').first(), "Address");
        EXPECT_EQ(lines[head + 1].split(u'\t').last(), "uint16");
        const QStringList first = lines[head + 2].split(u'\t');
        EXPECT_EQ(first.first(), answered ? "%MW10" : "%MW0");
        if (!answered) {
            EXPECT_EQ(first.value(1), "7");
        }
    }
}

TEST_F(CliRunWatch, WatchOptionsThatNameNoRequestAreRefused) {
    for (const QStringList& options : {QStringList{"--watch", "x"}, QStringList{"--watch", "-1"},
                                       QStringList{"--watch", ","}, QStringList{"--watch", "7"}}) {
        const fixtures::CliResult run =
            fixtures::RunCli(QStringList{"run", Path("in.Req")} + options);
        EXPECT_EQ(run.exitCode, 2) << options.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("--watch")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

TEST(CliRunLoop, ExitsWithOneWhenAnEarlierPassFailed) {
    auto requests = std::make_shared<int>(0);
    // A read of one register: an exception first, then 0x002A.
    fixtures::ScriptedStreamServer device([requests](const std::vector<std::uint8_t>& request) {
        std::vector<std::uint8_t> answer(request.begin(), request.begin() + 7);
        const std::vector<std::uint8_t> pdu =
            ++*requests == 1 ? std::vector<std::uint8_t>{0x83, 0x02}
                             : std::vector<std::uint8_t>{0x03, 0x02, 0x00, 0x2A};
        answer[5] = static_cast<std::uint8_t>(pdu.size() + 1);
        answer.insert(answer.end(), pdu.begin(), pdu.end());
        return std::vector<fixtures::PeerChunk>{{answer, 0}};
    });
    QTemporaryDir dir;
    TRequestTable table;
    table.Assign({fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 0, 1)});
    table.SaveToFile(dir.filePath("one.Req"));
    const fixtures::CliResult run = fixtures::RunCli(
        {"run", dir.filePath("one.Req"), "--loop", "2", "--save", dir.filePath("out.Req")});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    TRequestTable saved;
    saved.LoadFromFile(dir.filePath("out.Req"));
    ASSERT_EQ(saved.RecordCount(), 1);
    EXPECT_EQ(saved.RecordAt(0).AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Success));
}

// A request file keeps what its records say; a field outside its range is refused when the
// record runs, naming the field and its range, and the others run as they stand.
TEST(CliRunFile, RecordsOutsideTheRangesAreRefusedAndTheOthersRun) {
    const fixtures::DemoDevice device;
    const struct {
        RequestField field;
        const char* text;
        int function;
        const char* message; // nullptr: runs and succeeds
    } rows[] = {
        {RequestField::SLAVE, "256", mbfcReadNHoldingRegister, "Slave 256 out of range (1 to 255)"},
        {RequestField::SLAVE, "1x", mbfcReadNHoldingRegister,
         "Slave needs a whole number from 1 to 255"},
        {RequestField::ADDRESS, "abc", mbfcWrite1Register,
         "Address needs a whole number from 0 to 65535"},
        {RequestField::SLAVE, "65537", mbfcWrite1Register, "Slave 65537 out of range (1 to 255)"},
        {RequestField::ADDRESS, "-1", mbfcReadCoilStatus, "Address -1 out of range (0 to 65535)"},
        {RequestField::ADDRESS, "90001", mbfcReadCoilStatus,
         "Address 90001 out of range (0 to 65535)"},
        {RequestField::LENGTH, "126", mbfcReadNHoldingRegister,
         "Length 126 out of range (1 to 125)"},
        {RequestField::LENGTH, "251", mbfcReadCoilStatus, "Length 251 out of range (1 to 250)"},
        {RequestField::LENGTH, "0", mbfcWriteNRegister, "Length 0 out of range (1 to 123)"},
        {RequestField::VALUE, "2", mbfcWriteCoil, "Value 2 out of range (0 to 1)"},
        {RequestField::PORT, "70000", mbfcReadCoilStatus, "Port 70000 out of range (0 to 65535)"},
        {RequestField::FUNCTION, "\"ReadAll\"", mbfcReadCoilStatus, "Unknown function"},
        {RequestField::LENGTH, "125", mbfcReadNHoldingRegister, nullptr},
        {RequestField::LENGTH, "250", mbfcReadCoilStatus, nullptr},
        {RequestField::SLAVE, "1", mbfcWriteCoil, nullptr},
    };
    QTemporaryDir dir;
    QList<TRequestRecord> records;
    for (const auto& row : rows) {
        TRequestRecord record = fixtures::DemoRequest(device.Port(), row.function, 0, 1);
        record.SetText(row.field, QString::fromLatin1(row.text));
        records.push_back(record);
    }
    TRequestTable table;
    table.Assign(records);
    table.SaveToFile(dir.filePath("in.Req"));
    const fixtures::CliResult run =
        fixtures::RunCli({"run", dir.filePath("in.Req"), "--save", dir.filePath("out.Req")});
    EXPECT_EQ(run.exitCode, 1);
    TRequestTable saved;
    saved.LoadFromFile(dir.filePath("out.Req"));
    ASSERT_EQ(saved.RecordCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < saved.RecordCount(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.text);
        const TRequestRecord& record = saved.RecordAt(i);
        // The file keeps the record as it was written.
        EXPECT_EQ(record.Text(row.field), row.text);
        if (!row.message) {
            EXPECT_EQ(record.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Success));
            continue;
        }
        EXPECT_EQ(record.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Failed));
        EXPECT_EQ(record.AsString(RequestField::RESULT_MSG), row.message);
        EXPECT_EQ(record.AsString(RequestField::DATA), "");
    }
}
