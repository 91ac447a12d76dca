// The bus scans without a network: the range rules of the TCP scan, the texts, the custom probe,
// and the serial scan over a scripted port for what a real port will not do (fail mid-scan,
// refuse a rate).

#include "modbus_rtu/rtu_frame.h"
#include "modbus_rtu/tarnel_cport.h"
#include "platform/tcp_socket_link.h"
#include "scan/scan_com.h"
#include "scan/scan_ip.h"
#include "scan/scan_req.h"
#include "tests/fixtures/fake_serial_link.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/recording_scan_view.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using fixtures::Bytes;
using fixtures::Hex;
using fixtures::WithCrc;

namespace {

std::uint32_t Ip(const char* text) {
    return ParseIPv4(QString::fromLatin1(text)).value();
}

TEST(ScanTexts, IPv4TextsReadAndWrite) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> address;
    } rows[] = {
        {"192.168.1.10", 0xC0A8010A}, {"255.255.255.255", 0xFFFFFFFF},
        {" 10.0.0.1 ", 0x0A000001},   {"0.0.0.0", 0},
        {"1.2.3", std::nullopt},      {"1.2.3.256", std::nullopt},
        {"1..2.3", std::nullopt},     {"+1.2.3.4", std::nullopt},
        {"1.2.3.4.5", std::nullopt},  {"a.b.c.d", std::nullopt},
        {"0001.2.3.4", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseIPv4(QString::fromLatin1(row.text)), row.address);
        if (row.address) {
            EXPECT_EQ(IPv4Text(*row.address), QString::fromLatin1(row.text).trimmed());
        }
    }
}

TEST(ScanTexts, PlaceholdersAreFilledInOrderAndOnlyOnce) {
    EXPECT_EQ(FillPlaceholders("Address %d.%d.%d.%d/%d -> %s", {"10", "0", "0", "5", "7", "ok"}),
              "Address 10.0.0.5/7 -> ok");
    // A value is never read as a format; placeholders without a value stay.
    EXPECT_EQ(FillPlaceholders("%s and %s", {"%s"}), "%s and %s");
    EXPECT_EQ(FillPlaceholders("Using baudrate: %s bps", {}), "Using baudrate: %s bps");
}

TEST(ScanRequest, KeepsItsLimits) {
    TScanRequest request;
    request.SetAddress(90001);
    EXPECT_EQ(request.address, 90000);
    request.SetLength(0);
    EXPECT_EQ(request.length, 1);
    request.SetLength(241);
    EXPECT_EQ(request.length, 240);
    request.SetFunction(7);
    EXPECT_EQ(request.function, -1);
    request.SetFunction(3);
    EXPECT_TRUE(request.ReadsRegisters());
    EXPECT_EQ(ScanRequestFunctionItems(),
              QStringList({"ReadCoilStatus=1", "ReadInputStatus=2", "ReadNHoldingRegister=3",
                           "ReadNInputRegister=4"}));
}

