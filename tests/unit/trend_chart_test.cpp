#include "requests/function_codes.h"
#include "results/result_table.h"
#include "results/run_recording.h"
#include "results/run_watch.h"
#include "results/trend_chart.h"
#include "tests/fixtures/records.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace {

PlotFormat Format(const char* name) {
    return ParsePlotFormat(QString::fromLatin1(name)).value();
}

RequestRunResult RunOf(Outcome outcome, const QString& answer) {
    RequestRunResult run;
    run.outcome = outcome;
    run.answer = answer;
    return run;
}

QDateTime At(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms);
}

TRequestRecord Registers(const QString& name, int address, int length) {
    TRequestRecord record = fixtures::DemoRequest(502, mbfcReadNHoldingRegister, address, length);
    record.SetString(RequestField::NAME, name);
    return record;
}

std::vector<QPointF> Points(const TTrendChart& chart, int index) {
    const std::deque<QPointF>& points = chart.Series(index).points;
    return {points.begin(), points.end()};
}

} // namespace

TEST(TrendChart, RowsReadTheirRegistersAsTheTableColumnsDoButOnlyFromTheAnswer) {
    const struct {
        const char* format;
        const char* answer;
        int row;
        bool swap;
        std::optional<double> value;
    } cases[] = {
        {"word", "65535", 0, false, -1},
        {"word", "-1", 0, false, -1},
        {"word", "1", 0, true, 256},
        {"bit", "0|1", 1, false, 1},
        {"hex", "65535", 0, false, 65535},
        {"binary", "-1", 0, false, 65535},
        {"dword", "0|1", 0, false, 65536}, // the first register is the low word
        {"dword", "65535|65535", 0, false, -1},
        {"float", "0|16256", 0, false, 1.0},
        {"float", "0|32833", 0, true, 16.0}, // 0x8041 swapped is 0x4180
        {"float32-abcd", "16256|0", 0, false, 1.0},
        {"int32-abcd", "7|65535|65535", 1, false, -1},
        {"uint16", "1", 0, true, 256}, // SWAP reads every column alike
        {"float64-abcd", "16368|0|0|0", 0, false, 1.0},
        // Not carried by the answer, or not a number: no value at all.
        {"dword", "5", 0, false, std::nullopt}, // the table pairs it with 0; a chart does not
        {"float64-abcd", "16368|0|0", 0, false, std::nullopt},
        {"word", "1|2", 2, false, std::nullopt},
        {"word", "", 0, false, std::nullopt},
        {"word", "x", 0, false, std::nullopt},
        {"float", "1|65535", 0, false, std::nullopt}, // NaN
        {"float", "0|32640", 0, false, std::nullopt}, // infinity
    };
    for (const auto& row : cases) {
        QStringList entries;
        for (const QString& entry : QString::fromLatin1(row.answer).split(u'|', Qt::SkipEmptyParts))
            entries << entry;
        const std::optional<double> value =
            PlotValue(Format(row.format), entries, row.row, row.swap);
        if (row.value.has_value())
            EXPECT_FLOAT_EQ(value.value_or(NAN), *row.value) << row.format << " " << row.answer;
        else
            EXPECT_FALSE(value.has_value()) << row.format << " " << row.answer;
    }
    EXPECT_FALSE(ParsePlotFormat(u"ascii").has_value());
    EXPECT_FALSE(ParsePlotFormat(u"int33").has_value());
    EXPECT_EQ(ParsePlotFormat(u"Float32-ABCD"), Format("float32-abcd"));
}

TEST(TrendChart, ALineTakesTheFormatOfTheColumnItWasTakenFrom) {
    TRequestTable table;
    table.Assign({Registers("Pump", 100, 2), fixtures::DemoRequest(502, mbfcReadCoilStatus, 0, 2)});
    TResultTable results(table);
    results.SetValueFormats({*ParseValueFormat(u"float32-abcd"), *ParseValueFormat(u"ascii")});
    const PlotFormat word = Format("word");
    const std::vector<PlotFormat> registerColumns{word,
                                                  word,
                                                  Format("dword"),
                                                  Format("float"),
                                                  Format("hex"),
                                                  Format("binary"),
                                                  word,
                                                  word,
                                                  Format("float32-abcd"),
                                                  word};
    for (int column = 0; column < results.ColumnCount(); ++column)
        EXPECT_EQ(ColumnPlotFormat(results, column),
                  registerColumns.at(static_cast<size_t>(column)))
            << results.Cell(0, column).toStdString();
    table.Next();
    results.RefreshResultTable();
    for (int column = 0; column < results.ColumnCount(); ++column)
        EXPECT_EQ(ColumnPlotFormat(results, column), Format("bit"));
}

