#include "results/debug_form.h"
#include "results/tracker_form.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QDateTime Noon() {
    return QDateTime(QDate(2024, 5, 6), QTime(12, 0, 0));
}

QStringList MemoLines(const TLogMemo& memo) {
    const QString text = memo.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

class TrackerFormTest : public testing::Test {
protected:
    TTracker tracker{QLocale::c(), &Noon};
    TTrackerForm form{tracker};
};

class DebugFormTest : public testing::Test {
protected:
    TFrameLog frameLog{QLocale::c(), &Noon};
    TDebugForm form{frameLog};
};

TEST_F(TrackerFormTest, LinesOnlyWhileShownAndKeptWhileHidden) {
    tracker.LogTrackerLine("before");
    form.ShowWindow(true);
    tracker.LogTrackerLine("shown");
    form.ShowWindow(false);
    tracker.LogTrackerLine("hidden");
    EXPECT_EQ(MemoLines(*form.TrackerMemo).size(), 1);
    form.ShowWindow(true);
    tracker.LogTrackerLine("again");
    const QStringList lines = MemoLines(*form.TrackerMemo);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(" / shown")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" / again")) << lines[1].toStdString();
}

TEST_F(TrackerFormTest, ClearEmptiesTheMemoAndTheLog) {
    form.ShowWindow(true);
    tracker.LogTrackerLine("one");
    QTest::mouseClick(form.ClearBtn, Qt::LeftButton);
    EXPECT_TRUE(form.TrackerMemo->toPlainText().isEmpty());
    EXPECT_TRUE(tracker.Log().Lines().empty());
}

TEST_F(TrackerFormTest, ClosingTellsTheMainWindowAndStopsTheLines) {
    bool closed = false;
    form.onClosed = [&] { closed = true; };
    form.ShowWindow(true);
    form.close();
    EXPECT_TRUE(closed);
    tracker.LogTrackerLine("after");
    EXPECT_TRUE(tracker.Log().Lines().empty());
}

TEST_F(TrackerFormTest, HidingByTheCheckBoxIsNoClose) {
    bool closed = false;
    form.onClosed = [&] { closed = true; };
    form.ShowWindow(true);
    form.ShowWindow(false);
    EXPECT_FALSE(closed);
}

TEST_F(TrackerFormTest, StaysOnTopUntilTheBoxIsCleared) {
    form.ShowWindow(true);
    EXPECT_TRUE(form.StayOnTopCB->isChecked());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form.StayOnTopCB->click();
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window stays open and keeps logging.
    EXPECT_TRUE(form.isVisible());
    tracker.LogTrackerLine("still");
    EXPECT_EQ(MemoLines(*form.TrackerMemo).size(), 1);
    form.StayOnTopCB->click();
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(TrackerFormTest, ShownWindowCannotGrowWider) {
    form.ShowWindow(true);
    EXPECT_EQ(form.maximumWidth(), form.width());
}

TEST(LogWindowTest, AWindowMadeLaterShowsTheLinesLoggedBefore) {
    TFrameLog frameLog{QLocale::c(), &Noon};
    frameLog.Log().SetShown(true);
    frameLog.LogSentFrame({}, "01-03");
    TDebugForm form(frameLog);
    const QStringList lines = MemoLines(*form.RequestMemo);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.front(), frameLog.Log().Lines().front());
}

TEST_F(DebugFormTest, FramesOnlyWhileShown) {
    frameLog.LogSentFrame({}, "01-03");
    form.ShowWindow(true);
    frameLog.LogSentFrame({}, "01-03-00-00-00-01");
    frameLog.LogReceivedFrame({}, "");
    form.ShowWindow(false);
    frameLog.LogReceivedFrame({}, "01-03-02-00-07");
    const QStringList lines = MemoLines(*form.RequestMemo);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("<S>"));
    EXPECT_TRUE(lines[0].endsWith(" / 01-03-00-00-00-01"));
    EXPECT_TRUE(lines[1].startsWith("<R>"));
    EXPECT_TRUE(lines[1].endsWith(" / <null>"));
}

TEST_F(DebugFormTest, HexadecimalSetsTheFrameLogsFlag) {
    EXPECT_TRUE(form.HexCB->isChecked());
    EXPECT_TRUE(frameLog.Hexadecimal());
    const bool expected[] = {false, true, false};
    for (const bool hex : expected) {
        form.HexCB->click();
        EXPECT_EQ(frameLog.Hexadecimal(), hex);
    }
}

TEST_F(DebugFormTest, TheMemoDropsItsFirstLineWithTheLog) {
    form.ShowWindow(true);
    for (int i = 1; i <= kFrameLogLines + 1; ++i)
        frameLog.LogSentFrame({}, QString::number(i));
    const QStringList lines = MemoLines(*form.RequestMemo);
    ASSERT_EQ(lines.size(), kFrameLogLines);
    EXPECT_TRUE(lines.front().endsWith(" / 2"));
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral(" / %1").arg(kFrameLogLines + 1)));
}

TEST_F(DebugFormTest, ClearEmptiesTheMemo) {
    form.ShowWindow(true);
    frameLog.LogSentFrame({}, "01");
    QTest::mouseClick(form.ClearBtn, Qt::LeftButton);
    EXPECT_TRUE(form.RequestMemo->toPlainText().isEmpty());
    frameLog.LogSentFrame({}, "02");
    EXPECT_EQ(MemoLines(*form.RequestMemo).size(), 1);
}

} // namespace

// While a cycle runs the memo gathers its lines: once shown they are the log's, in its order,
// also when the log dropped its oldest lines or was cleared meanwhile.
TEST(LogMemoTest, GatheredLinesShowAsTheLogHasThem) {
    struct Case {
        const char* name;
        int before;
        int gathered;
        bool clearBetween;
    };
    const Case cases[] = {
        {"a few lines", 2, 5, false},
        {"the log drops lines shown before", 10, kFrameLogLines - 3, false},
        {"the log drops every line shown and some gathered", 5, 2 * kFrameLogLines + 7, false},
        {"a clear among the gathered lines", 4, 20, true},
    };
    for (const Case& c : cases) {
        TFrameLog frameLog{QLocale::c(), &Noon};
        TDebugForm form{frameLog};
        form.ShowWindow(true);
        int line = 0;
        for (int i = 0; i < c.before; ++i)
            frameLog.LogSentFrame({}, QString::number(++line));
        form.RequestMemo->CoalesceWhile([] { return true; });
        for (int i = 0; i < c.gathered; ++i) {
            if (c.clearBetween && i == c.gathered / 2)
                frameLog.Log().Clear();
            frameLog.LogSentFrame({}, QString::number(++line));
        }
        form.RequestMemo->FlushLines();
        const std::deque<QString>& logged = frameLog.Log().Lines();
        EXPECT_EQ(MemoLines(*form.RequestMemo), QStringList(logged.begin(), logged.end()))
            << c.name;
        EXPECT_TRUE(MemoLines(*form.RequestMemo).back().endsWith(QStringLiteral(" / %1").arg(line)))
            << c.name;
    }
}