// A probe that cannot go as the dialog holds it is refused, never cut or wrapped onto other
// registers; an inactive one is never judged.
TEST(ScanRequest, RefusesAProbeThatCannotGoAsItStands) {
    const struct {
        int function;
        int address;
        int length;
        const char* refusal; // nullptr: sent as it stands
    } cases[] = {
        {2, 65535, 1, nullptr},
        {2, 70000, 1, "Custom request: Address 70000 out of range (0 to 65535)"},
        {2, 0, 125, nullptr},
        {3, 0, 126, "Custom request: Length 126 out of range (1 to 125)"},
        {0, 0, 240, nullptr},
        {0, 65500, 40, "Custom request: 40 items from address 65500 run past address 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.function << ':' << c.address << ':' << c.length);
        TScanRequest request;
        request.active = true;
        request.SetFunction(c.function);
        request.SetAddress(c.address);
        request.SetLength(c.length);
        EXPECT_EQ(request.Refusal(), c.refusal ? std::optional<QString>(c.refusal) : std::nullopt);
        if (!c.refusal) {
            const Exchange probe = request.ProbeOf(7);
            EXPECT_EQ(probe.address, c.address);
            EXPECT_EQ(probe.count, c.length);
        }
        request.active = false;
        EXPECT_EQ(request.Refusal(), std::nullopt);
    }
}

TEST(RtuFrame, AWholeExceptionAnswerIsKnownAtItsFifthByte) {
    const struct {
        const char* bytes;
        bool whole;
    } rows[] = {
        {"01 83 02 c0 f1", true},
        {"01 83 02 c0 f2", false},    // wrong CRC: more may follow, or it is garbage
        {"01 83 02 c0", false},       // not yet whole
        {"01 83 02 c0 f1 00", false}, // more than an exception answer
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(IsWholeExceptionAnswer(Bytes(row.bytes)), row.whole);
    }
    // A normal answer that happens to be five bytes long is no exception.
    EXPECT_FALSE(IsWholeExceptionAnswer(WithCrc(Bytes("01 03 00"))));
}

class TcpScanRules : public testing::Test {
protected:
    TModbusTcpClient client{std::make_unique<TcpSocketLink>()};
    TcpTimeouts timeouts;
    TScanRequest custom;
    bool stopRequested = false;
    fixtures::RecordingScanView view;
    TScanIP scan{client, timeouts, custom, stopRequested, view};
};

TEST_F(TcpScanRules, TheEndAddressStaysInTheStartsNetworkAndNotBelowIt) {
    const struct {
        const char* start;
        const char* end;
        const char* shown;
    } rows[] = {
        {"10.0.0.5", "192.168.1.2", "10.0.0.5"},  {"10.0.0.5", "10.0.0.4", "10.0.0.5"},
        {"10.0.0.5", "10.0.1.9", "10.0.0.9"},     {"192.168.1.10", "192.168.1.12", "192.168.1.12"},
        {"10.0.0.0", "10.0.0.255", "10.0.0.255"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.start) + " " + row.end);
        scan.SetStartIP(Ip(row.start));
        scan.SetEndIP(Ip(row.end));
        EXPECT_EQ(IPv4Text(scan.EndIP()), row.shown);
    }
    // A start typed later moves the end along: its network, and never below the start.
    scan.SetStartIP(Ip("192.168.1.10"));
    scan.SetEndIP(Ip("192.168.1.12"));
    scan.SetStartIP(Ip("192.168.1.200"));
    EXPECT_EQ(IPv4Text(scan.EndIP()), "192.168.1.200");
    EXPECT_EQ(scan.LowestEndOctet(), 200);
    scan.SetStartIP(Ip("10.0.0.5"));
    EXPECT_EQ(IPv4Text(scan.EndIP()), "10.0.0.200");
}

TEST_F(TcpScanRules, TheSlavesFollowEachOther) {
    scan.SetStartSlave(100);
    EXPECT_EQ(scan.StartSlave(), 63);
    EXPECT_EQ(scan.EndSlave(), 63);
    scan.SetEndSlave(10);
    EXPECT_EQ(scan.StartSlave(), 10);
    scan.SetEndSlave(300);
    EXPECT_EQ(scan.EndSlave(), 255);
    EXPECT_EQ(scan.StartSlave(), 10);
    scan.SetStartSlave(20);
    EXPECT_EQ(scan.EndSlave(), 255);
}

TEST_F(TcpScanRules, ShowingTheWindowWarnsOfALowTimeout) {
    for (const int ms : {1000, 4999, 5000}) {
        SCOPED_TRACE(ms);
        timeouts.SetRequestTimeout(ms);
        view.report = {"old line"};
        scan.FormShow();
        EXPECT_EQ(view.caption, "Scan");
        EXPECT_EQ(view.report, ms < 5000 ? QStringList{"Note: a low time-out can give wrong "
                                                       "scan results."}
                                         : QStringList{});
    }
}