TEST(TrendChart, LinesAreNamedByTheRowOrTheRequestAndAddress) {
    TRequestRecord named = Registers("Pump", 100, 3);
    named.SetString(RequestField::NAME_RESULT, "Speed| |  Flow");
    const TRequestRecord unnamed = Registers("", 100, 3);
    const TRequestRecord coils = fixtures::DemoRequest(502, mbfcReadCoilStatus, 7, 2);
    constexpr AddressNotation kProtocol = AddressNotation::Protocol;
    const struct {
        const TRequestRecord& record;
        int row;
        const char* format;
        AddressNotation notation;
        const char* name;
    } cases[] = {
        {named, 0, "word", AddressNotation::Modicon, "Speed"},
        {named, 1, "word", kProtocol, "Pump %MW101"},
        {named, 1, "word", AddressNotation::Modicon, "Pump 40102"},
        {named, 2, "float", kProtocol, "Flow (Float)"},
        {unnamed, 1, "int32-abcd", kProtocol, "%MW101 (int32-abcd)"},
        {unnamed, 1, "int32-abcd", AddressNotation::OneBased, "102 (int32-abcd)"},
        {unnamed, 5, "word", AddressNotation::Modicon, "#5"}, // past the request's length
        {coils, 1, "bit", kProtocol, "%M8"},
        {coils, 1, "bit", AddressNotation::Modicon, "00009"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(PlotRowName(row.record, row.row, Format(row.format), row.notation), row.name)
            << row.name;
}

// A notation chosen after the rows were plotted renames their lines.
TEST(TrendChart, LinesFollowTheAddressNotation) {
    TRequestTable table;
    table.Assign({Registers("Pump", 100, 3)});
    TTrendChart chart;
    chart.Plot(table.RecordAt(0), table.KeyAt(0), 2, Format("word"));
    const int before = chart.RowsRevision();
    chart.SetAddressNotation(AddressNotation::OneBased, table);
    EXPECT_EQ(chart.Series(0).name, "Pump 103");
    EXPECT_GT(chart.RowsRevision(), before);
    chart.Plot(table.RecordAt(0), table.KeyAt(0), 0, Format("word"));
    EXPECT_EQ(chart.Series(1).name, "Pump 101");
}

TEST(TrendChart, EachSuccessfulRunAddsOnePointPerLineItsAnswerCarries) {
    TTrendChart chart;
    int changes = 0;
    chart.changed = [&changes] { ++changes; };
    const TRequestRecord pump = Registers("Pump", 100, 3);
    EXPECT_EQ(chart.Plot(pump, 1, 0, Format("word")), 0);
    EXPECT_EQ(chart.Plot(pump, 1, 1, Format("dword")), 1);
    EXPECT_EQ(chart.Plot(Registers("Valve", 0, 1), 2, 0, Format("word")), 2);
    EXPECT_EQ(chart.Plot(pump, 1, 0, Format("word")), 0); // already there
    EXPECT_EQ(chart.SeriesCount(), 3);
    EXPECT_EQ(changes, 3);

    chart.RunEnded(1, pump, RunOf(Outcome::Success, "5|1|0"), At(1000));
    chart.RunEnded(1, pump, RunOf(Outcome::NotReached, ""), At(2000));
    chart.RunEnded(1, pump, RunOf(Outcome::Exception, ""), At(3000));
    chart.RunEnded(1, pump, RunOf(Outcome::Success, "-7|2"),
                   At(4000)); // DWord of row 1 not carried
    chart.RunEnded(3, pump, RunOf(Outcome::Success, "9|9|9"), At(5000)); // no line of its own

    EXPECT_EQ(Points(chart, 0), (std::vector<QPointF>{{1000, 5}, {4000, -7}}));
    EXPECT_EQ(Points(chart, 1), (std::vector<QPointF>{{1000, 1}}));
    EXPECT_TRUE(Points(chart, 2).empty());
    EXPECT_EQ(changes, 5); // one per run that added a point
    EXPECT_EQ(chart.TimeSpan(), (std::pair<double, double>{1000, 4000}));

    // The clock set back: the point keeps the line in time order.
    chart.RunEnded(1, pump, RunOf(Outcome::Success, "8"), At(2500));
    EXPECT_EQ(Points(chart, 0).back(), QPointF(4000, 8));
}

TEST(TrendChart, TheRunWatchFeedsTheChartWithTheTimeTheRunEnded) {
    TRunWatch watch;
    watch.now = [] { return QDateTime(QDate(2024, 5, 6), QTime(13, 2, 3, 4), QTimeZone(0)); };
    const TRequestRecord pump = Registers("Pump", 100, 1);
    watch.Trend.Plot(pump, 7, 0, Format("word"));
    watch.RunEnded(7, pump, RunOf(Outcome::Success, "12"));
    EXPECT_EQ(Points(watch.Trend, 0),
              (std::vector<QPointF>{{static_cast<double>(watch.now().toMSecsSinceEpoch()), 12}}));
}

TEST(TrendChart, ALineKeepsTheNewestHundredThousandPointsAndDrawsThemAsIfNew) {
    const TRequestRecord pump = Registers("Pump", 100, 1);
    // The first runs are the lowest: dropping them changes the oldest column's extreme.
    const auto value = [](int run) { return QString::number(run < 3 ? -1000 : run % 1000); };
    const auto feed = [&](TTrendChart& chart, int from, int to) {
        for (int run = from; run < to; ++run)
            chart.RunEnded(1, pump, RunOf(Outcome::Success, value(run)), At(run));
    };
    TTrendChart chart;
    chart.Plot(pump, 1, 0, Format("word"));
    feed(chart, 0, TTrendChart::kMaxPoints);
    EXPECT_TRUE(chart.ShownPoints(0, 0, TTrendChart::kMaxPoints, 100).contains(QPointF(0, -1000)));
    const int runs = TTrendChart::kMaxPoints + 5;
    feed(chart, TTrendChart::kMaxPoints, runs);

    const std::deque<QPointF>& points = chart.Series(0).points;
    ASSERT_EQ(points.size(), static_cast<size_t>(TTrendChart::kMaxPoints));
    EXPECT_EQ(points.front(), QPointF(5, 5));
    EXPECT_EQ(points.back(), QPointF(runs - 1, (runs - 1) % 1000));

    // What was drawn before is kept and brought up to date, as a new chart would draw it.
    TTrendChart fresh;
    fresh.Plot(pump, 1, 0, Format("word"));
    feed(fresh, 5, runs);
    EXPECT_EQ(chart.ShownPoints(0, 5, runs - 1, 100), fresh.ShownPoints(0, 5, runs - 1, 100));
}

TEST(TrendChart, LinesOfADeletedRequestGoAndTheOthersFollowTheirNames) {
    TRequestTable table;
    table.Assign({Registers("Pump", 100, 2), Registers("Valve", 200, 1)});
    TTrendChart chart;
    for (int row = 0; row < 2; ++row)
        chart.Plot(table.RecordAt(0), table.KeyAt(0), row, Format("word"));
    chart.Plot(table.RecordAt(1), table.KeyAt(1), 0, Format("word"));
    const int revision = chart.RowsRevision();

    chart.FollowTable(table);
    EXPECT_EQ(chart.RowsRevision(), revision); // nothing changed

    table.First();
    table.Delete();
    table.Edit();
    table.Edited().SetString(RequestField::NAME_RESULT, "Level");
    table.Post();
    chart.FollowTable(table);
    ASSERT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.Series(0).key, table.KeyAt(0));
    EXPECT_EQ(chart.Series(0).name, "Level");
    EXPECT_GT(chart.RowsRevision(), revision);
}

TEST(TrendChart, CsvHasOneLinePerTimeWithEveryLinesValueAtIt) {
    TTrendChart chart;
    const TRequestRecord pump = Registers("Pump, left", 100, 2);
    const TRequestRecord valve = Registers("=Valve", 0, 2);
    chart.Plot(pump, 1, 0, Format("word"));
    chart.Plot(pump, 1, 0, Format("float")); // rows 0 and 1 as one float
    chart.Plot(valve, 2, 1, Format("hex"));
    chart.RunEnded(1, pump, RunOf(Outcome::Success, "52429|15820"), At(1000)); // 0.1f
    chart.RunEnded(2, valve, RunOf(Outcome::Success, "1|65535"), At(1500));
    chart.RunEnded(1, pump, RunOf(Outcome::Success, "3"), At(2000)); // the float is not carried

    const QStringList lines = QString::fromUtf8(chart.CsvText()).split(u'\n');
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0],
              "Time,\"Pump, left %MW100\",\"Pump, left %MW100 (Float)\",'=Valve %MW1 (Hex)");
    const QStringList rest{",-13107,0.1,", ",,,65535", ",3,,"};
    const qint64 times[] = {1000, 1500, 2000};
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(lines[line + 1], IsoTimeText(At(times[line])) + rest[line]) << line;
    EXPECT_TRUE(lines[4].isEmpty());
}

