// "Request all" with every device polled side by side, against demo devices: one of them has a
// unit that answers too late, so its requests end in their time-out.

#include "app/session.h"
#include "execution/qt_cycle_timer.h"
#include "requests/function_codes.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/cycle_fakes.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/records.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using fixtures::RequestRecord;

constexpr int kLateSlave = 7;

fixtures::DemoDevice Device() {
    return {fixtures::DemoDevice::kHost,
            0,
            {"--log", "connections", "--late", std::to_string(kLateSlave) + ":800"}};
}

class SideBySideTest : public testing::Test {
protected:
    SideBySideTest() {
        fixtures::EnsureQtApplication();
        session.TcpTimeoutSettings.SetRequestTimeout(500);
        session.TcpTimeoutSettings.SetConnectTimeout(1000);
        session.TcpTimeoutSettings.SetPollSideBySide(true);
        view.pollIntervalMs = 0;
        RequestCycleHooks hooks;
        hooks.runFinished = [this](int index) {
            finished.push_back(index);
            if (stopAfterRuns > 0 && static_cast<int>(finished.size()) == stopAfterRuns)
                session.Cycle().RequestAllBtnClick();
        };
        hooks.cycleEnded = [this] {
            ended = true;
            runsAtEnd = static_cast<int>(finished.size());
        };
        session.StartCycle(view, std::move(hooks), MakeQtCycleTimer);
    }

    // "Request all" over `records` with the cursor on `cursor`, with the events running until
    // the cycle ends.
    void RequestAll(const QList<TRequestRecord>& records, int cursor = 0) {
        session.Database.Assign(records);
        session.Database.MoveTo(cursor);
        session.Cycle().RequestAllBtnClick();
        const QDeadlineTimer deadline(30000);
        while (!ended && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!ended)
            throw std::runtime_error("the cycle did not end");
        // Whatever would still come after the end has time to show up.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }

    QString Field(int index, RequestField field) const {
        return session.Database.RecordAt(index).AsString(field);
    }

    fixtures::DemoDevice slow = Device();
    fixtures::DemoDevice fast = Device();
    fixtures::RecordingCycleView view;
    TSession session{TcpTransport()};
    std::vector<int> finished;
    int stopAfterRuns = 0;
    bool ended = false;
    int runsAtEnd = 0;
};

TRequestRecord Read(const fixtures::DemoDevice& device, int address, int slave = 1) {
    return RequestRecord({.function = mbfcReadNHoldingRegister,
                          .address = address,
                          .length = 1,
                          .slave = slave,
                          .port = device.Port()});
}

TRequestRecord Write(const fixtures::DemoDevice& device, int address, double value) {
    return RequestRecord({.function = mbfcWrite1Register,
                          .address = address,
                          .length = 1,
                          .value = value,
                          .port = device.Port()});
}

} // namespace

// The device that does not answer holds back its own requests only; one after another, it
// holds back every request after it.
TEST_F(SideBySideTest, ASilentDeviceHoldsBackOnlyItsOwnRequests) {
    struct Case {
        bool sideBySide;
        std::vector<int> order;
    };
    for (const Case& test : {Case{true, {1, 2, 3, 0, 4}}, Case{false, {0, 1, 2, 3, 4}}}) {
        SCOPED_TRACE(test.sideBySide ? "side by side" : "one after another");
        session.TcpTimeoutSettings.SetPollSideBySide(test.sideBySide);
        finished.clear();
        ended = false;
        RequestAll({Read(slow, 100, kLateSlave), Read(fast, 100), Read(fast, 101), Read(fast, 102),
                    Read(slow, 103, kLateSlave)});
        EXPECT_EQ(finished, test.order);
        for (const int index : {0, 4})
            EXPECT_EQ(Field(index, RequestField::RESULT_MSG), "No answer");
        for (const int index : {1, 2, 3})
            EXPECT_EQ(Field(index, RequestField::RESULT_MSG), "Ok");
    }
}

// Each device's requests run in list order on a connection of their own: what a request wrote
// is what the next request of its device reads, and statistics count every run.
TEST_F(SideBySideTest, EveryRunLandsInItsOwnRecordOnItsDevicesConnection) {
    session.TcpTimeoutSettings.SetKeepConnection(true);
    view.loop = true;
    view.passLimit = 3;
    const int cursor = 2;
    RequestAll({Write(slow, 400, 11), Write(fast, 400, 22), Read(slow, 400), Read(fast, 400),
                Write(fast, 401, 33), Read(fast, 401)},
               cursor);
    EXPECT_EQ(Field(2, RequestField::DATA), "11");
    EXPECT_EQ(Field(3, RequestField::DATA), "22");
    EXPECT_EQ(Field(5, RequestField::DATA), "33");
    for (int index = 0; index < session.Database.RecordCount(); ++index) {
        const RequestStatistics statistics =
            session.Watch.Statistics.Of(session.Database.KeyAt(index));
        EXPECT_EQ(statistics.sent, 3) << index;
        EXPECT_EQ(statistics.successes, 3) << index;
    }
    EXPECT_EQ(finished.size(), 18u);
    EXPECT_EQ(slow.AcceptedConnections(), 1);
    EXPECT_EQ(fast.AcceptedConnections(), 1);
    EXPECT_EQ(session.Database.CurrentIndex(), cursor);
}

