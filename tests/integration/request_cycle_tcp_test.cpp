#include "execution/tcp_request_executor.h"
#include "requests/function_codes.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/cycle_fixture.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/records.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using fixtures::DemoRequest;

// The cycle on the "Modbus IP" tab with the real TCP executor, against the demo device.
class TcpCycleTest : public fixtures::CycleFixture {
protected:
    TcpCycleTest() {
        timeouts.SetRequestTimeout(1000);
        timeouts.SetConnectTimeout(1000);
        UseExecutor(TransportKind::Tcp, tcp);
    }

    fixtures::DemoDevice device;
    TcpTimeouts timeouts;
    TcpRequestExecutor tcp{timeouts};
};

} // namespace

TEST_F(TcpCycleTest, WalkStoresWritesReadsAndFailures) {
    Walk({DemoRequest(device.Port(), mbfcWrite1Register, 200, 1, -1),
          DemoRequest(device.Port(), mbfcWrite1Register, 199, 1, 1),
          DemoRequest(device.Port(), mbfcReadNHoldingRegister, 199, 2, 0),
          DemoRequest(1, mbfcReadNHoldingRegister, 199, 2, 0)});
    const auto field = [this](int index, RequestField f) {
        return table.RecordAt(index).AsString(f);
    };
    EXPECT_EQ(field(0, RequestField::RESULT), "1");
    EXPECT_EQ(field(0, RequestField::DATA), "");
    EXPECT_EQ(field(2, RequestField::DATA), "1|65535");
    EXPECT_EQ(field(2, RequestField::RESULT_MSG), "Ok");
    EXPECT_TRUE(field(2, RequestField::RESPONSE_TIME).endsWith("ms"));
    EXPECT_EQ(field(3, RequestField::RESULT), "3");
    EXPECT_EQ(field(3, RequestField::DATA), "");
    EXPECT_EQ(table.CurrentIndex(), 3);
    EXPECT_EQ(view.status, "4 runs: 3 Ok, 1 connection failure");
    EXPECT_EQ(frames.Log().Lines().size(), 6u); // sent and received of the three answered runs
}

TEST_F(TcpCycleTest, ResultTableShowsTheAnswerOfTheCurrentRecord) {
    Walk({DemoRequest(device.Port(), mbfcWrite1Register, 300, 1, 0x3F80),
          DemoRequest(device.Port(), mbfcWrite1Register, 299, 1, 0),
          DemoRequest(device.Port(), mbfcReadNHoldingRegister, 299, 2, 0)});
    table.MoveTo(2);
    ASSERT_EQ(results.RowCount(), 3);
    EXPECT_EQ(results.Cell(1, 0), "%MW299");
    EXPECT_EQ(results.Cell(1, 3), "1"); // 0x0000 then 0x3F80, low word first
}