TEST(TrendChart, ShownPointsKeepEveryColumnsLowestAndHighest) {
    TTrendChart chart;
    const TRequestRecord pump = Registers("Pump", 100, 1);
    chart.Plot(pump, 1, 0, Format("word"));
    for (int x = 0; x < 1000; ++x) // a saw tooth: 0 ... 99, 0 ... 99
        chart.RunEnded(1, pump, RunOf(Outcome::Success, QString::number(x % 100)), At(x));

    // Few points: those inside and one each side.
    EXPECT_EQ(chart.ShownPoints(0, 10, 12, 100),
              (QList<QPointF>{{9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 13}}));
    // Many: at most two per column, the extremes among them.
    const QList<QPointF> shown = chart.ShownPoints(0, 0, 999, 10);
    EXPECT_LE(shown.size(), 2 * 11);
    EXPECT_TRUE(shown.contains(QPointF(0, 0)));
    EXPECT_TRUE(shown.contains(QPointF(99, 99)));
    EXPECT_TRUE(shown.contains(QPointF(999, 99)));
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));

    // A level line keeps its two ends.
    TTrendChart level;
    level.Plot(pump, 1, 0, Format("word"));
    for (int x = 0; x < 1000; ++x)
        level.RunEnded(1, pump, RunOf(Outcome::Success, "7"), At(x));
    EXPECT_EQ(level.ShownPoints(0, 0, 999, 10), (QList<QPointF>{{0, 7}, {999, 7}}));
}

