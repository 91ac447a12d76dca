#include "requests/request_record.h"
#include "results/request_statistics.h"

#include <gtest/gtest.h>

namespace {

constexpr TRequestStatistics::Key kPump = 7;
constexpr TRequestStatistics::Key kValve = 9;

} // namespace

TEST(RequestStatistics, EachRunEndLandsInItsColumn) {
    const struct {
        RunEnd end;
        int RequestStatistics::*counter;
        const char* column;
    } cases[] = {
        {RunEnd::Success, &RequestStatistics::successes, "Success"},
        {RunEnd::Exception, &RequestStatistics::exceptions, "Exception"},
        {RunEnd::NoAnswer, &RequestStatistics::noAnswers, "No answer"},
        {RunEnd::ConnectionFailure, &RequestStatistics::connectionFailures, "Connection failure"},
        {RunEnd::OtherError, &RequestStatistics::otherErrors, "Other error"},
    };
    const QStringList header = StatisticsHeader();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.column);
        TRequestStatistics statistics;
        statistics.Count(kPump, row.end, 5);
        const RequestStatistics figures = statistics.Of(kPump);
        EXPECT_EQ(figures.sent, 1);
        EXPECT_EQ(figures.*row.counter, 1);
        EXPECT_EQ(figures.successes + figures.exceptions + figures.noAnswers +
                      figures.connectionFailures + figures.otherErrors,
                  1);
        // The count stands under its own heading, between "Sent" and the times.
        const QStringList cells = StatisticsCells("Pump", figures);
        const qsizetype column = header.indexOf(row.column);
        ASSERT_GE(column, 2);
        EXPECT_EQ(cells.mid(2, 5).count("1"), 1);
        EXPECT_EQ(cells[column], "1");
    }
}

TEST(RequestStatistics, TimesPerRequestAndReset) {
    TRequestStatistics statistics;
    int changes = 0;
    statistics.changed = [&changes] { ++changes; };
    EXPECT_FALSE(statistics.Of(kPump).MeanMs().has_value());
    EXPECT_FALSE(statistics.Of(kPump).lastMs.has_value());

    statistics.Count(kPump, RunEnd::Success, 12);
    statistics.Count(kPump, RunEnd::NoAnswer, 1000);
    statistics.Count(kPump, RunEnd::Success, 0);
    statistics.Count(kValve, RunEnd::Exception, 30);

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
              (QStringList{"Pump", "0", "0", "0", "0", "0", "0", "", "", "", ""}));
    TRequestStatistics statistics;
    statistics.Count(kPump, RunEnd::Success, 4);
    statistics.Count(kPump, RunEnd::Exception, 7);
    EXPECT_EQ(StatisticsCells("Pump", statistics.Of(kPump)),
              (QStringList{"Pump", "2", "1", "1", "0", "0", "0", "7", "4", "5.5", "7"}));
    EXPECT_EQ(StatisticsHeader().size(), StatisticsCells("Pump", {}).size());
    EXPECT_TRUE(StatisticsLine(statistics.Of(kPump)).contains("mean 5.5 ms"));
    EXPECT_FALSE(StatisticsLine({}).contains("ms"));
}

TEST(RequestStatistics, TheToolTipLineTellsEveryCountInItsPlace) {
    RequestStatistics figures;
    figures.sent = 15;
    figures.successes = 1;
    figures.exceptions = 2;
    figures.noAnswers = 3;
    figures.connectionFailures = 4;
    figures.otherErrors = 5;
    EXPECT_EQ(StatisticsLine(figures).section(u';', 0, 0),
              "Sent 15: 1 success, 2 exception, 3 no answer, 4 connection failure, 5 other error");
}
