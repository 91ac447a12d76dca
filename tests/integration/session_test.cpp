// The session without a window: its own transports against the demo device, and what each run
// feeds.

#include "app/session.h"
#include "checks/check_report.h"
#include "checks/expectation.h"
#include "modbus_rtu/tarnel_cport.h"
#include "requests/function_codes.h"
#include "results/answer_rows.h"
#include "results/result_export.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/headless_session.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/temp_dir.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using fixtures::DemoRequest;

TEST(SessionTest, EveryRunFeedsTheStatisticsTheTrendAndTheResultTableOnce) {
    fixtures::DemoDevice device;
    fixtures::HeadlessSession headless(TcpTransport());
    TSession& session = headless.session;
    TRequestTable& table = session.Database;
    table.Assign({DemoRequest(device.Port(), mbfcWrite1Register, 400, 1, 7),
                  DemoRequest(device.Port(), mbfcReadNHoldingRegister, 400, 2),
                  DemoRequest(1, mbfcReadNHoldingRegister, 400, 2)}); // nobody listens on 1
    session.Watch.Trend.Plot(table.RecordAt(1), table.KeyAt(1), 0, PlotFormat{});

    headless.Walk();
    headless.Walk();

    const RequestStatistics write = session.Watch.Statistics.Of(table.KeyAt(0));
    const RequestStatistics read = session.Watch.Statistics.Of(table.KeyAt(1));
    const RequestStatistics refused = session.Watch.Statistics.Of(table.KeyAt(2));
    EXPECT_EQ(write.sent, 2);
    EXPECT_EQ(write.successes, 2);
    EXPECT_EQ(read.sent, 2);
    EXPECT_EQ(read.successes, 2);
    EXPECT_EQ(refused.sent, 2);
    EXPECT_EQ(refused.connectionFailures, 2);
    ASSERT_EQ(session.Watch.Trend.SeriesCount(), 1);
    const std::deque<QPointF>& points = session.Watch.Trend.Series(0).points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points.back().y(), 7);
    // Sent and received frames of the two answered requests, twice.
    EXPECT_EQ(session.Frames.Log().Lines().size(), 8u);
    table.MoveTo(1);
    ASSERT_EQ(session.Results.RowCount(), 3);
    EXPECT_EQ(session.Results.Cell(1, 0), "%MW400");
    EXPECT_EQ(session.Results.Cell(1, 1), "7");
}

// The command line makes only the transport it runs on; the window makes both.
TEST(SessionTest, ASessionHasTheTransportsItsSetupAsksFor) {
    struct Case {
        const char* name;
        TransportSetup (*setup)();
        bool tcp;
        bool serial;
    };
    const Case cases[] = {
        {"window", [] { return WindowTransports(); }, true, true},
        {"TCP", TcpTransport, true, false},
        {"serial line", [] { return SerialLineTransport(SerialSettings{}); }, false, true},
    };
    fixtures::EnsureQtApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSession session(c.setup());
        EXPECT_EQ(session.ExecutorFor(TransportKind::Tcp) != nullptr, c.tcp);
        EXPECT_EQ(session.ExecutorFor(TransportKind::Serial) != nullptr, c.serial);
        EXPECT_EQ(session.ExecutorFor(TransportKind::About), nullptr);
        if (!c.tcp) {
            EXPECT_THROW(session.TcpClient(), std::logic_error);
        }
        if (!c.serial) {
            EXPECT_THROW(session.SerialMaster(), std::logic_error);
        }
    }
}

TEST(SessionTest, EachTabWaitsItsOwnPollIntervalAndRunsItsOwnAction) {
    fixtures::HeadlessSession headless(WindowTransports());
    TSession& session = headless.session;
    session.TcpPollInterval.SetMs(250);
    session.SerialPollInterval.SetMs(900);
    const struct {
        TransportKind tab;
        int pollMs;
        QString action;
    } cases[] = {{TransportKind::Tcp, 250, "tcp"},
                 {TransportKind::Serial, 900, "serial"},
                 {TransportKind::About, kFirstTickMs, ""}};
    for (const auto& c : cases) {
        headless.view.transport = c.tab;
        QString ran;
        session.OnTransport([&ran] { ran = "tcp"; }, [&ran] { ran = "serial"; });
        EXPECT_EQ(session.PollIntervalMs(), c.pollMs) << c.action.toStdString();
        EXPECT_EQ(ran, c.action);
    }
}

TEST(SessionTest, TheWindowsSerialSettingsAreReadFromItsFileAndStoredAtTheEnd) {
    fixtures::TempDir dir;
    const std::string path = dir.File("Corvanel.ini");
    {
        TSession session(WindowTransports(path));
        SerialSettings settings = session.SerialMaster().Settings();
        settings.Port = "ttyUSB7";
        settings.BaudRate = br19200;
        session.SerialMaster().SetSettings(settings);
    }
    TSession session(WindowTransports(path));
    EXPECT_EQ(session.SerialMaster().Settings().Port, "ttyUSB7");
    EXPECT_EQ(session.SerialMaster().Settings().BaudRate, br19200);
}