TEST(TrendChart, TheViewportFollowsInStepsPausesAndKeepsTheUsersZoom) {
    const std::pair<double, double> data{10'000, 50'000};
    const std::pair<double, double> zoom{0, 5'000};
    const struct {
        const char* what;
        TrendViewport viewport;
        std::pair<double, double> range;
    } cases[] = {
        // Steps of 2048 ms, a sixteenth of 40 s and less: the edges on steps around the data.
        {"everything", {}, {8'192, 51'200}},
        // Steps of 256 ms: the zoom's width, its right edge on the step after the newest point.
        {"zoomed, following", {true, {}, {}, zoom, {}}, {45'176, 50'176}},
        {"paused", {true, 30'000, std::pair{9'000.0, 31'000.0}, {}, {}}, {9'000, 31'000}},
        {"zoomed while paused", {true, 40'000, std::pair{0.0, 1.0}, zoom, {}}, {35'000, 40'000}},
        {"zoomed, not following",
         {false, {}, {}, std::pair{12'000.0, 13'000.0}, {}},
         {12'000, 13'000}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.viewport.TimeRange(data), row.range) << row.what;
    // The range stays put until the newest point passes its right edge.
    EXPECT_EQ(TrendViewport{}.TimeRange({10'000, 51'000}),
              (std::pair<double, double>{8'192, 51'200}));
    EXPECT_EQ(TrendViewport{}.TimeRange({7'000, 7'000}), (std::pair<double, double>{6'500, 7'500}));

    EXPECT_EQ(ValueAxisRange(0, 100), (std::pair<double, double>{-5, 105}));
    EXPECT_EQ(ValueAxisRange(3, 3), (std::pair<double, double>{2, 4}));
    const std::pair<double, double> shown{-10, 110};
    EXPECT_EQ(ValueAxisRange(0, 100, shown), shown);                                 // fits
    EXPECT_EQ(ValueAxisRange(0, 40, shown), (std::pair<double, double>{-2, 42}));    // too small
    EXPECT_EQ(ValueAxisRange(0, 200, shown), (std::pair<double, double>{-10, 210})); // too big
}

TEST(TrendChart, TimeLabelsNeverRepeatAndShowTheDateOverDays) {
    const struct {
        double spanMs;
        const char* format;
    } cases[] = {
        {1200, "HH:mm:ss.zzz"}, {3999, "HH:mm:ss.zzz"},           {4000, "HH:mm:ss"},
        {60000, "HH:mm:ss"},    {2 * 86400000.0, "dd MMM HH:mm"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(TimeAxisFormat(row.spanMs, 5), row.format) << row.spanMs;
}
