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
    Run("6", 3);
    EXPECT_EQ(stamps, DateTimeNumberText(Moment(3), kBritish));
    EXPECT_EQ(Lines(), QStringList({
                           "06/05/2024 12:00:02 / Boiler - %MW100 / New value 5 (Old value 5)",
                           "06/05/2024 12:00:03 / Boiler - %MW100 / New value 6 (Old value 5)",
                       }));
}

TEST_F(TrackerTest, OnlyChangedValuesGetANewStamp) {
    Run("1|3", 1);
    Run("1|3", 2);
    Run("1|2", 3);
    EXPECT_EQ(Stamps(), QStringList({DateTimeNumberText(Moment(2), kBritish),
                                     DateTimeNumberText(Moment(3), kBritish)}));
    EXPECT_EQ(Lines().size(), 3);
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
    Run("5", 2);
    tracker.Log().SetShown(false);
    Run("6", 3);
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

TEST_F(TrackerTest, LongStampListKeepsWholeStampsWithinTheField) {
    // A time with a long fraction: every stamp has all 15 digits.
    const QDateTime now(QDate(2024, 5, 6), QTime(13, 2, 3, 457));
    const QString stamp = DateTimeNumberText(now, kBritish);
    ASSERT_EQ(stamp.size(), 16);
    QStringList zeros(250, "0");
    QStringList ones(250, "1");
    const QString list =
        tracker.TrackChanges(ones.join(u'|'), zeros.join(u'|'), QString(), now, request);
    EXPECT_LE(list.size(), kWidth);
    const int whole = (kWidth + 1) / (stamp.size() + 1);
    EXPECT_EQ(list.split(u'|'), QStringList(whole, stamp));
    // Every change is logged, also of the values whose stamps did not fit.
    EXPECT_EQ(Lines().size(), 250);
}

TEST_F(TrackerTest, StampListEndsAtTheFirstStampThatDoesNotFit) {
    const QDateTime now(QDate(2024, 5, 6), QTime(13, 2, 3, 457));
    // 236 values change; the 14 after them keep a short stamp that would still fit.
    QStringList oldValues(250, "0");
    QStringList newValues = oldValues;
    for (int i = 0; i < 236; ++i)
        newValues[i] = "1";
    const QString oldStamps = QStringList(250, "1").join(u'|');
    const QString list =
        tracker.TrackChanges(newValues.join(u'|'), oldValues.join(u'|'), oldStamps, now, request);
    EXPECT_EQ(list.split(u'|'), QStringList(235, DateTimeNumberText(now, kBritish)));
}