TEST(SessionTest, TheSerialPortStaysOpenUntilTheTcpTabIsShown) {
    fixtures::DemoDevice device(fixtures::DemoDevice::RtuOverTcp{});
    SerialSettings line;
    line.Port = device.TcpPortName();
    fixtures::HeadlessSession headless(SerialLineTransport(line));
    TSession& session = headless.session;
    headless.view.transport = TransportKind::Serial;
    session.Database.Assign({DemoRequest(0, mbfcReadNHoldingRegister, 0, 1)});

    ASSERT_TRUE(session.Cycle().RunCurrentRequest());
    session.TransportShown(TransportKind::Serial);
    EXPECT_TRUE(session.SerialMaster().Connected());
    session.TransportShown(TransportKind::Tcp);
    EXPECT_FALSE(session.SerialMaster().Connected());
    // The frames name the line the request went over.
    const QString origin = QStringLiteral(" / %1 / row 1 / ").arg(line.Port.c_str());
    ASSERT_EQ(session.Frames.Log().Lines().size(), 2u);
    for (const QString& frame : session.Frames.Log().Lines())
        EXPECT_TRUE(frame.contains(origin)) << frame.toStdString();
}

// Every text that names a value's address names it as the user chose for the result grid: value
// 1 of a read from 100 is %MW101, 102 or 40102 wherever it shows, also in what was made before
// the choice (the tool tips of a check, the trend's legend).
TEST(SessionTest, EveryPlaceNamesAddressesInTheChosenNotation) {
    fixtures::DemoDevice device;
    fixtures::HeadlessSession headless(TcpTransport());
    TSession& session = headless.session;
    TRequestTable& table = session.Database;
    TRequestRecord read = DemoRequest(device.Port(), mbfcReadNHoldingRegister, 100, 2);
    RequestExpectations expected;
    expected.values.push_back(
        std::get<ValueExpectation>(ParseValueExpectation(u"1 uint16 equals 0")));
    StoreExpectations(read, expected);
    table.Assign({DemoRequest(device.Port(), mbfcWrite1Register, 101, 1), read});
    const TRequestTable::RecordKey readKey = table.KeyAt(1);
    table.MoveTo(1);
    session.Tracker.Log().SetShown(true);
    session.Watches.Open(readKey);
    session.Watch.Trend.Plot(table.RecordAt(1), readKey, 1, PlotFormat{});
    session.CheckAll();

    struct Place {
        const char* name;
        std::function<QString()> text;
    };
    const auto report = [&session] { return session.CheckAll(); };
    const Place places[] = {
        {"result grid", [&] { return session.Results.Cell(2, 0); }},
        {"written cell", [&] { return session.Results.AddressLabel(1); }},
        {"exported result", [&] { return QString::fromUtf8(FormatResultExport(session.Results)); }},
        {"watch window", [&] { return session.Watches.Of(readKey)->Results.Cell(2, 0); }},
        {"change log", [&] { return session.Tracker.Log().Lines().back(); }},
        {"trend legend", [&] { return session.Watch.Trend.Series(0).name; }},
        {"check tool tip", [&] { return session.CheckResults.ToolTipOf(readKey); }},
        {"check report", [&] { return QString::fromUtf8(CheckReportHtml(report(), {})); }},
        {"check JUnit", [&] { return QString::fromUtf8(CheckReportJUnit(report(), {})); }},
        {"mask write answer",
         [&] {
             return AnswerRows(mbfcMaskWriteRegister, {}, {"65535", "0"},
                               session.Results.Notation(), 101)
                 .front()
                 .id;
         }},
    };
    const struct {
        AddressNotation notation;
        const char* label;
    } notations[] = {{AddressNotation::Modicon, "40102"},
                     {AddressNotation::OneBased, "102"},
                     {AddressNotation::Protocol, "%MW101"}};
    int written = 1000;
    for (const auto& n : notations) {
        SCOPED_TRACE(n.label);
        session.SetAddressNotation(n.notation);
        // A new value for the change log.
        table.ChangeRecord(table.KeyAt(0), [&written](TRequestRecord& record) {
            record.SetFloat(RequestField::VALUE, ++written);
        });
        headless.Walk();
        for (const Place& place : places) {
            const QString text = place.text();
            EXPECT_TRUE(text.contains(QLatin1String(n.label)))
                << place.name << ": " << text.toStdString();
            EXPECT_EQ(text.contains("%MW"), n.notation == AddressNotation::Protocol)
                << place.name << ": " << text.toStdString();
        }
    }
}

} // namespace
