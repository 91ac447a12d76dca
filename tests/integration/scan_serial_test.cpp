// The serial bus scan against the demo device on one end of a pty pair (slave 1 present,
// slave 2 silent), with our RTU master on the other end at 9600 baud.

#include "modbus_rtu/rtu_frame.h"
#include "platform/qt_serial_link.h"
#include "scan/scan_com.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/recording_scan_view.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>

using fixtures::Bytes;
using fixtures::Hex;
using fixtures::WithCrc;

namespace {

class SerialScan : public testing::Test {
protected:
    SerialScan() : device(pty.Second(), 9600) {
        fixtures::EnsureQtApplication();
        settings.Port = pty.First();
        master.SetSettings(settings);
        master.SetTimeouts({500, 100, 1000});
        // Most cases wait for the silent slave only briefly.
        scan.SetAnswerTimeout(100);
    }

    fixtures::PtyPair pty;
    fixtures::DemoDevice device;
    SerialSettings settings;
    TModBus master{std::make_unique<QtSerialLink>()};
    TScanRequest custom;
    bool stopRequested = false;
    fixtures::RecordingScanView view;
    TScanCOM scan{master, custom, stopRequested, view};
};

TEST_F(SerialScan, ReportsEachAddressAtTheMastersRate) {
    const struct {
        const char* name;
        int answerTimeout;
        bool onlyRight;
        QStringList report;
    } rows[] = {
        // The master's own read time-outs: the silent slave costs 1.7 s and a 1 s pause.
        {"master's time-outs",
         0,
         false,
         {"Using baudrate: 9600 bps", "Address 1 -> Request ok", "Address 2 -> No answer"}},
        {"only right results", 100, true, {"Using baudrate: 9600 bps", "Address 1 -> Request ok"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scan.SetAnswerTimeout(row.answerTimeout);
        scan.GoodResOnly = row.onlyRight;
        scan.ScanBtnClick();
        EXPECT_EQ(view.report, row.report);
        EXPECT_EQ(view.statuses.back(), "Scanning terminated");
        EXPECT_EQ(view.caption, "Scan");
        EXPECT_EQ(view.done, 2);
        EXPECT_TRUE(master.Connected());
        EXPECT_EQ(master.Timeouts().ReadTotalConstant, 1000);
    }
}

TEST_F(SerialScan, AnExceptionAnswerCountsAsFound) {
    custom.active = true;
    custom.SetFunction(2);
    custom.SetAddress(20000); // beyond the device's registers: exception 2
    scan.SetEndAdr(1);
    scan.ScanBtnClick();
    EXPECT_EQ(view.report, QStringList({"Using baudrate: 9600 bps", "Custom request is active",
                                        "Address 1 -> Request ok"}));
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_EXCEPTION);
}

TEST_F(SerialScan, ACustomProbeGoesOnTheWireAsSet) {
    custom.active = true;
    custom.SetFunction(2);
    custom.SetAddress(100);
    custom.SetLength(2);
    scan.ScanBtnClick();
    EXPECT_EQ(view.report, QStringList({"Using baudrate: 9600 bps", "Custom request is active",
                                        "Address 1 -> Request ok", "Address 2 -> No answer"}));
    EXPECT_EQ(Hex(std::span(master.RequestBuf()).first(master.RequestSz())),
              Hex(WithCrc(Bytes("02 03 00 64 00 02"))));
}

TEST_F(SerialScan, AllSpeedsGoThroughTheSevenRatesAndRestoreTheMastersRate) {
    scan.TryAllSpeed = true;
    scan.SetEndAdr(1);
    scan.ScanBtnClick();
    QStringList expected;
    for (const char* rate : {"1200", "2400", "4800", "9600", "14400", "19200", "38400"})
        expected << QString("Using baudrate: %1 bps").arg(rate) << "Address 1 -> Request ok";
    EXPECT_EQ(view.report, expected);
    EXPECT_EQ(master.Settings().BaudRate, br9600);
    EXPECT_EQ(view.done, 7);
}

TEST_F(SerialScan, StopDuringAllSpeedsRestoresTheRateToo) {
    scan.TryAllSpeed = true;
    view.onLine = [this](const QString& line) {
        if (line == "Address 1 -> Request ok")
            scan.ScanBtnClick(); // the button reads "Stop"
    };
    scan.ScanBtnClick();
    EXPECT_EQ(view.report, QStringList({"Using baudrate: 1200 bps", "Address 1 -> Request ok"}));
    EXPECT_EQ(master.Settings().BaudRate, br9600);
}

TEST_F(SerialScan, APortThatDoesNotExistIsReportedAndNothingElse) {
    settings.Port = "/dev/corvanel-no-such-port";
    master.SetSettings(settings);
    scan.ScanBtnClick();
    ASSERT_EQ(view.errors.size(), 1);
    // The system's reason follows, naming the port.
    EXPECT_TRUE(view.errors.front().startsWith(
        "Error: No com port available ? (Cannot open /dev/corvanel-no-such-port: "))
        << view.errors.front().toStdString();
    EXPECT_TRUE(view.report.isEmpty());
    EXPECT_EQ(view.statuses.back(), "Scanning terminated");
    EXPECT_EQ(view.caption, "Scan");
}

// The answer is complete at its fifth byte; the read does not wait for the line to fall silent.
TEST_F(SerialScan, AnExceptionAnswerEndsTheReadAtOnce) {
    constexpr int kLongMs = 20000;
    master.SetTimeouts({kLongMs, 100, kLongMs});
    master.Open();
    const auto start = std::chrono::steady_clock::now();
    master.ReadNRegister(1, 20000, 1, HoldingRegister);
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_EXCEPTION);
    EXPECT_EQ(master.AnswerSz(), 5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLongMs / 2));
}

} // namespace
