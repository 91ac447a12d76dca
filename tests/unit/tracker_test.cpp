#include "results/tracker.h"

#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QLocale kBritish(QLocale::English, QLocale::UnitedKingdom);
constexpr int kWidth = 4000; // of `LAST_CHANGE`

QDateTime Moment(int second) {
    return QDateTime(QDate(2024, 5, 6), QTime(12, 0, second));
}

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override { tracker.Log().SetShown(true); }

    // One run of the request: the answer `data` follows the stored one.
    void Run(const QString& data, int second) {
        stamps = tracker.TrackChanges(data, oldData, stamps, Moment(second), request);
        oldData = data;
    }

    QStringList Stamps() const { return stamps.split(u'|', Qt::SkipEmptyParts); }

    QStringList Lines() const {
        const auto& lines = tracker.Log().Lines();
        return QStringList(lines.begin(), lines.end());
    }

    TTracker tracker{kBritish, [] { return Moment(59); }};
    TrackedRequest request{"Boiler", [](int i) { return QStringLiteral("%MW%1").arg(100 + i); }};
    QString oldData;
    QString stamps;
};

} // namespace

TEST_F(TrackerTest, ThreeRunsStampFromTheSecondOn) {
    Run("5", 1);
    EXPECT_EQ(stamps, "");
    EXPECT_TRUE(Lines().isEmpty());
    Run("5", 2);
    EXPECT_EQ(stamps, DateTimeNumberText(Moment(2), kBritish));
    EXPECT_TRUE(Lines().isEmpty()) << "a value equal to its old one is no change";
    Run("6", 3);
    EXPECT_EQ(stamps, DateTimeNumberText(Moment(3), kBritish));
    EXPECT_EQ(Lines(), QStringList({
                           "06/05/2024 12:00:03 / Boiler - %MW100 / New value 6 (Old value 5)",
                       }));
}

TEST_F(TrackerTest, OnlyChangedValuesGetANewStamp) {
    Run("1|3", 1);
    Run("1|3", 2);
    Run("1|2", 3);
    EXPECT_EQ(Stamps(), QStringList({DateTimeNumberText(Moment(2), kBritish),
                                     DateTimeNumberText(Moment(3), kBritish)}));
    EXPECT_EQ(Lines().size(), 1);
    EXPECT_TRUE(Lines().back().endsWith("%MW101 / New value 2 (Old value 3)"));
}

TEST_F(TrackerTest, AnEmptyAnswerStartsTheStampsAgain) {
    Run("1|2", 1);
    Run("1|2", 2);
    Run("", 3);
    EXPECT_EQ(stamps, "");
    Run("1|2", 4);
    EXPECT_EQ(stamps, "");
    Run("1|2", 5);
    EXPECT_EQ(Stamps().size(), 2);
}

TEST_F(TrackerTest, GrownAnswerStampsNewValuesOneRunLater) {
    Run("1", 1);
    Run("1", 2);
    Run("1|2|3", 3);
    EXPECT_EQ(Stamps().size(), 1);
    Run("1|2|3", 4);
    EXPECT_EQ(Stamps(), QStringList({DateTimeNumberText(Moment(2), kBritish),
                                     DateTimeNumberText(Moment(4), kBritish),
                                     DateTimeNumberText(Moment(4), kBritish)}));
}

TEST_F(TrackerTest, HiddenWindowKeepsItsLinesAndTakesNoNewOnes) {
    Run("5", 1);
    Run("6", 2);
    tracker.Log().SetShown(false);
    Run("7", 3);
    EXPECT_EQ(stamps, DateTimeNumberText(Moment(3), kBritish));
    tracker.Log().SetShown(true);
    EXPECT_EQ(Lines().size(), 1);
    tracker.LogTrackerLine("");
    EXPECT_EQ(Lines().size(), 1);
}

TEST_F(TrackerTest, LogKeepsTheLast30001Lines) {
    for (int i = 1; i <= 30002; ++i)
        tracker.LogTrackerLine(QString::number(i));
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 30001);
    EXPECT_EQ(lines.front(), "06/05/2024 12:00:59 / 2");
    EXPECT_EQ(lines.back(), "06/05/2024 12:00:59 / 30002");
}

TEST_F(TrackerTest, LongCoilReadKeepsAStampForEveryValue) {
    // A time with a long fraction: every full stamp has all 15 digits.
    const QDateTime now(QDate(2024, 5, 6), QTime(13, 2, 3, 457));
    ASSERT_EQ(DateTimeNumberText(now, kBritish).size(), 16);
    const QString zeros = QStringList(250, "0").join(u'|');
    const QString ones = QStringList(250, "1").join(u'|');
    const QString list = tracker.TrackChanges(ones, zeros, QString(), now, request);
    EXPECT_LE(list.size(), kWidth);
    const QStringList kept = list.split(u'|');
    ASSERT_EQ(kept.size(), 250);
    EXPECT_EQ(kept.front(), "45418.5430956"); // twelve significant digits
    const QTime read = ReadDateTimeNumber(kept.back(), kBritish)->time;
    EXPECT_LE(std::abs(read.msecsTo(QTime(13, 2, 3, 457))), 10);
    EXPECT_EQ(Lines().size(), 250);
    // Nothing changed: no value is stamped or logged again.
    EXPECT_EQ(tracker.TrackChanges(ones, ones, list, now.addSecs(5), request), list);
    EXPECT_EQ(Lines().size(), 250);
}

TEST_F(TrackerTest, StampListTooLongEvenShortEndsAtAWholeStamp) {
    const QDateTime now(QDate(2024, 5, 6), QTime(13, 2, 3, 457));
    const QString zeros = QStringList(400, "0").join(u'|');
    const QString ones = QStringList(400, "1").join(u'|');
    const QString list = tracker.TrackChanges(ones, zeros, QString(), now, request);
    EXPECT_LE(list.size(), kWidth);
    const QStringList kept = list.split(u'|');
    EXPECT_EQ(kept.size(), (kWidth + 1) / (kept.front().size() + 1));
    for (const QString& stamp : kept)
        EXPECT_EQ(stamp, kept.front());
}

// Values past the last stamp that fits are compared like the others: unchanged, they are
// not logged again on every run.
TEST_F(TrackerTest, UnchangedLongAnswerLogsNothingRunAfterRun) {
    const QString zeros = QStringList(400, "0").join(u'|');
    Run(zeros, 1);
    Run(zeros, 2);
    const QString stored = stamps;
    ASSERT_LT(Stamps().size(), 400) << "all stamps fit: nothing past them to compare";
    Run(zeros, 3);
    EXPECT_EQ(stamps, stored);
    EXPECT_TRUE(Lines().isEmpty()) << Lines().size() << " lines";
}
