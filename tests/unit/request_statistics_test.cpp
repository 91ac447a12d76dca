#include "requests/request_record.h"
#include "results/request_statistics.h"

#include <gtest/gtest.h>

namespace {

constexpr TRequestStatistics::Key kPump = 7;
constexpr TRequestStatistics::Key kValve = 9;

} // namespace

TEST(RequestStatistics, EachOutcomeKindHasItsCounter) {
    const struct {
        int code;
        int RequestStatistics::*counter;
    } cases[] = {
        {1, &RequestStatistics::successes},   {4, &RequestStatistics::exceptions},
        {3, &RequestStatistics::notReached},  {-1, &RequestStatistics::otherErrors},
        {0, &RequestStatistics::otherErrors}, {2, &RequestStatistics::otherErrors},
    };
    for (const auto& row : cases) {
        TRequestStatistics statistics;
        statistics.Count(kPump, row.code, 5);
        const RequestStatistics figures = statistics.Of(kPump);
        EXPECT_EQ(figures.sent, 1) << row.code;
        EXPECT_EQ(figures.*row.counter, 1) << row.code;
        EXPECT_EQ(figures.successes + figures.exceptions + figures.notReached + figures.otherErrors,
                  1)
            << row.code;
    }
}

TEST(RequestStatistics, TimesPerRequestAndReset) {
    TRequestStatistics statistics;
    int changes = 0;
    statistics.changed = [&changes] { ++changes; };
    EXPECT_FALSE(statistics.Of(kPump).MeanMs().has_value());
    EXPECT_FALSE(statistics.Of(kPump).lastMs.has_value());

    statistics.Count(kPump, 1, 12);
    statistics.Count(kPump, 3, 1000);
    statistics.Count(kPump, 1, 0);
    statistics.Count(kValve, 4, 30);

    const RequestStatistics pump = statistics.Of(kPump);
    EXPECT_EQ(pump.sent, 3);
    EXPECT_EQ(pump.lastMs, 0);
    EXPECT_EQ(pump.minMs, 0);
    EXPECT_EQ(pump.maxMs, 1000);
    EXPECT_DOUBLE_EQ(pump.MeanMs().value(), 1012.0 / 3);
    EXPECT_EQ(statistics.Of(kValve).sent, 1);
    EXPECT_EQ(statistics.Of(kValve).minMs, 30);
    EXPECT_EQ(changes, 4);

    statistics.Reset();
    EXPECT_EQ(statistics.Of(kPump).sent, 0);
    EXPECT_EQ(statistics.Of(kValve).sent, 0);
    EXPECT_FALSE(statistics.Of(kPump).maxMs.has_value());
    EXPECT_EQ(changes, 5);
}

TEST(RequestStatistics, CellsNameTheRequestAndLeaveTimesEmptyBeforeARun) {
    TRequestRecord named;
    named.SetString(RequestField::NAME, "Pump");
    TRequestRecord unnamed;
    unnamed.SetString(RequestField::NAME, "  ");
    unnamed.SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
    unnamed.SetInteger(RequestField::ADDRESS, 100);
    EXPECT_EQ(StatisticsRequestName(named), "Pump");
    EXPECT_EQ(StatisticsRequestName(unnamed), "ReadNHoldingRegister 100");

    EXPECT_EQ(StatisticsCells("Pump", {}),
              (QStringList{"Pump", "0", "0", "0", "0", "0", "", "", "", ""}));
    TRequestStatistics statistics;
    statistics.Count(kPump, 1, 4);
    statistics.Count(kPump, 4, 7);
    EXPECT_EQ(StatisticsCells("Pump", statistics.Of(kPump)),
              (QStringList{"Pump", "2", "1", "1", "0", "0", "7", "4", "5.5", "7"}));
    EXPECT_EQ(StatisticsHeader().size(), StatisticsCells("Pump", {}).size());
    EXPECT_TRUE(StatisticsLine(statistics.Of(kPump)).contains("mean 5.5 ms"));
    EXPECT_FALSE(StatisticsLine({}).contains("ms"));
}