TEST(CliRun, LoopsPrintsRunsAndTablesAndSaves) {
    fixtures::DemoDevice device;
    QTemporaryDir dir;
    TRequestTable table;
    table.Assign({DemoRequest(device.Port(), mbfcReadNHoldingRegister, 0, 3, 0),
                  DemoRequest(device.Port(), mbfcReadCoilStatus, 0, 4, 0)});
    table.SaveToFile(dir.filePath("in.Req"));
    const fixtures::CliResult run =
        fixtures::RunCli({"run", dir.filePath("in.Req"), "--loop", "3", "--interval", "0",
                          "--table", "--save", dir.filePath("out.Req")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.Lines();
    EXPECT_EQ(lines.filter(QRegularExpression("^[01]\t.*\t1\tOk\t")).size(), 6);
    EXPECT_TRUE(lines.contains("Address\tBit\tName\tLast change"));
    EXPECT_FALSE(lines.filter(QRegularExpression("^%MW2\t")).isEmpty());
    const fixtures::CliResult modicon = fixtures::RunCli(
        {"run", dir.filePath("in.Req"), "--interval", "0", "--table", "--addresses", "modicon"});
    EXPECT_FALSE(modicon.Lines().filter(QRegularExpression("^40003\t")).isEmpty());
    EXPECT_FALSE(modicon.Lines().filter(QRegularExpression("^00004\t")).isEmpty());
    TRequestTable saved;
    saved.LoadFromFile(dir.filePath("out.Req"));
    ASSERT_EQ(saved.RecordCount(), 2);
    EXPECT_EQ(saved.RecordAt(1).AsString(RequestField::RESULT), "1");
    EXPECT_EQ(saved.RecordAt(1).AsString(RequestField::DATA).count(u'|'), 3);
}

TEST(CliRun, BadArgumentsAndFailedOutcomes) {
    EXPECT_EQ(fixtures::RunCli({"run"}).exitCode, 2);
    QTemporaryDir dir;
    TRequestTable table;
    table.Assign({DemoRequest(1, mbfcReadNHoldingRegister, 0, 1, 0)});
    table.SaveToFile(dir.filePath("closed.Req"));
    EXPECT_EQ(fixtures::RunCli({"run", dir.filePath("closed.Req")}).exitCode, 1);
    for (const QStringList& formats :
         {QStringList{"--table", "--formats", "uint16,bogus"}, QStringList{"--formats", "uint16"},
          QStringList{"--table", "--formats", ","}, QStringList{"--interval", "-1"},
          QStringList{"--addresses", "one"}, QStringList{"--table", "--addresses", "zero"}})
        EXPECT_EQ(
            fixtures::RunCli(QStringList{"run", dir.filePath("closed.Req")} + formats).exitCode, 2)
            << formats.join(u' ').toStdString();
}

namespace {

// The first value row of each result table that `run --table` printed, by request name and
// column header.
QMap<QString, QMap<QString, QString>> FirstRows(const QStringList& lines) {
    QMap<QString, QMap<QString, QString>> rows;
    for (qsizetype i = 0; i + 2 < lines.size(); ++i) {
        if (!lines[i].startsWith("# "))
            continue;
        const QString name = lines[i].section(u' ', 2);
        const QStringList header = lines[i + 1].split(u'\t');
        const QStringList cells = lines[i + 2].split(u'\t');
        for (qsizetype column = 0; column < header.size(); ++column)
            rows[name][header[column]] = cells.value(column);
    }
    return rows;
}

} // namespace

TEST(CliRun, FormatsReadRegistersAsTheDeviceStoresThem) {
    const struct {
        std::vector<int> registers;
        const char* format;
        const char* text;
    } cases[] = {
        {{0x3F80, 0x0000}, "float32-abcd", "1"},
        {{0x0000, 0x3F80}, "float32-cdab", "1"},
        {{0x803F, 0x0000}, "float32-badc", "1"},
        {{0x0000, 0x803F}, "float32-dcba", "1"},
        {{0xFFFF, 0xFFFF}, "int32-abcd", "-1"},
        {{0xFFFF}, "uint16", "65535"},
        {{0x0102, 0x0304, 0x0506, 0x0708}, "uint64-dcba", "578437695752307201"},
        {{0x4142}, "ascii", "AB"},
        {{0x7FC0, 0x0000}, "float32-abcd", "NaN"},
    };
    fixtures::DemoDevice device;
    QList<TRequestRecord> records;
    QStringList formats;
    for (int k = 0; k < std::ssize(cases); ++k) {
        const int address = 600 + 10 * k;
        for (int i = 0; i < std::ssize(cases[k].registers); ++i)
            records << DemoRequest(device.Port(), mbfcWrite1Register, address + i, 1,
                                   cases[k].registers[static_cast<std::size_t>(i)]);
        TRequestRecord read = DemoRequest(device.Port(), mbfcReadNHoldingRegister, address,
                                          static_cast<int>(cases[k].registers.size()));
        read.SetString(RequestField::NAME, QStringLiteral("case%1").arg(k));
        records << read;
        if (!formats.contains(cases[k].format))
            formats << cases[k].format;
    }
    QTemporaryDir dir;
    TRequestTable table;
    table.Assign(records);
    table.SaveToFile(dir.filePath("formats.Req"));
    const fixtures::CliResult run = fixtures::RunCli(
        {"run", dir.filePath("formats.Req"), "--table", "--formats", formats.join(u',')});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto rows = FirstRows(run.Lines());
    const QStringList expectedHeader =
        QStringList{"Address", "Word", "DWord", "Float", "Hex", "Binary", "Name", "Last change"} +
        formats;
    EXPECT_TRUE(run.Lines().contains(expectedHeader.join(u'\t')));
    for (int k = 0; k < std::ssize(cases); ++k) {
        EXPECT_EQ(rows.value(QStringLiteral("case%1").arg(k)).value(cases[k].format),
                  QString::fromLatin1(cases[k].text))
            << cases[k].format << " case " << k;
    }
}
