#include "app/main_form.h"
#include "requests/function_codes.h"
#include "requests/request_form.h"
#include "results/result_grid_form.h"
#include "results/trend_form.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/ui/demo_window.h"

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QImage>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace {

// Pixels of the line's colour inside the chart's plot area, as the window paints it.
int LinePixels(TTrendForm& form, const QLineSeries& line) {
    QImage image(form.ChartView->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    form.ChartView->render(&painter);
    painter.end();
    const QRect plot = form.ChartView->mapFromScene(form.Chart->plotArea()).boundingRect();
    const QColor colour = line.color();
    int count = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                40)
                ++count;
        }
    }
    return count;
}

// The times of the points line `index` shows, in its settled and its live series.
std::set<double> ShownTimes(const TTrendForm& form, int index) {
    std::set<double> times;
    for (const QLineSeries* series : {form.Lines().at(index), form.LiveLines().at(index)}) {
        for (const QPointF& point : series->points())
            times.insert(point.x());
    }
    return times;
}

using MainWindowTrendTest = uitest::DemoWindowTest;

} // namespace

TEST_F(MainWindowTrendTest, PlotOpensTheTrendWhichShowsALineAfterTwoRuns) {
    const auto window = OpenWindow();
    TMainForm& main = *window;
    AppendRequest(main, mbfcReadNHoldingRegister, 100, 2, device.Port(), "Pump");
    RunOnce(main);

    // Plot, Write value... and Expect this value.
    ASSERT_EQ(main.ResultRegisterSGrid->CellMenu->actions().size(), 3);
    EXPECT_EQ(main.ResultRegisterSGrid->CellMenu->actions().front(),
              main.ResultRegisterSGrid->PlotAction);
    EXPECT_EQ(main.ResultRegisterSGrid->PlotAction->text(), "Plot");
    main.ResultRegisterSGrid->PlotCell(main.ResultRegisterSGrid->model()->index(1, 1));
    auto* trend = dynamic_cast<TTrendForm*>(main.findChild<QWidget*>("TrendForm"));
    ASSERT_NE(trend, nullptr);
    EXPECT_TRUE(trend->isVisible());
    ASSERT_EQ(trend->Lines().size(), 1);
    EXPECT_EQ(trend->Lines()[0]->name(), "Pump %MW101");
    EXPECT_TRUE(ShownTimes(*trend, 0).empty()); // the run before plotting adds nothing

    RunOnce(main);
    RunOnce(main);
    trend->Redraw();
    EXPECT_EQ(ShownTimes(*trend, 0).size(), 2u);
    EXPECT_GT(LinePixels(*trend, *trend->Lines()[0]), 20);

    // Deleting the request takes its line away.
    QTest::mouseClick(main.DelBtn, Qt::LeftButton);
    ASSERT_TRUE(main.Session().Database.IsEmpty());
    trend->Redraw();
    EXPECT_TRUE(trend->Lines().isEmpty());
}

namespace {

class TrendFormTest : public testing::Test {
protected:
    TrendFormTest() {
        chart.Plot(pump, 1, 0, *ParsePlotFormat(u"word"));
        for (int run = 0; run < 10; ++run)
            Add(run * 1000.0, run % 4);
        form.resize(900, 520);
        form.show();
        form.Redraw();
    }

    void Add(double ms, int value) {
        RequestRunResult run;
        run.outcome = Outcome::Success;
        run.answer = QString::number(value);
        chart.RunEnded(1, pump, run, QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)));
    }

    qint64 ShownEnd() const { return form.TimeAxis->max().toMSecsSinceEpoch(); }

    TRequestRecord pump = fixtures::DemoRequest(502, mbfcReadNHoldingRegister, 100, 1);
    TTrendChart chart;
    TTrendForm form{chart};
    fixtures::TempDir dir;
};

} // namespace

