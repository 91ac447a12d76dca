#include "app/main_form.h"
#include "platform/event_pump.h"
#include "requests/function_codes.h"
#include "requests/request_form.h"
#include "requests/request_grid_form.h"
#include "results/debug_form.h"
#include "results/result_grid_form.h"
#include "results/statistics_form.h"
#include "results/tracker_form.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/scripted_tcp_server.h"
#include "tests/ui/demo_window.h"
#include "tests/ui/modal.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using MainWindowCycleTest = uitest::DemoWindowTest;

QStringList MemoLines(const QPlainTextEdit& memo) {
    const QString text = memo.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QStringList LogLines(const TLineLog& log) {
    return QStringList(log.Lines().begin(), log.Lines().end());
}

} // namespace

TEST_F(MainWindowCycleTest, RequestFromTheWindowUpdatesGridResultsAndStatus) {
    auto main = OpenWindow();
    AppendRequest(*main, mbfcReadNHoldingRegister, 100, 3, device.Port());
    QTest::mouseClick(main->RequestBtn, Qt::LeftButton);
    EXPECT_EQ(main->RequestBtn->text(), "Stop");
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    EXPECT_EQ(main->StatusText->text(), "Request ok");
    EXPECT_EQ(main->Session().Database.AsInteger(RequestField::RESULT),
              OutcomeCode(Outcome::Success));
    const QAbstractItemModel* grid = main->RequestDBGrid->model();
    const int resultColumn = TRequestGridModel::FieldColumn(RequestField::RESULT);
    EXPECT_EQ(grid->index(0, resultColumn).data(TRequestGridModel::ResultIconRole).toInt(), 1);
    const QAbstractItemModel* results = main->ResultRegisterSGrid->model();
    ASSERT_EQ(results->rowCount(), 3);
    EXPECT_EQ(results->index(0, 0).data().toString(), "%MW100");
    EXPECT_TRUE(main->AddBtn->isEnabled());
}

