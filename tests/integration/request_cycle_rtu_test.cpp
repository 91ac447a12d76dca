// The request cycle over the serial line, against the demo device in RTU mode on a pty pair.

#include "execution/serial_request_executor.h"
#include "platform/tcp_serial_link.h"
#include "requests/function_codes.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/cycle_fixture.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/records.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

namespace {

constexpr int kBaud = 115200;
constexpr int kCliLimitMs = 60000;

// The cycle on the "Modbus Serial" tab with the real serial executor, on the line a port name
// gives.
class SerialCycleTest : public fixtures::CycleFixture {
protected:
    SerialCycleTest() { UseExecutor(TransportKind::Serial, serial); }

    void UsePort(const std::string& port) {
        SerialSettings settings;
        settings.Port = port;
        settings.BaudRate = br115200;
        settings.CustomBaudRate = kBaud;
        serial.Master().SetSettings(settings);
    }

    SerialRequestExecutor serial;
};

// The demo device on the other end of a pty pair.
class RtuCycleTest : public SerialCycleTest {
protected:
    RtuCycleTest() { UsePort(pty.First()); }

    fixtures::PtyPair pty;
    fixtures::DemoDevice device{pty.Second(), kBaud};
};

// The demo device as a serial device server: RTU frames over TCP.
class GatewayCycleTest : public SerialCycleTest {
protected:
    GatewayCycleTest() { UsePort(device->TcpPortName()); }

