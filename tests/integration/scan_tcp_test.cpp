// The TCP bus scan against demo devices on loopback addresses, and the connect sweep against
// addresses that accept, refuse or stay silent.

#include "execution/tcp_timeouts.h"
#include "modbus_tcp/modbus_frame.h"
#include "platform/connect_sweep.h"
#include "platform/tcp_socket_link.h"
#include "scan/scan_ip.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/recording_scan_view.h"
#include "tests/fixtures/scan_devices.h"
#include "tests/fixtures/silent_address.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const QStringList kFullReport = {
    "Address 127.0.0.10 -> Connection error",
    "Address 127.0.0.11/1 -> Connected and request ok",
    "Address 127.0.0.11/2 -> Connected but request error",
    "Address 127.0.0.12 -> Connection error",
    "Address 127.0.0.13/1 -> Connected and request ok",
    "Address 127.0.0.13/2 -> Connected but request exception 11",
    "Address 127.0.0.14 -> Connection error",
};

std::uint32_t Ip(const char* text) {
    return ParseIPv4(QString::fromLatin1(text)).value();
}

class TcpScan : public testing::Test {
protected:
    static void SetUpTestSuite() { devices_ = std::make_unique<fixtures::ScanDevices>(); }
    static void TearDownTestSuite() { devices_.reset(); }

    TcpScan() {
        timeouts.SetRequestTimeout(500);
        timeouts.SetConnectTimeout(500);
        SetRange("127.0.0.10", "127.0.0.14", devices_->Port(), 1, 2);
    }

    void SetRange(const char* start, const char* end, std::uint16_t port, int firstSlave,
                  int lastSlave) {
        scan.SetStartIP(Ip(start));
        scan.SetEndIP(Ip(end));
        scan.SetPort(port);
        scan.SetEndSlave(lastSlave);
        scan.SetStartSlave(firstSlave);
    }

    static std::unique_ptr<fixtures::ScanDevices> devices_;
    TModbusTcpClient client{std::make_unique<TcpSocketLink>()};
    TcpTimeouts timeouts;
    TScanRequest custom;
    bool stopRequested = false;
    fixtures::RecordingScanView view;
    TScanIP scan{client, timeouts, custom, stopRequested, view};
};

std::unique_ptr<fixtures::ScanDevices> TcpScan::devices_;

