#include "app/main_form.h"
#include "checks/expectation.h"
#include "requests/function_codes.h"
#include "requests/request_file.h"
#include "requests/request_grid_form.h"
#include "results/request_watch_form.h"
#include "results/result_grid_form.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/ui/demo_window.h"
#include "tests/ui/modal.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using CheckAllFormTest = uitest::DemoWindowTest;

TRequestRecord Expecting(TRequestRecord record, const QString& value) {
    RequestExpectations expectations;
    expectations.values.push_back(std::get<ValueExpectation>(ParseValueExpectation(value)));
    StoreExpectations(record, expectations);
    return record;
}

} // namespace

// The demo device holds its own address in holding registers 3 and up.
TEST_F(CheckAllFormTest, TheCheckColumnAndTheFailingRowsShowTheVerdictsAndTheReportOpens) {
    const QString file = dir.filePath("plant.Req");
    WriteRequestFile(
        file, {Expecting(fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 5, 1),
                         "0 uint16 equals 5"),
               Expecting(fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 6, 2),
                         "1 uint16 equals 8")});
    auto main = OpenWindow();
    EXPECT_TRUE(main->ReportFolderBtn->isHidden());
    main->LoadFile(file);
    QString opened;
    main->OpenCheckReport = [&opened](const QString& path) { opened = path; };
    const QAbstractItemModel* grid = main->RequestDBGrid->model();
    const auto check = [grid](int row, int role = Qt::DisplayRole) {
        return grid->index(row, TRequestGridModel::CheckColumn()).data(role);
    };
    EXPECT_EQ(grid->headerData(TRequestGridModel::CheckColumn(), Qt::Horizontal).toString(),
              "Check");
    EXPECT_EQ(check(0).toString(), "Not checked");

    QTest::mouseClick(main->CheckAllBtn, Qt::LeftButton);

    EXPECT_EQ(check(0).toString(), "Passed");
    EXPECT_FALSE(check(0, TRequestGridModel::CheckFailedRole).isValid());
    EXPECT_EQ(check(1).toString(), "Failed");
    EXPECT_EQ(check(1, Qt::ToolTipRole).toString(), "Expected %MW7 uint16 = 8, got 7");
    EXPECT_TRUE(check(1, TRequestGridModel::CheckFailedRole).toBool());
    EXPECT_TRUE(main->CheckAllBtn->isEnabled());
    EXPECT_TRUE(main->RequestAllBtn->isEnabled());
    // Beside the request file, named after it.
    EXPECT_TRUE(opened.startsWith(dir.filePath("plant-check-"))) << opened.toStdString();
    EXPECT_TRUE(QString::fromUtf8(fixtures::ReadAll(opened)).contains("1 failed"));
    // The status names the page, and its folder opens, for when no browser showed it.
    EXPECT_EQ(main->StatusText->text(), "Check: 1 passed, 1 failed; report in " + opened);
    ASSERT_FALSE(main->ReportFolderBtn->isHidden());
    QString folder;
    main->OpenReportFolder = [&folder](const QString& path) { folder = path; };
    QTest::mouseClick(main->ReportFolderBtn, Qt::LeftButton);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());

    main->Session().Database.MoveTo(1);
    const QAbstractItemModel* results = main->ResultRegisterSGrid->model();
    ASSERT_EQ(results->rowCount(), 2);
    EXPECT_FALSE(results->index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(results->index(1, 1).data(Qt::BackgroundRole).isValid());

    // A new expectation leaves the request not checked until the next check.
    main->ResultRegisterSGrid->ExpectCell(results->index(1, 1));
    EXPECT_EQ(check(1).toString(), "Not checked");
    EXPECT_EQ(check(0).toString(), "Passed");

    // Requests imported from a map are new; those already there keep their verdicts.
    const QString map = dir.filePath("plant.csv");
    fixtures::WriteAll(map, "name;address;type;function;count;unit;scale\r\n"
                            "Counter;0;uint16;holding register;1;;\r\n");
    uitest::WhenModal<QFileDialog>([&map](QFileDialog& dialog) {
        dialog.selectFile(map);
        static_cast<QDialog&>(dialog).accept();
    });
    main->ImportMapAction->trigger();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(check(0).toString(), "Passed");
    EXPECT_EQ(check(2).toString(), "Not checked");
}

// The notation chosen in a grid's "Addresses" menu names the addresses of the checks made
// before (their tool tips), of the next report and of every grid.
TEST_F(CheckAllFormTest, TheAddressesChosenInAGridNameTheChecksToo) {
    const QString file = dir.filePath("plant.Req");
    WriteRequestFile(
        file, {Expecting(fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 6, 2),
                         "1 uint16 equals 8")});
    auto main = OpenWindow();
    main->LoadFile(file);
    QString opened;
    main->OpenCheckReport = [&opened](const QString& path) { opened = path; };
    QTest::mouseClick(main->CheckAllBtn, Qt::LeftButton);
    const QModelIndex check =
        main->RequestDBGrid->model()->index(0, TRequestGridModel::CheckColumn());
    ASSERT_EQ(check.data(Qt::ToolTipRole).toString(), "Expected %MW7 uint16 = 8, got 7");
    TRequestWatchForm* watch = main->WatchWindows().OpenRow(0);
    ASSERT_TRUE(watch);

    QAction* modicon = nullptr;
    for (QAction* action : watch->Grid->HeaderMenu->findChildren<QAction*>()) {
        if (action->data().toString() == "modicon")
            modicon = action;
    }
    ASSERT_TRUE(modicon);
    modicon->trigger();

    EXPECT_EQ(check.data(Qt::ToolTipRole).toString(), "Expected 40008 uint16 = 8, got 7");
    EXPECT_EQ(main->ResultRegisterSGrid->model()->index(1, 0).data().toString(), "40008");
    EXPECT_EQ(watch->Grid->model()->index(1, 0).data().toString(), "40008");
    QTest::mouseClick(main->CheckAllBtn, Qt::LeftButton);
    const QString report = QString::fromUtf8(fixtures::ReadAll(opened));
    EXPECT_TRUE(report.contains("40008 uint16 = 8")) << report.toStdString();
    EXPECT_FALSE(report.contains("%MW"));
}

TEST_F(CheckAllFormTest, ExpectThisValueExpectsTheCellAsItsColumnReadsIt) {
    auto main = OpenWindow();
    AppendRequest(*main, mbfcReadNHoldingRegister, 7, 2, device.Port());
    RunOnce(*main);
    const QAbstractItemModel* results = main->ResultRegisterSGrid->model();
    ASSERT_EQ(results->headerData(4, Qt::Horizontal).toString(), "Hex");

    main->ResultRegisterSGrid->ExpectCell(results->index(1, 4));

    const RequestExpectations expected = ReadExpectations(main->Session().Database.RecordAt(0));
    ASSERT_EQ(expected.values.size(), 1u);
    EXPECT_EQ(ValueExpectationText(expected.values[0]), "1 uint16 equals 8");
    EXPECT_EQ(main->StatusText->text(), "Value expected");
    main->ResultRegisterSGrid->ExpectCell(results->index(1, 2)); // DWord of the last register
    EXPECT_EQ(main->StatusText->text(), "The answer holds no int32-cdab value at this row");

    main->UndoAction->trigger();
    EXPECT_FALSE(ReadExpectations(main->Session().Database.RecordAt(0)).Any());
}