// Stop cuts every lane's running request short and starts none after it: a device that takes
// its whole time-out holds nothing back, and its record keeps what it had, for the device gave
// no answer of its own.
TEST_F(SideBySideTest, StopEndsEveryLaneAtOnce) {
    const fixtures::DemoDevice silent{
        fixtures::DemoDevice::kHost, 0, {"--late", std::to_string(kLateSlave) + ":20000"}};
    session.TcpTimeoutSettings.SetRequestTimeout(30000);
    view.loop = true;
    stopAfterRuns = 5;
    const auto started = std::chrono::steady_clock::now();
    RequestAll({Read(silent, 100, kLateSlave), Read(fast, 100), Read(fast, 101)});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(runsAtEnd, stopAfterRuns);
    EXPECT_EQ(static_cast<int>(finished.size()), runsAtEnd);
    EXPECT_EQ(Field(0, RequestField::RESULT), "");
    EXPECT_EQ(Field(0, RequestField::RESULT_MSG), "");
    EXPECT_EQ(session.Watch.Statistics.Of(session.Database.KeyAt(0)).sent, 0);
    EXPECT_EQ(view.status, "Stopped");
    EXPECT_EQ(view.requestAllCaption, "Request all");
    EXPECT_FALSE(session.CycleRunning());
}

// Frames of several devices interleave side by side: every line names its device and its
// request (by name, or by row without one), one after another as well.
TEST_F(SideBySideTest, EveryFrameNamesItsDeviceAndRequest) {
    session.Frames.Log().SetShown(true);
    TRequestRecord boiler = Read(slow, 100);
    boiler.SetString(RequestField::NAME, "Boiler");
    TRequestRecord pump = Read(fast, 101);
    pump.SetString(RequestField::NAME, "Pump");
    const auto origin = [](const fixtures::DemoDevice& device, const char* request) {
        return QStringLiteral(" / 127.0.0.1:%1 / %2 / ").arg(device.Port()).arg(request);
    };
    const QString origins[] = {origin(slow, "Boiler"), origin(fast, "row 2"), origin(fast, "Pump")};
    for (const bool sideBySide : {true, false}) {
        SCOPED_TRACE(sideBySide ? "side by side" : "one after another");
        session.TcpTimeoutSettings.SetPollSideBySide(sideBySide);
        session.Frames.Log().Clear();
        ended = false;
        RequestAll({boiler, Read(fast, 100), pump});
        const QStringList lines(session.Frames.Log().Lines().begin(),
                                session.Frames.Log().Lines().end());
        ASSERT_EQ(lines.size(), 6) << lines.join(u'\n').toStdString();
        for (const QString& expected : origins) {
            for (const char* tag : {"<S>", "<R>"}) {
                const QStringList found = lines.filter(expected).filter(QLatin1String(tag));
                ASSERT_EQ(found.size(), 1) << tag << expected.toStdString();
                // The frame's bytes follow, as they did before the names came.
                EXPECT_TRUE(found.front()
                                .section(expected, 1)
                                .contains(QRegularExpression("^[0-9A-F]{2}(-[0-9A-F]{2})+$")))
                    << found.front().toStdString();
            }
        }
    }
}

// Each device makes its own passes; the lines come as the runs end.
TEST_F(SideBySideTest, TheCommandLineRunsDevicesSideBySide) {
    QTemporaryDir dir;
    const QString file = dir.filePath("two devices.Req");
    session.Database.Assign(
        {Read(slow, 100, kLateSlave), Read(fast, 100), Read(fast, 101), Read(slow, 101)});
    session.Database.SaveToFile(file);
    const fixtures::CliResult run = fixtures::RunCli(
        {"run", file, "--parallel", "--loop", "2", "--interval", "0", "--request-timeout", "500"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString(); // the slow device's runs failed
    QStringList indexes;
    for (const QString& line : run.Lines()) {
        if (!line.isEmpty())
            indexes << line.section(u'\t', 0, 0);
    }
    ASSERT_EQ(indexes.size(), 8) << run.out.toStdString();
    EXPECT_EQ(indexes.mid(0, 4), (QStringList{"1", "2", "1", "2"}));
    EXPECT_EQ(indexes.mid(4), (QStringList{"0", "3", "0", "3"}));
}