// The serial scan over a scripted port. Each silent address costs the pause only.
class SerialScanFaults : public testing::Test {
protected:
    SerialScanFaults()
        : link(new fixtures::FakeSerialLink), master(std::unique_ptr<SerialLink>(link)) {
        scan.SetAnswerTimeout(50);
    }

    fixtures::FakeSerialLink* link;
    TModBus master;
    TScanRequest custom;
    bool stopRequested = false;
    fixtures::RecordingScanView view;
    TScanCOM scan{master, custom, stopRequested, view};
};

TEST_F(SerialScanFaults, APortThatFailsDuringAProbeIsAnUnknownErrorNotTheLastSuccess) {
    link->answers.push_back(WithCrc(Bytes("01 03 02 00 07")));
    link->failReadsFrom = 1;
    scan.ScanBtnClick();
    EXPECT_EQ(view.report, QStringList({"Using baudrate: 9600 bps", "Address 1 -> Request ok",
                                        "Address 2 -> Unknown error"}));
    EXPECT_EQ(view.caption, "Scan");
    EXPECT_EQ(view.statuses.back(), "Scanning terminated");
}

TEST_F(SerialScanFaults, ARateThePortRefusesEndsTheScanAndTheRateComesBack) {
    master.Open();
    link->failConfigure = true;
    scan.TryAllSpeed = true;
    scan.ScanBtnClick();
    EXPECT_EQ(view.errors,
              QStringList{"Error: No com port available ? (the driver refused the settings)"});
    EXPECT_TRUE(view.report.isEmpty());
    EXPECT_EQ(master.Settings().BaudRate, br9600);
    EXPECT_EQ(view.caption, "Scan");
}

// A custom probe that cannot go as the dialog holds it sends nothing at any rate and says why,
// rather than a probe of fewer registers than asked.
TEST_F(SerialScanFaults, ACustomProbeBeyondOneReadIsRefusedNotCut) {
    custom.active = true;
    custom.SetLength(240);
    scan.SetEndAdr(1);
    scan.TryAllSpeed = true;
    const struct {
        int function;
        const char* request; // empty: refused
    } rows[] = {{2, ""}, {3, ""}, {0, "01 01 00 00 00 f0"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.function);
        custom.SetFunction(row.function);
        link->written.clear();
        view.report.clear();
        scan.ScanBtnClick();
        if (*row.request == '\0') {
            EXPECT_EQ(view.report,
                      QStringList{"Custom request: Length 240 out of range (1 to 125)"});
            EXPECT_TRUE(link->written.empty());
            continue;
        }
        EXPECT_EQ(view.report.count("Custom request is active"), 7);
        ASSERT_EQ(link->written.size(), 7u);
        EXPECT_EQ(Hex(link->written.front()), Hex(WithCrc(Bytes(row.request))));
    }
}

TEST_F(SerialScanFaults, ACustomRequestWithoutAFunctionSendsNothing) {
    custom.active = true;
    custom.SetFunction(-1);
    scan.SetEndAdr(1);
    scan.ScanBtnClick();
    EXPECT_EQ(view.report, QStringList({"Using baudrate: 9600 bps", "Custom request is active",
                                        "Address 1 -> Unknown error"}));
    EXPECT_TRUE(link->written.empty());
}

TEST_F(SerialScanFaults, StopEndsTheScanAfterTheCurrentAddressAndSkipsTheOtherRates) {
    scan.TryAllSpeed = true;
    scan.SetEndAdr(5);
    view.onLine = [this](const QString& line) {
        if (line.startsWith("Address 2"))
            scan.ScanBtnClick(); // the button reads "Stop"
    };
    scan.ScanBtnClick();
    EXPECT_EQ(view.report, QStringList({"Using baudrate: 1200 bps", "Address 1 -> No answer",
                                        "Address 2 -> No answer"}));
    EXPECT_EQ(master.Settings().BaudRate, br9600);
    EXPECT_EQ(view.done, 1);
    EXPECT_EQ(view.total, 7);
}

} // namespace
