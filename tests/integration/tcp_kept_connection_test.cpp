// Requests that keep their TCP connection open, against the demo device, which logs every
// connection it accepts.

#include "execution/request_run.h"
#include "execution/tcp_request_executor.h"
#include "requests/function_codes.h"
#include "requests/request_table.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/records.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kLateSlave = 7;

class TcpKeptConnectionTest : public testing::Test {
protected:
    TcpKeptConnectionTest() {
        fixtures::EnsureQtApplication();
        timeouts.SetRequestTimeout(500);
        timeouts.SetConnectTimeout(1000);
        timeouts.SetKeepConnection(true);
        timeouts.SetIdleCloseMs(TcpTimeouts::kMinIdleMs);
    }

    static std::unique_ptr<fixtures::DemoDevice> Device(std::uint16_t port = 0) {
        return std::make_unique<fixtures::DemoDevice>(
            fixtures::DemoDevice::kHost, port,
            std::vector<std::string>{"--log", "connections", "--late",
                                     std::to_string(kLateSlave) + ":800"});
    }

    RequestRunResult Read(const fixtures::DemoDevice& device, int slave = 1, int address = 100) {
        ExecutorRequest request;
        request.function = mbfcReadNHoldingRegister;
        request.ip = QString::fromLatin1(fixtures::DemoDevice::kHost);
        request.port = device.Port();
        request.slave = slave;
        request.address = address;
        request.length = 2;
        return RunRequest(&executor, request, true);
    }

    TcpTimeouts timeouts;
    TcpRequestExecutor executor{timeouts};
};

void LetEventsRunFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

} // namespace

TEST_F(TcpKeptConnectionTest, ConsecutiveRequestsToOneDeviceShareOneConnection) {
    auto device = Device();
    for (int run = 0; run < 20; ++run)
        ASSERT_EQ(Read(*device).outcome, Outcome::Success) << run;
    EXPECT_EQ(device->AcceptedConnections(), 1);
    EXPECT_TRUE(executor.HoldsConnection());

    // An exception is an answer: the connection stays.
    EXPECT_EQ(Read(*device, 1, 9999).outcome, Outcome::Exception);
    EXPECT_TRUE(executor.HoldsConnection());
    timeouts.SetKeepConnection(false);
    for (int run = 0; run < 3; ++run)
        ASSERT_EQ(Read(*device).outcome, Outcome::Success);
    EXPECT_EQ(device->AcceptedConnections(), 3) << "without the setting each request connects anew";
    EXPECT_FALSE(executor.HoldsConnection());
}

TEST_F(TcpKeptConnectionTest, AnotherDeviceTakesTheConnectionOver) {
    auto first = Device();
    auto second = Device();
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(Read(*first).outcome, Outcome::Success);
        ASSERT_EQ(Read(*second).outcome, Outcome::Success);
    }
    EXPECT_EQ(first->AcceptedConnections(), 3);
    EXPECT_EQ(second->AcceptedConnections(), 3);
}

TEST_F(TcpKeptConnectionTest, ATimeOutClosesTheConnectionAndTheNextRequestConnectsAnew) {
    auto device = Device();
    ASSERT_EQ(Read(*device).outcome, Outcome::Success);
    const RequestRunResult late = Read(*device, kLateSlave);
    EXPECT_EQ(late.outcomeText, "No answer");
    EXPECT_FALSE(executor.HoldsConnection());
    // The late answer to the request before never passes for this one's.
    const RequestRunResult next = Read(*device);
    EXPECT_EQ(next.outcome, Outcome::Success);
    EXPECT_EQ(next.answer, "100|101");
    EXPECT_EQ(device->AcceptedConnections(), 2);
}

TEST_F(TcpKeptConnectionTest, AConnectionTheDeviceClosedIsMadeAgainWithoutAFailedRun) {
    auto device = Device();
    const std::uint16_t port = device->Port();
    ASSERT_EQ(Read(*device).outcome, Outcome::Success);
    ASSERT_TRUE(executor.HoldsConnection());
    device.reset(); // closes every connection
    device = Device(port);
    const RequestRunResult run = Read(*device);
    EXPECT_EQ(run.outcome, Outcome::Success) << run.outcomeText.toStdString();
    EXPECT_EQ(device->AcceptedConnections(), 1);
}

TEST_F(TcpKeptConnectionTest, AnIdleConnectionIsClosedAfterTheIdleTime) {
    auto device = Device();
    ASSERT_EQ(Read(*device).outcome, Outcome::Success);
    ASSERT_TRUE(executor.HoldsConnection());
    LetEventsRunFor(TcpTimeouts::kMinIdleMs + 300);
    EXPECT_FALSE(executor.HoldsConnection());
    EXPECT_FALSE(executor.Client().Connected());
    ASSERT_EQ(Read(*device).outcome, Outcome::Success);
    EXPECT_EQ(device->AcceptedConnections(), 2);
}

TEST_F(TcpKeptConnectionTest, TheCommandLineLoopKeepsItsConnectionWhenAsked) {
    auto device = Device();
    QTemporaryDir dir;
    const QString file = dir.filePath("loop.Req");
    TRequestTable table;
    table.Assign({fixtures::DemoRequest(device->Port(), mbfcReadNHoldingRegister, 0, 2),
                  fixtures::DemoRequest(device->Port(), mbfcReadCoilStatus, 0, 8)});
    table.SaveToFile(file);
    const struct {
        QStringList options;
        int accepted;
    } cases[] = {
        {{}, 10}, {{"--keep-connection"}, 1}, {{"--keep-connection", "--idle-close", "5000"}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const fixtures::CliResult run = fixtures::RunCli(
            QStringList{"run", file, "--loop", "5", "--interval", "0"} + c.options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(device->AcceptedConnections(), c.accepted);
    }
    for (const QStringList& wrong : {QStringList{"--idle-close", "5000"},
                                     QStringList{"--keep-connection", "--idle-close", "10"},
                                     QStringList{"--keep-connection", "--serial", "/dev/null"}}) {
        const fixtures::CliResult run = fixtures::RunCli(QStringList{"run", file} + wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
}