    std::optional<fixtures::DemoDevice> device{std::in_place, fixtures::DemoDevice::RtuOverTcp{}};
};

TEST_F(RtuCycleTest, WalkStoresWritesSignedReadsAndSilence) {
    constexpr int kAbsentSlave = 7; // the demo device serves unit 1 only
    TRequestRecord unanswered = fixtures::RequestRecord(
        {.function = mbfcReadNHoldingRegister, .address = 199, .length = 2, .slave = kAbsentSlave});
    unanswered.SetString(RequestField::DATA, "5|6");
    Walk({fixtures::RequestRecord({.function = mbfcWrite1Register, .address = 200, .value = -1}),
          fixtures::RequestRecord({.function = mbfcWrite1Register, .address = 199, .value = 1}),
          fixtures::RequestRecord(
              {.function = mbfcReadNHoldingRegister, .address = 199, .length = 2}),
          unanswered});

    const struct {
        const char* result;
        const char* message;
        const char* data;
    } expected[] = {
        {"1", "Ok", ""},
        {"1", "Ok", ""},
        {"1", "Ok", "1|-1"}, // the serial line writes registers signed
        {"3", "No answer", ""},
    };
    ASSERT_EQ(table.RecordCount(), static_cast<int>(std::size(expected)));
    for (int index = 0; index < table.RecordCount(); ++index) {
        SCOPED_TRACE(index);
        const TRequestRecord& record = table.RecordAt(index);
        EXPECT_EQ(record.AsString(RequestField::RESULT), expected[index].result);
        EXPECT_EQ(record.AsString(RequestField::RESULT_MSG), expected[index].message);
        EXPECT_EQ(record.AsString(RequestField::DATA), expected[index].data);
        EXPECT_TRUE(record.AsString(RequestField::RESPONSE_TIME).endsWith("ms"));
    }
    EXPECT_EQ(table.CurrentIndex(), 3);
    EXPECT_FALSE(cycle.CycleBusy);
    EXPECT_EQ(view.requestAllCaption, "Request all");
    EXPECT_EQ(view.status, "4 runs: 3 Ok, 1 no answer");
    EXPECT_EQ(frames.Log().Lines().size(), 6u); // sent and received of the three answered runs
}

TEST_F(GatewayCycleTest, WalkOverTheGatewayAndItsLostConnections) {
    const std::uint16_t port = device->Port();
    const QString name = QString::fromStdString(device->TcpPortName());
    const QList<TRequestRecord> writeAndRead = {
        fixtures::RequestRecord({.function = mbfcWrite1Register, .address = 401, .value = -1}),
        fixtures::RequestRecord(
            {.function = mbfcReadNHoldingRegister, .address = 400, .length = 2})};
    Walk(writeAndRead);
    EXPECT_EQ(Stored(1), QStringList({"1", "Ok", "400|-1"}));
    EXPECT_EQ(frames.Log().Lines().size(), 4u);

    device.reset(); // the gateway goes away and closes its connection
    Walk(writeAndRead);
    EXPECT_EQ(Stored(0), QStringList({"-1", name + ": Connection closed by the peer", ""}));
    EXPECT_EQ(Stored(1)[0], "-1");
    EXPECT_TRUE(Stored(1)[1].endsWith("Connection refused")) << Stored(1)[1].toStdString();
    EXPECT_EQ(view.status, "2 runs: 2 connection failures");
    EXPECT_EQ(frames.Log().Lines().size(), 4u);

    device.emplace(fixtures::DemoDevice::RtuOverTcp{port});
    Walk(writeAndRead);
    EXPECT_EQ(Stored(0), QStringList({"1", "Ok", ""}));
    EXPECT_EQ(Stored(1), QStringList({"1", "Ok", "400|-1"}));
}

fixtures::CliResult RunCli(const QStringList& arguments) {
    return fixtures::RunCli(QStringList{"run"} + arguments, kCliLimitMs);
}

QString SaveRequests(const QTemporaryDir& dir, const QList<TRequestRecord>& records) {
    TRequestTable table;
    table.Assign(records);
    const QString path = dir.filePath("in.Req");
    table.SaveToFile(path);
    return path;
}

TEST(CliRunSerial, LoopsOverTheLineAndPrintsTables) {
    fixtures::PtyPair pty;
    fixtures::DemoDevice device(pty.Second(), kBaud);
    QTemporaryDir dir;
    const QString file = SaveRequests(
        dir,
        {fixtures::RequestRecord({.function = mbfcWrite1Register, .address = 301, .value = -1}),
         fixtures::RequestRecord(
             {.function = mbfcReadNHoldingRegister, .address = 300, .length = 2})});

    const fixtures::CliResult run =
        RunCli({file, "--serial", QString::fromStdString(pty.First()), "--baud",
                QString::number(kBaud), "--loop", "2", "--table"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.Lines().filter(QRegularExpression("^0\t\t1\tOk\t\t\\d+s \\d+ms$")).size(), 2);
    EXPECT_EQ(run.Lines().filter(QRegularExpression("^1\t\t1\tOk\t300\\|-1\t\\d+s \\d+ms$")).size(),
              2);
    EXPECT_TRUE(
        run.Lines().contains("Address\tWord\tDWord\tFloat\tHex\tBinary\tName\tLast change"));
}

TEST(CliRunSerial, RefusesWhatTheLineCannotUse) {
    QTemporaryDir dir;
    const QString file =
        SaveRequests(dir, {fixtures::RequestRecord({.function = mbfcReadNHoldingRegister})});
    const QString port = "ttyCorvanelMissing";
    const QStringList cases[] = {
        {"--baud", "9600"},
        {"--serial", port, "--request-timeout", "900"},
        {"--serial", port, "--parity", "Sometimes"},
        {"--serial", port, "--serial", port},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const fixtures::CliResult run = RunCli(QStringList{file} + arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("corvanel-cli run: ")) << run.err.toStdString();
    }
}

TEST(CliRunSerial, MissingPortFailsTheRun) {
    QTemporaryDir dir;
    const QString file =
        SaveRequests(dir, {fixtures::RequestRecord({.function = mbfcReadNHoldingRegister})});
    const fixtures::CliResult run = RunCli({file, "--serial", "ttyCorvanelMissing"});
    EXPECT_EQ(run.exitCode, 1);
    // The port's own reason is the run's message.
    EXPECT_EQ(
        run.Lines()
            .filter(QRegularExpression("^0\t\t-1\tCannot open ttyCorvanelMissing: [^\t]+\t\t"))
            .size(),
        1)
        << run.out.toStdString();
}

} // namespace

namespace {

TEST(CliRunSerial, LoopsThroughAGatewayAtTheIntervalGiven) {
    fixtures::DemoDevice device(fixtures::DemoDevice::RtuOverTcp{});
    QTemporaryDir dir;
    const QString file =
        SaveRequests(dir, {fixtures::RequestRecord(
                              {.function = mbfcReadNInputRegister, .address = 20, .length = 2})});
    const QString port = QString::fromStdString(device.TcpPortName());
    const fixtures::CliResult run =
        RunCli({file, "--serial", port, "--loop", "3", "--interval", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.Lines().filter(QRegularExpression("^0\t\t1\tOk\t10020\\|10021\t")).size(), 3);

    const fixtures::CliResult refused = RunCli({file, "--serial", "tcp://127.0.0.1:1"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(
        refused.Lines().filter(QRegularExpression("^0\t\t-1\ttcp://127.0.0.1:1: .*refused")).size(),
        1)
        << refused.out.toStdString();
    for (const char* interval : {"-1", "3600001", "soon"})
        EXPECT_EQ(RunCli({file, "--serial", port, "--interval", interval}).exitCode, 2) << interval;
}

} // namespace