TEST_F(TcpScan, ReportsEveryAddressAndSlaveInOrder) {
    const struct {
        const char* name;
        bool onlyRight;
        QStringList report;
    } rows[] = {
        {"every line", false, kFullReport},
        {"only right results",
         true,
         {kFullReport[1], kFullReport[2], kFullReport[4], kFullReport[5]}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scan.GoodResOnly = row.onlyRight;
        scan.ScanBtnClick();
        EXPECT_EQ(view.report, row.report);
        EXPECT_EQ(view.caption, "Scan");
        EXPECT_EQ(view.statuses.back(), "Scanning terminated");
        EXPECT_EQ(view.done, 5);
        EXPECT_EQ(view.total, 5);
        EXPECT_FALSE(client.Connected());
    }
}

TEST_F(TcpScan, ACustomProbeReportsTheExceptionCodeTheDeviceSent) {
    custom.active = true;
    custom.SetFunction(2);
    custom.SetAddress(20000); // beyond the device's registers: exception 2
    scan.GoodResOnly = true;
    scan.ScanBtnClick();
    EXPECT_EQ(view.report,
              QStringList({"Custom request is active",
                           "Address 127.0.0.11/1 -> Connected but request exception 2",
                           "Address 127.0.0.11/2 -> Connected but request error",
                           "Address 127.0.0.13/1 -> Connected but request exception 2",
                           "Address 127.0.0.13/2 -> Connected but request exception 11"}));
}

// A custom probe goes as the dialog holds it or not at all: never wrapped onto register 4464,
// never cut to 125 registers.
TEST_F(TcpScan, ACustomProbeGoesAsItStandsOrNotAtAll) {
    custom.active = true;
    custom.SetFunction(2);
    custom.SetAddress(70000);
    custom.SetLength(125);
    SetRange("127.0.0.11", "127.0.0.11", devices_->Port(), 1, 1);
    scan.ScanBtnClick();
    EXPECT_EQ(view.report.last(), "Custom request: Address 70000 out of range (0 to 65535)");
    EXPECT_EQ(client.LastTransactionID(), 0);
    custom.SetAddress(4464);
    custom.SetLength(200);
    scan.ScanBtnClick();
    EXPECT_EQ(view.report.last(), "Custom request: Length 200 out of range (1 to 125)");
    EXPECT_EQ(client.LastTransactionID(), 0);
    custom.SetLength(125);
    scan.ScanBtnClick();
    EXPECT_EQ(view.report.last(), "Address 127.0.0.11/1 -> Connected and request ok");
    EXPECT_EQ(fixtures::Hex(FrameBytes(client.SendBuffer())),
              "01 00 00 00 00 06 01 03 11 70 00 7d");
}

TEST_F(TcpScan, ACustomProbeWithoutAFunctionSendsNothing) {
    custom.active = true;
    custom.SetFunction(-1);
    SetRange("127.0.0.11", "127.0.0.11", devices_->Port(), 1, 1);
    scan.ScanBtnClick();
    EXPECT_EQ(view.report.last(), "Address 127.0.0.11/1 -> Connected but request error");
    EXPECT_EQ(client.LastTransactionID(), 0);
}

TEST_F(TcpScan, StopEndsAfterTheCurrentSlaveOrUnreachableAddress) {
    const struct { int stopAt; } rows[] = {{0}, {1}, {3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stopAt);
        view.onLine = [&](const QString& line) {
            if (line == kFullReport[row.stopAt])
                scan.ScanBtnClick(); // the button reads "Stop"
        };
        scan.ScanBtnClick();
        EXPECT_EQ(view.report, kFullReport.first(row.stopAt + 1));
        EXPECT_EQ(view.caption, "Scan");
        EXPECT_FALSE(client.Connected());
    }
}

// A unit whose connection the device resets.
TEST_F(TcpScan, AFaultyUnitIsItsOwnOutcomeAndTheScanGoesOn) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        QStringList outcomes;
    } rows[] = {
        {"a reset for unit 1",
         {"--units", "2-3", "--others", "reset"},
         {"Connected but request error", "Connected and request ok", "Connected and request ok"}},
        // Unit 1 answers after the probe's 500 ms: its answer must not be credited to unit 2.
        {"a late answer from unit 1",
         {"--units", "1", "--late", "1:800"},
         {"Connected but request error", "Connected but request error",
          "Connected but request error"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fixtures::DemoDevice device(fixtures::DemoDevice::kHost, 0, row.options);
        SetRange("127.0.0.1", "127.0.0.1", device.Port(), 1, 3);
        scan.ScanBtnClick();
        QStringList expected;
        for (int slave = 1; slave <= 3; ++slave)
            expected
                << QString("Address 127.0.0.1/%1 -> %2").arg(slave).arg(row.outcomes[slave - 1]);
        EXPECT_EQ(view.report, expected);
        EXPECT_EQ(view.caption, "Scan");
        EXPECT_FALSE(client.Connected());
    }
}

TEST(ConnectSweep, TellsWhichAddressesAcceptInTheirOrder) {
    const fixtures::DemoDevice device("127.0.0.31", 0, {});
    const fixtures::SilentAddress silent("127.0.0.32", device.Port());
    const std::uint32_t addresses[] = {Ip("127.0.0.30"), Ip("127.0.0.31"), Ip("127.0.0.32"),
                                       Ip("127.0.0.31")};
    const ConnectSweepResult result =
        SweepConnections(addresses, device.Port(), 500, kSweepMaxInFlight, {});
    EXPECT_EQ(result.accepted, std::vector<bool>({false, true, false, true}));
    EXPECT_FALSE(result.stopped);
}

// Addresses that neither accept nor refuse are waited for together, not one after another.
TEST(ConnectSweep, SilentAddressesAreWaitedForTogether) {
    const fixtures::DemoDevice anchor("127.0.0.40", 0, {});
    std::vector<std::unique_ptr<fixtures::SilentAddress>> silent;
    std::vector<std::uint32_t> addresses;
    for (int octet = 41; octet <= 48; ++octet) {
        const std::string host = "127.0.0." + std::to_string(octet);
        silent.push_back(std::make_unique<fixtures::SilentAddress>(host, anchor.Port()));
        addresses.push_back(Ip(host.c_str()));
    }
    const ConnectSweepResult all = SweepConnections(addresses, anchor.Port(), 500, 64, {});
    EXPECT_EQ(all.accepted, std::vector<bool>(8, false));
    EXPECT_EQ(all.peakInFlight, 8);
    const ConnectSweepResult limited = SweepConnections(addresses, anchor.Port(), 500, 3, {});
    EXPECT_EQ(limited.peakInFlight, 3);
    int asked = 0;
    const ConnectSweepResult stopped =
        SweepConnections(addresses, anchor.Port(), 500, 64, [&asked] { return ++asked > 1; });
    EXPECT_TRUE(stopped.stopped);
}

TEST(TcpScanSilent, ASilentRangeReportsAConnectionErrorForEachAddress) {
    const fixtures::DemoDevice anchor("127.0.0.50", 0, {});
    std::vector<std::unique_ptr<fixtures::SilentAddress>> silent;
    for (int octet = 51; octet <= 54; ++octet)
        silent.push_back(std::make_unique<fixtures::SilentAddress>(
            "127.0.0." + std::to_string(octet), anchor.Port()));
    TModbusTcpClient client{std::make_unique<TcpSocketLink>()};
    TcpTimeouts timeouts;
    timeouts.SetConnectTimeout(500);
    TScanRequest custom;
    bool stopRequested = false;
    fixtures::RecordingScanView view;
    TScanIP scan{client, timeouts, custom, stopRequested, view};
    scan.SetStartIP(Ip("127.0.0.51"));
    scan.SetEndIP(Ip("127.0.0.54"));
    scan.SetPort(anchor.Port());
    scan.ScanBtnClick();
    EXPECT_EQ(view.report, QStringList({"Address 127.0.0.51 -> Connection error",
                                        "Address 127.0.0.52 -> Connection error",
                                        "Address 127.0.0.53 -> Connection error",
                                        "Address 127.0.0.54 -> Connection error"}));
}

} // namespace
