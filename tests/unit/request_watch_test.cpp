#include "execution/request_cycle.h"
#include "results/request_watch.h"
#include "tests/fixtures/cycle_fakes.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Answers each run with the next scripted outcome; a success reads the run's number.
class ScriptedExecutor : public RequestExecutor {
public:
    ExecutorResult Execute(const Request&) override {
        ExecutorResult result;
        result.outcome = script.value(runs, Outcome::Success);
        ++runs;
        result.end = result.outcome == Outcome::Success ? RunEnd::Success : RunEnd::NoAnswer;
        result.outcomeText =
            result.outcome == Outcome::Success ? QStringLiteral("Ok") : QStringLiteral("No answer");
        if (result.outcome == Outcome::Success)
            result.answer = QString::number(runs * 10);
        return result;
    }

    QList<Outcome> script;
    int runs = 0;
};

class RequestWatchTest : public ::testing::Test {
protected:
    RequestWatchTest()
        : cycle(table, view, Hooks(), std::make_unique<fixtures::ManualTimer>(armed),
                std::make_unique<fixtures::ManualTimer>(armed)) {
        cycle.SetExecutor(TransportKind::Tcp, &executor);
        for (const char* name : {"Pump", "Valve", "Boiler"}) {
            table.Append();
            table.Edited().SetString(RequestField::NAME, name);
            table.Edited().SetInteger(RequestField::SLAVE, 3);
            table.Edited().SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
            table.Edited().SetInteger(RequestField::ADDRESS, 100);
            table.Edited().SetInteger(RequestField::LENGTH, 1);
            table.Post();
        }
        watches.closing = [this](TRequestWatch& watch) { closed.append(watch.Key()); };
    }

    RequestCycleHooks Hooks() {
        RequestCycleHooks hooks;
        hooks.runEnded = [this](TRequestTable::RecordKey key, const TRequestRecord&,
                                const RequestRunResult& run) { watches.RunEnded(key, run, at); };
        return hooks;
    }

    void Run(int row) {
        table.MoveTo(row);
        cycle.RunCurrentRequest();
    }

    // The word read into the first value row of `watch`.
    static QString Word(const TRequestWatch& watch) { return watch.Results.Cell(1, 1); }

    TRequestTable table;
    TRequestWatches watches{table};
    fixtures::RecordingCycleView view;
    ScriptedExecutor executor;
    bool armed = false;
    QDateTime at{QDate(2026, 3, 4), QTime(10, 20, 30), QTimeZone(0)};
    QList<TRequestTable::RecordKey> closed;
    TRequestCycle cycle;
};

} // namespace

TEST_F(RequestWatchTest, FollowsItsRecordThroughRunsMovesRenamesAndDeletion) {
    TRequestWatch* valve = watches.Open(table.KeyAt(1));
    ASSERT_NE(valve, nullptr);
    EXPECT_EQ(watches.Open(table.KeyAt(1)), valve); // one watch per record
    EXPECT_EQ(watches.Open(0), nullptr);            // no record has key 0

    Run(0);
    EXPECT_EQ(Word(*valve), QString()) << "another record's run shows nothing here";
    Run(1);
    EXPECT_EQ(Word(*valve), "20");
    // The cursor moves on; the watch stays on its record.
    Run(2);
    table.MoveTo(0);
    EXPECT_EQ(Word(*valve), "20");

    table.MoveRecord(1, 2);
    table.ChangeRecord(valve->Key(), [](TRequestRecord& record) {
        record.SetString(RequestField::NAME, "Valve 2");
    });
    watches.RequestsChanged();
    EXPECT_EQ(watches.WatchedRows(), QList<int>{2});
    EXPECT_EQ(valve->Title("127.0.0.1:502"), "Valve 2 - 127.0.0.1:502, slave 3");
    EXPECT_EQ(Word(*valve), "20");

    TRequestWatch* pump = watches.Open(table.KeyAt(0));
    table.MoveTo(2);
    const TRequestTable::RecordKey valveKey = valve->Key();
    table.Delete();
    watches.RequestsChanged();
    EXPECT_EQ(closed, QList<TRequestTable::RecordKey>{valveKey});
    ASSERT_EQ(watches.All().size(), 1u);
    EXPECT_EQ(watches.All().front().get(), pump);
}