TEST_F(MainWindowCycleTest, CloseDuringALoopingWalkIsRefusedOnceAndStopsIt) {
    auto main = OpenWindow();
    AppendRequest(*main, mbfcReadCoilStatus, 0, 8, device.Port());
    AppendRequest(*main, mbfcReadNInputRegister, 0, 2, device.Port());
    main->LoopCB->setChecked(true);
    QTest::mouseClick(main->RequestAllBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(main->Session().Cycle().CycleBusy, 10000);
    EXPECT_FALSE(main->AddBtn->isEnabled());
    EXPECT_FALSE(main->LoopCB->isEnabled());
    EXPECT_FALSE(main->RequestBtn->isEnabled());
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    // The refused close kept the placement, and only it.
    QFile settings(SettingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray written = settings.readAll();
    EXPECT_TRUE(written.contains("NormPos=")) << written.toStdString();
    EXPECT_FALSE(written.contains("REQPanel=")) << written.toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    uitest::AnswerSaveQuestion(QMessageBox::Discard);
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(QFile::exists(SettingsPath()));
}

// "Stop" and a close do not wait for a device that takes its whole time-out: the run is cut
// short, its record keeps the outcome it had, and the window is idle again at once.
TEST_F(MainWindowCycleTest, StopAndCloseCutAWaitForASilentDeviceShort) {
    const fixtures::DemoDevice silent{fixtures::DemoDevice::kHost, 0, {"--late", "1:20000"}};
    struct Case {
        const char* name;
        bool all;
        bool sideBySide;
        bool byClose;
    };
    const Case cases[] = {
        {"Request", false, false, false},
        {"Request all, in turn", true, false, false},
        {"Request all, side by side", true, true, false},
        {"close during Request", false, false, true},
        {"close side by side", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto main = OpenWindow();
        main->Session().TcpTimeoutSettings.SetRequestTimeout(30000);
        main->Session().TcpTimeoutSettings.SetPollSideBySide(c.sideBySide);
        AppendRequest(*main, mbfcReadNHoldingRegister, 100, 1, silent.Port());
        QPushButton* button = c.all ? main->RequestAllBtn : main->RequestBtn;
        bool closed = true;
        // Clicked while the request waits, in the events its wait lets through.
        QTimer::singleShot(1000, main.get(), [&] {
            if (c.byClose)
                closed = main->close();
            else
                QTest::mouseClick(button, Qt::LeftButton);
        });
        const auto started = std::chrono::steady_clock::now();
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!main->Session().Cycle().CycleBusy && Idle(*main), 10000);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        if (c.byClose) {
            EXPECT_FALSE(closed) << "a close during a cycle is refused once";
        }
        EXPECT_EQ(main->Session().Database.AsString(RequestField::RESULT), "");
        EXPECT_EQ(main->StatusText->text(), "Stopped");
        EXPECT_TRUE(main->AddBtn->isEnabled());
        uitest::AnswerSaveQuestion(QMessageBox::Discard);
        EXPECT_TRUE(main->close());
    }
}

TEST_F(MainWindowCycleTest, TabsHideTheTcpColumnsAndStopARunningCycle) {
    auto main = OpenWindow();
    AppendRequest(*main, mbfcReadCoilStatus, 0, 1, device.Port());
    const int ipColumn = TRequestGridModel::FieldColumn(RequestField::IP);
    const int portColumn = TRequestGridModel::FieldColumn(RequestField::PORT);
    main->MainTabControl->setCurrentIndex(1);
    EXPECT_TRUE(main->RequestDBGrid->isColumnHidden(ipColumn));
    EXPECT_TRUE(main->RequestDBGrid->isColumnHidden(portColumn));
    main->MainTabControl->setCurrentIndex(0);
    EXPECT_FALSE(main->RequestDBGrid->isColumnHidden(ipColumn));

    main->LoopCB->setChecked(true);
    QTest::mouseClick(main->RequestBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(main->Session().Cycle().CycleBusy, 10000);
    main->MainTabControl->setCurrentIndex(1);
    EXPECT_TRUE(main->Session().Cycle().StopRequested);
    EXPECT_FALSE(main->RequestDBGrid->isColumnHidden(ipColumn)); // left as it was
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    EXPECT_TRUE(main->RequestDBGrid->isColumnHidden(ipColumn)); // follows the tab at the end
}

TEST_F(MainWindowCycleTest, SettingsAreWrittenOnCloseAndReadOnStart) {
    {
        auto main = OpenWindow();
        form->Editor().IPAdrEdit.SetAddress("10.0.0.7");
        main->Session().TcpTimeoutSettings.SetRequestTimeout(2500);
        EXPECT_TRUE(main->close());
    }
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char* key : {"IP=10.0.0.7", "ReqTimeout=2500", "ConnectTimeout=1000",
                            "ScanCustomReqActive=FALSE", "REQPanel=", "NormPos=", "ShowCmd="})
        EXPECT_TRUE(text.contains(QString::fromLatin1(key))) << key;
    auto main = OpenWindow();
    EXPECT_EQ(form->Editor().IPAdrEdit.Address(), "10.0.0.7");
    EXPECT_EQ(main->Session().TcpTimeoutSettings.RequestTimeout(), 2500);
    EXPECT_TRUE(main->windowTitle().endsWith(" [v" CORVANEL_VERSION "]"));
}

TEST_F(MainWindowCycleTest, ARowClickDuringTheWaitLeavesTheAnswerToTheRowThatAsked) {
    fixtures::ScriptedTcpServer slow("slow");
    auto main = OpenWindow();
    main->Session().TcpTimeoutSettings.SetRequestTimeout(5000);
    AppendRequest(*main, mbfcReadNHoldingRegister, 0, 2, slow.Port());
    AppendRequest(*main, mbfcReadCoilStatus, 0, 1, device.Port());
    main->Session().Database.First();
    bool clicked = false;
    // Half-way through the wait for the slow answer, the user selects the second row.
    QTimer::singleShot(fixtures::ScriptedTcpServer::kSlowAnswerMs / 2, main.get(), [&] {
        QTableView& grid = *main->RequestDBGrid;
        const QRect cell = grid.visualRect(grid.model()->index(1, 3));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        clicked = main->Session().Cycle().CycleBusy;
    });
    QTest::mouseClick(main->RequestBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(main->Session().Database.CurrentIndex(), 1);
    const TRequestRecord& asked = main->Session().Database.RecordAt(0);
    EXPECT_EQ(asked.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Success));
    EXPECT_EQ(asked.AsString(RequestField::RESULT_MSG), "Ok");
    EXPECT_EQ(asked.AsString(RequestField::DATA), "256|257");
    const TRequestRecord& clickedRow = main->Session().Database.RecordAt(1);
    EXPECT_EQ(clickedRow.AsString(RequestField::RESULT), "");
    EXPECT_EQ(clickedRow.AsString(RequestField::DATA), "");
    EXPECT_EQ(clickedRow.AsString(RequestField::RESPONSE_TIME), "");
    EXPECT_EQ(main->StatusText->text(), "Request ok");
}

// Side by side the silent device's time-out ends last; the status bar tells the whole walk
// rather than that one outcome, while the row the user selected went well.
TEST_F(MainWindowCycleTest, AWalkSideBySideEndsWithTheCountOfEachOutcome) {
    const fixtures::DemoDevice silent{fixtures::DemoDevice::kHost, 0, {"--late", "1:2000"}};
    auto main = OpenWindow();
    TcpTimeouts& timeouts = main->Session().TcpTimeoutSettings;
    timeouts.SetRequestTimeout(TcpTimeouts::kMinMs);
    timeouts.SetPollSideBySide(true);
    AppendRequest(*main, mbfcReadNHoldingRegister, 100, 1, device.Port());
    AppendRequest(*main, mbfcReadNHoldingRegister, 100, 1, silent.Port());
    AppendRequest(*main, mbfcReadNHoldingRegister, 101, 1, device.Port());
    main->Session().Database.MoveTo(0);
    QTest::mouseClick(main->RequestAllBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    EXPECT_EQ(main->Session().Database.RecordAt(1).AsString(RequestField::RESULT_MSG), "No answer");
    EXPECT_EQ(main->StatusText->text(), "3 runs: 2 Ok, 1 no answer");
}

TEST_F(MainWindowCycleTest, AboutChosenDuringALoopShowsWhenTheLoopEnds) {
    auto main = OpenWindow();
    AppendRequest(*main, mbfcReadCoilStatus, 0, 1, device.Port());
    main->LoopCB->setChecked(true);
    QTest::mouseClick(main->RequestBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(main->Session().Cycle().CycleBusy, 10000);
    main->MainTabControl->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    EXPECT_EQ(main->PageStack->currentWidget(), main->AboutPage);
}

// At a poll interval of 0 the loop runs request after request, and a click on "Stop" still
// gets through between them.
TEST_F(MainWindowCycleTest, ALoopAtIntervalZeroStaysResponsive) {
    auto main = OpenWindow();
    main->Session().TcpPollInterval.SetMs(0);
    AppendRequest(*main, mbfcReadNHoldingRegister, 0, 1, device.Port());
    main->LoopCB->setChecked(true);
    int runs = 0;
    QObject::connect(main->ResultRegisterSGrid->model(), &QAbstractItemModel::dataChanged,
                     [&runs] { ++runs; });
    QTest::mouseClick(main->RequestBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(runs >= 5, 10000);
    QTest::mouseClick(main->RequestBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    EXPECT_EQ(main->StatusText->text(), "Request ok");
}

// Runs at interval 0 come faster than the windows repaint: the windows show them in batches,
// yet every run is counted and logged, and once the loop stops every window shows the last.
TEST_F(MainWindowCycleTest, ALoopAtIntervalZeroKeepsEveryRunAndShowsTheLastOne) {
    auto main = OpenWindow();
    main->Session().TcpPollInterval.SetMs(0);
    AppendRequest(*main, mbfcReadNHoldingRegister, 0, 3, device.Port(), "Counter");
    AppendRequest(*main, mbfcReadCoilStatus, 0, 8, device.Port());
    AppendRequest(*main, mbfcReadNInputRegister, 100, 5, device.Port());
    main->DebugCB->setChecked(true);
    main->TrackerCB->setChecked(true);
    main->StatisticsCB->setChecked(true);
    auto* debug = dynamic_cast<TDebugForm*>(main->findChild<QWidget*>("DebugForm"));
    auto* tracker = dynamic_cast<TTrackerForm*>(main->findChild<QWidget*>("TrackerForm"));
    auto* statistics = dynamic_cast<TStatisticsForm*>(main->findChild<QWidget*>("StatisticsForm"));
    ASSERT_TRUE(debug && tracker && statistics);
    TRequestStatistics& figures = main->Session().Watch.Statistics;
    int runs = 0;
    figures.changed = [&runs, shown = figures.changed] {
        ++runs;
        shown();
    };
    main->LoopCB->setChecked(true);
    QTest::mouseClick(main->RequestAllBtn, Qt::LeftButton);
    // The device's counter ticks once a second: the tracker logs its changes.
    const TLineLog& trackerLog = main->Session().Tracker.Log();
    QTRY_VERIFY_WITH_TIMEOUT(runs >= 12 && trackerLog.Lines().size() >= 2, 20000);
    QTest::mouseClick(main->RequestAllBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);

    int sent = 0;
    int successes = 0;
    const TRequestTable& list = main->Session().Database;
    ASSERT_EQ(statistics->StatisticsGrid->rowCount(), list.RecordCount());
    for (int row = 0; row < list.RecordCount(); ++row) {
        const RequestStatistics of = figures.Of(list.KeyAt(row));
        sent += of.sent;
        successes += of.successes;
        EXPECT_EQ(statistics->StatisticsGrid->item(row, 1)->text(), QString::number(of.sent));
    }
    EXPECT_EQ(sent, runs);
    EXPECT_EQ(successes, runs);
    // Two frames per run, until the log keeps only its newest lines.
    const TLineLog& frameLog = main->Session().Frames.Log();
    EXPECT_EQ(static_cast<int>(frameLog.Lines().size()), std::min(2 * runs, kFrameLogLines));
    EXPECT_EQ(MemoLines(*debug->RequestMemo), LogLines(frameLog));
    EXPECT_EQ(MemoLines(*tracker->TrackerMemo), LogLines(trackerLog));

    // The grid took the shape of the last run's table: the three requests differ in theirs.
    const TResultTable& results = main->Session().Results;
    const QAbstractItemModel& grid = *main->ResultRegisterSGrid->model();
    EXPECT_EQ(grid.rowCount(), results.RowCount() - 1);
    EXPECT_EQ(grid.columnCount(), results.ColumnCount());
}
