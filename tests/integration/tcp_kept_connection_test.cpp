// Requests that keep their TCP connection open, against the demo device, which logs every
// connection it accepts.

#include "execution/request_run.h"
#include "execution/tcp_request_executor.h"
#include "platform/run_stop.h"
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
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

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

    RequestRunResult Run(const fixtures::DemoDevice& device, int function, int slave, int address) {
        ExecutorRequest request;
        request.function = function;
        request.ip = QString::fromLatin1(fixtures::DemoDevice::kHost);
        request.port = device.Port();
        request.slave = slave;
        request.address = address;
        request.length = 2;
        request.value = 4242;
        return RunRequest(&executor, request, true);
    }

    RequestRunResult Read(const fixtures::DemoDevice& device, int slave = 1, int address = 100) {
        return Run(device, mbfcReadNHoldingRegister, slave, address);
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

// A run stopped while it waits leaves no connection behind for its late answer to meet the next
// request on, as a time-out does not.
TEST_F(TcpKeptConnectionTest, AStoppedRunClosesTheConnection) {
    auto device = Device();
    ASSERT_EQ(Read(*device).outcome, Outcome::Success);
    StopSignal stop;
    {
        const StopSignalScope scope(stop);
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop.Raise();
        });
        EXPECT_THROW(Read(*device, kLateSlave), RunStopped);
        stopper.join();
    }
    // The device sends its late answer meanwhile; on a kept connection it would wait there.
    LetEventsRunFor(1000);
    const RequestRunResult next = Read(*device);
    EXPECT_EQ(next.outcomeText, "Ok");
    EXPECT_EQ(next.answer, "100|101");
    EXPECT_EQ(device->AcceptedConnections(), 2);
}

// Found closed before anything went out, the request goes on a new connection: a write too.
TEST_F(TcpKeptConnectionTest, AConnectionTheDeviceClosedIsMadeAgainWithoutAFailedRun) {
    for (const int function : {mbfcReadNHoldingRegister, mbfcWriteNRegister}) {
        SCOPED_TRACE(function);
        auto device = Device();
        const std::uint16_t port = device->Port();
        ASSERT_EQ(Read(*device).outcome, Outcome::Success);
        ASSERT_TRUE(executor.HoldsConnection());
        device.reset(); // closes every connection
        device = Device(port);
        const RequestRunResult run = Run(*device, function, 1, 700);
        EXPECT_EQ(run.outcome, Outcome::Success) << run.outcomeText.toStdString();
        EXPECT_EQ(device->AcceptedConnections(), 1);
    }
}

// Closing at once, the device is mostly seen gone before the next request; closing late, only
// once that request has reached it unread, which the device then resets. A read goes again on a
// new connection either way, in a run of the window's executor as in the command line's loop.
TEST_F(TcpKeptConnectionTest, ADeviceThatClosesAfterEveryAnswerFailsNoRead) {
    QTemporaryDir dir;
    const QString file = dir.filePath("loop.Req");
    for (const char* close : {"now", "late"}) {
        SCOPED_TRACE(close);
        fixtures::DemoDevice device(fixtures::DemoDevice::kHost, 0,
                                    {"--log", "connections", "--close", close});
        for (int run = 0; run < 20; ++run) {
            const RequestRunResult read = Read(device);
            ASSERT_EQ(read.outcome, Outcome::Success)
                << run << ": " << read.outcomeText.toStdString();
            EXPECT_EQ(read.answer, "100|101");
        }
        EXPECT_EQ(device.AcceptedConnections(), 20);

        TRequestTable table;
        table.Assign({fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 0, 2),
                      fixtures::DemoRequest(device.Port(), mbfcReadCoilStatus, 0, 8)});
        table.SaveToFile(file);
        const fixtures::CliResult loop =
            fixtures::RunCli({"run", file, "--loop", "10", "--interval", "0", "--keep-connection"});
        EXPECT_EQ(loop.exitCode, 0) << loop.out.toStdString() << loop.err.toStdString();
        EXPECT_EQ(device.AcceptedConnections(), 20);
    }
}

// The device reads a request for another unit, then resets the connection: a write may have
// been carried out, so it is not sent again; a read is, on a new connection.
TEST_F(TcpKeptConnectionTest, AWriteThatMayHaveReachedTheDeviceIsNeverSentTwice) {
    fixtures::DemoDevice device(fixtures::DemoDevice::kHost, 0,
                                {"--log", "connections", "--units", "1", "--others", "reset"});
    const struct {
        int function;
        int newConnections;
    } cases[] = {{mbfcWrite1Register, 0}, {mbfcWriteNRegister, 0}, {mbfcReadNHoldingRegister, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        ASSERT_EQ(Read(device).outcome, Outcome::Success);
        EXPECT_EQ(device.AcceptedConnections(), 1);
        const RequestRunResult run = Run(device, c.function, 2, 700);
        EXPECT_EQ(run.outcome, Outcome::Failed);
        EXPECT_EQ(run.outcomeText, "Read failed: Connection reset by peer");
        EXPECT_EQ(device.AcceptedConnections(), c.newConnections);
        EXPECT_FALSE(executor.HoldsConnection());
    }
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