TEST_F(RequestWatchTest, AFailedRunKeepsTheLastValuesMarkedOldWithTheirTime) {
    for (const Outcome failure : {Outcome::NotReached, Outcome::Exception, Outcome::Failed}) {
        SCOPED_TRACE(OutcomeLabel(failure));
        executor.script = {Outcome::Success, failure, Outcome::Success};
        executor.runs = 0;
        watches.Close(table.KeyAt(0));
        TRequestWatch& watch = *watches.Open(table.KeyAt(0));
        const QDateTime goodRead = at;
        Run(0);
        EXPECT_FALSE(watch.Stale());
        EXPECT_EQ(watch.LastGoodRead(), goodRead);

        at = at.addSecs(5);
        Run(0);
        EXPECT_TRUE(watch.Stale());
        EXPECT_EQ(Word(watch), "10") << "the last good values stay, never a blank table";
        EXPECT_EQ(watch.LastGoodRead(), goodRead);
        EXPECT_TRUE(watch.StatusText().contains("No answer")) << watch.StatusText().toStdString();
        EXPECT_TRUE(watch.StatusText().contains(goodRead.time().toString("HH:mm:ss")))
            << watch.StatusText().toStdString();
        // The main grid's table of the same record shows the failure as it always did.
        EXPECT_EQ(table.RecordAt(0).AsString(RequestField::DATA), QString());

        at = at.addSecs(5);
        Run(0);
        EXPECT_FALSE(watch.Stale());
        EXPECT_EQ(Word(watch), "30");
        EXPECT_EQ(watch.LastGoodRead(), at);
    }
}

TEST_F(RequestWatchTest, OldValuesOfARequestEditedSinceAreNotShown) {
    executor.script = {Outcome::Success, Outcome::NotReached};
    TRequestWatch& watch = *watches.Open(table.KeyAt(0));
    Run(0);
    table.ChangeRecord(
        watch.Key(), [](TRequestRecord& record) { record.SetInteger(RequestField::ADDRESS, 200); });
    Run(0);
    EXPECT_TRUE(watch.Stale());
    EXPECT_EQ(Word(watch), QString()) << "values of address 100 are not those of 200";
}

TEST_F(RequestWatchTest, OpensOnTheValuesTheRecordHoldsFromAnEarlierRun) {
    Run(0);
    TRequestWatch& watch = *watches.Open(table.KeyAt(0));
    EXPECT_EQ(Word(watch), "10");
    EXPECT_FALSE(watch.LastGoodRead().has_value());
    executor.script = {Outcome::Success, Outcome::NotReached};
    Run(0);
    EXPECT_TRUE(watch.Stale());
    EXPECT_EQ(Word(watch), "10");
    EXPECT_TRUE(watch.StatusText().contains("old")) << watch.StatusText().toStdString();
}

TEST_F(RequestWatchTest, ANameGivenInTheWatchIsStoredInItsRecordWhereverTheCursorIs) {
    struct NamingView : TResultTableView {
        void ResultTableChanged() override {}
        std::optional<QString> InputQuery(const QString&, const QString&, const QString&) override {
            return QStringLiteral("Flow");
        }
    } namingView;
    TRequestWatch& watch = *watches.Open(table.KeyAt(1));
    Run(1);
    table.MoveTo(0);
    watch.Results.SetView(&namingView);
    watch.Results.ResultRegisterSGridDblClick(1);
    EXPECT_EQ(table.RecordAt(1).AsString(RequestField::NAME_RESULT), "Flow");
    EXPECT_EQ(table.RecordAt(0).AsString(RequestField::NAME_RESULT), QString());
    watch.Results.SetView(nullptr);
}