TEST_F(TrendFormTest, PauseFreezesThePictureWhileFollowingShowsTheNewest) {
    const auto shownStart = [this] { return form.TimeAxis->min().toMSecsSinceEpoch(); };
    EXPECT_LE(shownStart(), 0);
    EXPECT_GE(ShownEnd(), 9000);
    QTest::mouseClick(form.PauseBtn, Qt::LeftButton);
    const qint64 pausedEnd = ShownEnd();
    Add(10'000, 1);
    form.Redraw();
    EXPECT_EQ(ShownEnd(), pausedEnd);
    EXPECT_EQ(*ShownTimes(form, 0).rbegin(), 9000); // recorded, not shown
    QTest::mouseClick(form.PauseBtn, Qt::LeftButton);
    EXPECT_GE(ShownEnd(), 10'000);
    EXPECT_EQ(*ShownTimes(form, 0).rbegin(), 10'000);

    // The wheel zooms in; following keeps the newest point in sight at the same width.
    QWheelEvent wheel(QPointF(450, 200), form.ChartView->mapToGlobal(QPoint(450, 200)), {},
                      {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.ChartView->viewport(), &wheel);
    const qint64 width = ShownEnd() - shownStart();
    EXPECT_LT(width, 10'000);
    Add(11'000, 2);
    form.Redraw();
    EXPECT_GE(ShownEnd(), 11'000);
    EXPECT_EQ(ShownEnd() - shownStart(), width);

    // A rubber band picks a part: the window stops following; "Reset zoom" shows all again.
    QTest::mousePress(form.ChartView->viewport(), Qt::LeftButton, {}, QPoint(300, 100));
    QTest::mouseMove(form.ChartView->viewport(), QPoint(400, 250));
    QTest::mouseRelease(form.ChartView->viewport(), Qt::LeftButton, {}, QPoint(400, 250));
    EXPECT_FALSE(form.FollowCB->isChecked());
    const qint64 chosenEnd = ShownEnd();
    Add(12'000, 3);
    form.Redraw();
    EXPECT_EQ(ShownEnd(), chosenEnd);
    QTest::mouseClick(form.ResetZoomBtn, Qt::LeftButton);
    EXPECT_TRUE(form.FollowCB->isChecked());
    EXPECT_LE(shownStart(), 0);
    EXPECT_GE(ShownEnd(), 12'000);
}

TEST_F(TrendFormTest, SavesThePictureAndThePointsOrTellsWhyNot) {
    const struct {
        QPushButton* button;
        std::string file;
        bool saved;
    } cases[] = {
        {form.SavePngBtn, dir.File("trend.png"), true},
        {form.SaveCsvBtn, dir.File("trend.csv"), true},
        {form.SavePngBtn, dir.File("trend.csv/no.png"), false},
        {form.SaveCsvBtn, dir.File("trend.png/no.csv"), false},
    };
    for (const auto& row : cases) {
        form.choosePath = [&row](const QString&, const QString&) {
            return QString::fromStdString(row.file);
        };
        QTest::mouseClick(row.button, Qt::LeftButton);
        auto* box = form.findChild<QMessageBox*>("TrendSaveFailureBox");
        EXPECT_EQ(box == nullptr, row.saved) << row.file;
        if (box) {
            EXPECT_TRUE(box->text().contains(QString::fromStdString(row.file)))
                << box->text().toStdString();
            box->close();
            QApplication::processEvents(); // deleted on close
        }
    }
    EXPECT_FALSE(QImage(QString::fromStdString(dir.File("trend.png"))).isNull());
    EXPECT_EQ(fixtures::ReadFile(dir.File("trend.csv")), chart.CsvText().toStdString());

    form.choosePath = [](const QString&, const QString&) { return QString(); }; // cancelled
    QTest::mouseClick(form.SaveCsvBtn, Qt::LeftButton);
    EXPECT_EQ(form.findChild<QMessageBox*>("TrendSaveFailureBox"), nullptr);
}
