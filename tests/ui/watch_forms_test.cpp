#include "app/main_form.h"
#include "requests/function_codes.h"
#include "requests/request_form.h"
#include "requests/request_grid_form.h"
#include "requests/request_grid_model.h"
#include "results/record_button_form.h"
#include "results/statistics_form.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/ui/demo_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList GridRow(const QTableWidget& grid, int row) {
    QStringList cells;
    for (int column = 0; column < grid.columnCount(); ++column)
        cells << (grid.item(row, column) ? grid.item(row, column)->text() : QString());
    return cells;
}

QMessageBox* FailureBox(QWidget& parent) {
    return parent.findChild<QMessageBox*>("RecordFailureBox");
}

void AppendNamed(TRequestTable& table, const QString& name, int address) {
    table.Append();
    table.Edited().SetString(RequestField::NAME, name);
    table.Edited().SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
    table.Edited().SetInteger(RequestField::ADDRESS, address);
    table.Post();
}

} // namespace

TEST(StatisticsForm, OneRowPerRequestFollowingTheFiguresAndReset) {
    TRequestTable table;
    AppendNamed(table, "Pump", 100);
    AppendNamed(table, "", 7);
    TRequestStatistics statistics;
    TStatisticsForm form(statistics, table);
    statistics.changed = [&form] { form.Refresh(); };
    bool closed = false;
    form.onClosed = [&closed] { closed = true; };

    statistics.Count(table.KeyAt(0), RunEnd::Success, 4);
    form.ShowWindow(true);
    ASSERT_EQ(form.StatisticsGrid->rowCount(), 2);
    QStringList header;
    for (int column = 0; column < form.StatisticsGrid->columnCount(); ++column)
        header << form.StatisticsGrid->horizontalHeaderItem(column)->text();
    EXPECT_EQ(header, StatisticsHeader());
    EXPECT_EQ(header.mid(2, 5), (QStringList{"Success", "Exception", "No answer",
                                             "Connection failure", "Other error"}));
    EXPECT_EQ(GridRow(*form.StatisticsGrid, 0),
              (QStringList{"Pump", "1", "1", "0", "0", "0", "0", "4", "4", "4.0", "4"}));
    EXPECT_EQ(GridRow(*form.StatisticsGrid, 1).mid(0, 2),
              (QStringList{"ReadNHoldingRegister 7", "0"}));

    statistics.Count(table.KeyAt(1), RunEnd::NoAnswer, 1000);
    EXPECT_EQ(GridRow(*form.StatisticsGrid, 1).mid(0, 5),
              (QStringList{"ReadNHoldingRegister 7", "1", "0", "0", "1"}));

    QTest::mouseClick(form.ResetBtn, Qt::LeftButton);
    EXPECT_EQ(form.StatisticsGrid->item(0, 1)->text(), "0");
    EXPECT_EQ(form.StatisticsGrid->item(1, 1)->text(), "0");
    form.close();
    EXPECT_TRUE(closed);
}

TEST(RequestGridModel, TheResultCellTellsItsToolTip) {
    TRequestTable table;
    AppendNamed(table, "Pump", 100);
    TRequestGridModel model(table);
    model.Refresh();
    const QModelIndex result = model.index(0, TRequestGridModel::FieldColumn(RequestField::RESULT));
    const QModelIndex name = model.index(0, TRequestGridModel::FieldColumn(RequestField::NAME));
    EXPECT_FALSE(model.data(result, Qt::ToolTipRole).isValid());
    model.resultToolTip = [](int row) { return QStringLiteral("line %1").arg(row); };
    EXPECT_EQ(model.data(result, Qt::ToolTipRole).toString(), "line 0");
    EXPECT_FALSE(model.data(name, Qt::ToolTipRole).isValid());
}

TEST(RecordButton, DownRecordsUpStopsAndAFileThatCannotBeWrittenIsReported) {
    fixtures::TempDir dir;
    QWidget window;
    TRunRecording recording;
    TRecordButton button(recording, &window);

    const struct {
        const char* what;
        std::string path;
        bool recording;
        bool failure;
    } cases[] = {
        {"cancelled", "", false, false},
        {"a file", dir.File("runs.csv"), true, false},
        {"a missing folder", dir.File("missing/runs.csv"), false, true},
    };
    for (const auto& row : cases) {
        button.choosePath = [&row] { return QString::fromStdString(row.path); };
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(button.isChecked(), row.recording) << row.what;
        EXPECT_EQ(recording.Active(), row.recording) << row.what;
        QMessageBox* box = FailureBox(window);
        EXPECT_EQ(box != nullptr, row.failure) << row.what;
        if (box) {
            EXPECT_TRUE(box->text().contains("missing/runs.csv")) << box->text().toStdString();
            box->close();
            QApplication::processEvents(); // deleted on close
        }
        if (button.isChecked())
            QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_FALSE(recording.Active()) << row.what;
    }

    button.choosePath = [&dir] { return QString::fromStdString(dir.File("runs.csv")); };
    QTest::mouseClick(&button, Qt::LeftButton);
    button.RecordingFailed("No space left on device");
    EXPECT_FALSE(button.isChecked());
    ASSERT_NE(FailureBox(window), nullptr);
    EXPECT_TRUE(FailureBox(window)->text().contains("No space left on device"));
    EXPECT_TRUE(FailureBox(window)->isVisible());
}

namespace {

using MainWindowWatchTest = uitest::DemoWindowTest;

} // namespace

TEST_F(MainWindowWatchTest, ARunIsRecordedCountedAndToldInTheResultCell) {
    const auto window = OpenWindow();
    TMainForm& main = *window;
    AppendRequest(main, mbfcReadNHoldingRegister, 100, 2, device.Port(), "Pump");

    const QString csv = dir.filePath("runs.csv");
    main.RecordBtn->choosePath = [&csv] { return csv; };
    QTest::mouseClick(main.RecordBtn, Qt::LeftButton);
    RunOnce(main);
    QTest::mouseClick(main.RecordBtn, Qt::LeftButton);

    const QStringList lines =
        QString::fromStdString(fixtures::ReadFile(csv.toStdString())).split(u'\n');
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[1].contains(",Pump,1,ReadNHoldingRegister,100,1,")) << lines[1].toStdString();

    const QAbstractItemModel& grid = *main.RequestDBGrid->model();
    const QString tip =
        grid.data(grid.index(0, TRequestGridModel::FieldColumn(RequestField::RESULT)),
                  Qt::ToolTipRole)
            .toString();
    EXPECT_TRUE(tip.startsWith("Sent 1: 1 success")) << tip.toStdString();

    main.StatisticsCB->setChecked(true);
    auto* statistics = dynamic_cast<TStatisticsForm*>(main.findChild<QWidget*>("StatisticsForm"));
    ASSERT_NE(statistics, nullptr);
    EXPECT_TRUE(statistics->isVisible());
    ASSERT_EQ(statistics->StatisticsGrid->rowCount(), 1);
    EXPECT_EQ(GridRow(*statistics->StatisticsGrid, 0).mid(0, 3), (QStringList{"Pump", "1", "1"}));
}
