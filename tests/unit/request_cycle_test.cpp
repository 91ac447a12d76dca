#include "execution/request_cycle.h"
#include "requests/function_codes.h"
#include "tests/fixtures/cycle_fakes.h"
#include "tests/fixtures/records.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

using fixtures::ManualTimer;
using FakeView = fixtures::RecordingCycleView;

// Answers every request with a scripted outcome and remembers which records it ran.
class ScriptedExecutor : public RequestExecutor {
public:
    ExecutorResult Execute(const Request& request) override {
        ran.append(request.slave);
        lastRequest = request;
        if (onExecute)
            onExecute();
        ExecutorResult result;
        if (linkFailure) {
            result.end = RunEnd::ConnectionFailure;
            result.outcomeText = linkFailure;
            return result;
        }
        result.outcome = nextOutcome;
        result.end = nextOutcome == Outcome::Success     ? RunEnd::Success
                     : nextOutcome == Outcome::Exception ? RunEnd::Exception
                                                         : RunEnd::NoAnswer;
        result.outcomeText = nextOutcome == Outcome::Success ? "Ok"
                             : nextOutcome == Outcome::Exception
                                 ? "Exception 2: illegal data address"
                                 : "No answer";
        result.answer = nextAnswer;
        result.reply.sent = {0x01, 0x03};
        result.reply.received = {0x01, 0x83, 0x02};
        return result;
    }

    QList<int> ran;
    Request lastRequest;
    Outcome nextOutcome = Outcome::Success;
    QString nextAnswer = "1|65535";
    // The message of a link that fails during the exchange; none for a working link.
    const char* linkFailure = nullptr;
    std::function<void()> onExecute;
};

class RequestCycleTest : public ::testing::Test {
protected:
    RequestCycleTest()
        : cycle(table, view, Hooks(), std::make_unique<ManualTimer>(requestArmed),
                std::make_unique<ManualTimer>(requestAllArmed)) {
        cycle.SetExecutor(TransportKind::Tcp, &tcp);
        table.SetAfterScroll([this] { cycle.DatabaseAfterScroll(); });
        for (int slave = 1; slave <= 3; ++slave)
            AddRequest(slave);
        table.First();
    }

    RequestCycleHooks Hooks() {
        RequestCycleHooks hooks;
        hooks.trackChanges = [](const TRequestRecord&, const QString& newData,
                                const QString& oldData, const QString&) {
            return newData == oldData ? QString("same") : QString("changed");
        };
        hooks.refreshResultTable = [this] { ++refreshes; };
        hooks.logSentFrame = [this](const FrameOrigin& origin, const QString& text) {
            frames << "sent " + text;
            origins << origin.device + " / " + origin.request;
        };
        hooks.logReceivedFrame = [this](const FrameOrigin&, const QString& text) {
            frames << "received " + text;
        };
        hooks.clock = [this] { return now += stepMs; };
        hooks.cycleEnded = [this] { ++cyclesEnded; };
        hooks.runFinished = [this](int index) { finished << index; };
        return hooks;
    }

    void AddRequest(int slave) {
        table.Append();
        table.Edited() = fixtures::RequestRecord(
            {.function = mbfcReadNHoldingRegister, .length = 2, .value = 2.9, .slave = slave});
        table.Post();
    }

    // Fires armed ticks until the cycle stops arming them, at most `limit` ticks.
    void RunTicks(int limit) {
        for (int i = 0; i < limit && (requestArmed || requestAllArmed); ++i) {
            if (requestArmed)
                cycle.RequestTimerTimer();
            else
                cycle.RequestAllTimerTimer();
        }
    }

    void ExpectIdle() {
        EXPECT_FALSE(cycle.CycleBusy);
        EXPECT_FALSE(requestArmed || requestAllArmed);
        EXPECT_EQ(view.requestCaption, "Request");
        EXPECT_EQ(view.requestAllCaption, "Request all");
        EXPECT_TRUE(view.requestEnabled && view.requestAllEnabled && view.lockedEnabled);
    }

    TRequestTable table;
    FakeView view;
    ScriptedExecutor tcp;
    bool requestArmed = false;
    bool requestAllArmed = false;
    int refreshes = 0;
    int cyclesEnded = 0;
    QList<int> finished;
    QStringList frames;
    // Of each sent frame: "DEVICE / REQUEST".
    QStringList origins;
    qint64 now = 0;
    qint64 stepMs = 617;
    TRequestCycle cycle;
};

} // namespace

TEST_F(RequestCycleTest, WalkWithoutLoopRunsEachRecordOnceAndEndsOnTheLast) {
    table.MoveTo(1);
    cycle.RequestAllBtnClick();
    EXPECT_EQ(view.requestAllCaption, "Stop");
    EXPECT_TRUE(requestAllArmed);
    cycle.RequestAllTimerTimer();
    EXPECT_TRUE(cycle.CycleBusy);
    EXPECT_FALSE(view.requestEnabled);
    EXPECT_FALSE(view.lockedEnabled);
    EXPECT_TRUE(view.requestAllEnabled);
    RunTicks(10);
    EXPECT_EQ(tcp.ran, QList<int>({1, 2, 3}));
    EXPECT_EQ(table.CurrentIndex(), 2);
    EXPECT_EQ(view.status, "3 runs: 3 Ok");
    EXPECT_EQ(cyclesEnded, 1);
    ExpectIdle();
}

// Once a walk of several runs is over the status bar counts how they ended, rather than telling
// the last run's outcome as if it were the selected row's; a walk of one run keeps its text,
// and so does "Request", however often it loops.
TEST_F(RequestCycleTest, AWalkEndsWithTheCountOfEachOutcome) {
    const auto outcomeOfRun = [this](std::vector<Outcome> outcomes) {
        return [this, outcomes] {
            tcp.nextOutcome =
                outcomes.at(static_cast<std::size_t>(tcp.ran.size() - 1) % outcomes.size());
        };
    };
    const struct {
        const char* name;
        bool walk;
        bool loop;
        int records;
        std::vector<Outcome> outcomes;
        const char* status;
    } cases[] = {
        {"walk",
         true,
         false,
         3,
         {Outcome::Success, Outcome::NotReached, Outcome::Success},
         "3 runs: 2 Ok, 1 no answer"},
        {"every kind in its order",
         true,
         false,
         3,
         {Outcome::NotReached, Outcome::Exception, Outcome::Success},
         "3 runs: 1 Ok, 1 exception, 1 no answer"},
        {"a loop counts every pass", true, true, 2, {Outcome::Exception}, "6 runs: 6 exceptions"},
        {"a walk of one run", true, false, 1, {Outcome::NotReached}, "Request error: No answer"},
        {"request in a loop", false, true, 3, {Outcome::Success}, "Request ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.DeleteRange(0, table.RecordCount() - 1);
        for (int slave = 1; slave <= c.records; ++slave)
            AddRequest(slave);
        table.First();
        tcp.ran.clear();
        view.loop = c.loop;
        tcp.onExecute = [this, next = outcomeOfRun(c.outcomes), &c] {
            next();
            if (c.loop && tcp.ran.size() == 6)
                c.walk ? cycle.RequestAllBtnClick() : cycle.RequestBtnClick();
        };
        c.walk ? cycle.RequestAllBtnClick() : cycle.RequestBtnClick();
        RunTicks(20);
        EXPECT_EQ(view.status, c.status);
        ExpectIdle();
    }
}

// Each run's frames name the device and the request they belong to, the request by its name or,
// without one, by its row as the list shows it.
TEST_F(RequestCycleTest, FramesNameTheirDeviceAndRequest) {
    table.MoveTo(1);
    table.Edit();
    table.Edited().SetString(RequestField::NAME, " Pump ");
    table.Edited().SetInteger(RequestField::PORT, 1502);
    table.Post();
    cycle.RequestAllBtnClick();
    RunTicks(10);
    EXPECT_EQ(origins, QStringList({"127.0.0.1:502 / row 1", "127.0.0.1:1502 / Pump",
                                    "127.0.0.1:502 / row 3"}));
}

// The record of the key already holds the answer the run brings, the one at the cursor another:
// the change is tracked against the record that ran.
TEST_F(RequestCycleTest, RunRecordRunsTheRecordOfTheKeyWithoutMovingTheCursor) {
    for (const auto& [index, data] : {std::pair{0, "9|9"}, std::pair{2, "1|65535"}}) {
        table.MoveTo(index);
        table.Edit();
        table.Edited().SetString(RequestField::DATA, data);
        table.Post();
    }
    table.MoveTo(0);
    EXPECT_TRUE(cycle.RunRecord(table.KeyAt(2)));
    EXPECT_EQ(tcp.ran, QList<int>({3}));
    EXPECT_EQ(table.CurrentIndex(), 0);
    EXPECT_EQ(finished, QList<int>({2}));
    const TRequestRecord& ran = table.RecordAt(2);
    EXPECT_EQ(ran.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Success));
    EXPECT_EQ(ran.AsString(RequestField::LAST_CHANGE), "same");
    EXPECT_EQ(ran.AsString(RequestField::RESPONSE_TIME), "0s 617ms");
    EXPECT_EQ(table.AsString(RequestField::DATA), "9|9");
    EXPECT_EQ(table.AsString(RequestField::RESULT), "");
    EXPECT_EQ(cycle.OutcomeText(), "Ok");

    const TRequestTable::RecordKey deleted = table.KeyAt(1);
    table.MoveTo(1);
    table.Delete();
    const QList<TRequestRecord> before = table.Records();
    const int refreshesBefore = refreshes;
    EXPECT_FALSE(cycle.RunRecord(deleted));
    EXPECT_EQ(tcp.ran, QList<int>({3}));
    EXPECT_EQ(table.Records(), before);
    EXPECT_EQ(refreshes, refreshesBefore);
    EXPECT_EQ(finished, QList<int>({2}));
    EXPECT_EQ(cycle.OutcomeText(), "");
}

// The walk that keeps the selection goes down the list by its own position; whatever the user
// does during a wait, the cursor stays where the user left it and every record that ran, and
// only those, holds an answer.
TEST_F(RequestCycleTest, AWalkKeepingTheSelectionRunsTheListAndLeavesTheCursor) {
    const struct {
        const char* name;
        bool loop;
        // Called during the wait of the n-th run, n counted from 1.
        std::function<void(int run)> duringWait;
        QList<int> ran;
        int cursorAtEnd;
    } cases[] = {
        {"once", false, nullptr, {1, 2, 3}, 1},
        {"loop_until_stop",
         true,
         [this](int run) {
             if (run == 5)
                 cycle.RequestAllBtnClick();
         },
         {1, 2, 3, 1, 2},
         1},
        {"user_moves_the_cursor",
         false,
         [this](int run) {
             if (run == 2)
                 table.MoveTo(2);
         },
         {1, 2, 3},
         2},
        {"running_record_deleted",
         false,
         [this](int run) {
             if (run == 2) {
                 table.MoveTo(1);
                 table.Delete();
             }
         },
         {1, 2, 3},
         1},
        {"records_inserted_before",
         false,
         [this](int run) {
             if (run != 2)
                 return;
             for (const int slave : {8, 9}) {
                 table.MoveTo(0);
                 table.Insert();
                 table.Edited().SetInteger(RequestField::SLAVE, slave);
                 table.Post();
             }
         },
         {1, 2, 3},
         0},
        {"record_inserted_before_then_running_deleted",
         false,
         [this](int run) {
             if (run != 2)
                 return;
             table.MoveTo(0);
             table.Insert();
             table.Edited().SetInteger(RequestField::SLAVE, 9);
             table.Post();
             table.MoveTo(2);
             table.Delete();
         },
         {1, 2, 3},
         2},
        {"last_deleted_in_a_loop",
         true,
         [this](int run) {
             if (run == 3) {
                 table.MoveTo(2);
                 table.Delete();
             }
             if (run == 5)
                 cycle.RequestAllBtnClick();
         },
         {1, 2, 3, 1, 2},
         1},
        {"list_emptied_in_a_loop",
         true,
         [this](int run) {
             if (run == 2)
                 table.DeleteRange(0, table.RecordCount() - 1);
         },
         {1, 2},
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.DeleteRange(0, table.RecordCount() - 1);
        for (int slave = 1; slave <= 3; ++slave)
            AddRequest(slave);
        table.MoveTo(1);
        tcp.ran.clear();
        cyclesEnded = 0;
        view.loop = c.loop;
        view.keepSelection = true;
        tcp.onExecute = [this, &c] {
            if (c.duringWait)
                c.duringWait(static_cast<int>(tcp.ran.size()));
        };
        cycle.RequestAllBtnClick();
        EXPECT_EQ(table.CurrentIndex(), 1);
        RunTicks(20);
        EXPECT_EQ(tcp.ran, c.ran);
        EXPECT_EQ(table.CurrentIndex(), c.cursorAtEnd);
        EXPECT_EQ(cyclesEnded, 1);
        ExpectIdle();
        for (const TRequestRecord& record : table.Records()) {
            const int slave = record.AsInteger(RequestField::SLAVE);
            EXPECT_EQ(record.AsString(RequestField::DATA), c.ran.contains(slave) ? "1|65535" : "")
                << slave;
        }
    }
}

// Toggled during a walk, the choice acts from the next run on: the walk goes on where it stood,
// leaving the selection where it is from then on, or moving it again.
TEST_F(RequestCycleTest, KeepingTheSelectionActsFromTheNextRun) {
    for (const bool keep : {true, false, true}) {
        SCOPED_TRACE(keep);
        table.MoveTo(1);
        tcp.ran.clear();
        view.keepSelection = keep;
        cycle.RequestAllBtnClick();
        RunTicks(1);
        view.keepSelection = !keep;
        RunTicks(10);
        EXPECT_EQ(tcp.ran, QList<int>({1, 2, 3}));
        EXPECT_EQ(table.CurrentIndex(), keep ? 2 : 1);
        ExpectIdle();
    }
}

TEST_F(RequestCycleTest, WalkWithLoopStopsAfterTheRequestRunningWhenStopIsSeen) {
    view.loop = true;
    cycle.RequestAllBtnClick();
    tcp.onExecute = [this] {
        if (tcp.ran.size() == 5)
            cycle.RequestAllBtnClick(); // "Stop" clicked during a tick
    };
    RunTicks(20);
    EXPECT_EQ(tcp.ran, QList<int>({1, 2, 3, 1, 2}));
    ExpectIdle();
}

TEST_F(RequestCycleTest, StopBetweenTicksLetsThePendingTickRun) {
    view.loop = true;
    cycle.RequestBtnClick();
    RunTicks(3);
    ASSERT_TRUE(requestArmed);
    cycle.RequestBtnClick();
    EXPECT_TRUE(requestArmed);
    RunTicks(10);
    EXPECT_EQ(tcp.ran, QList<int>({1, 1, 1, 1}));
    ExpectIdle();
}

TEST_F(RequestCycleTest, SingleLoopFollowsTheCursorAndATabChangeStopsIt) {
    view.loop = true;
    cycle.RequestBtnClick();
    cycle.RequestTimerTimer();
    table.MoveTo(2);
    cycle.RequestTimerTimer();
    cycle.StopRequested = true; // what the window does on a tab change while busy
    cycle.RequestTimerTimer();
    EXPECT_EQ(tcp.ran, QList<int>({1, 3, 3}));
    ExpectIdle();
}

TEST_F(RequestCycleTest, RunStoresOutcomeAnswerStampsAndTime) {
    cycle.RequestBtnClick();
    RunTicks(1);
    EXPECT_EQ(tcp.lastRequest.function, 2);
    EXPECT_EQ(tcp.lastRequest.value, 2.9);
    EXPECT_EQ(table.AsString(RequestField::DATA), "1|65535");
    EXPECT_EQ(table.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Success));
    EXPECT_EQ(table.AsString(RequestField::RESULT_MSG), "Ok");
    EXPECT_EQ(table.AsString(RequestField::LAST_CHANGE), "changed");
    EXPECT_EQ(table.AsString(RequestField::RESPONSE_TIME), "0s 617ms");
    EXPECT_EQ(frames, QStringList({"sent 01-03", "received 01-83-02"}));
    EXPECT_GE(refreshes, 1);
}

TEST_F(RequestCycleTest, AnExceptionsFrameIsLoggedWithWhatItMeans) {
    tcp.nextOutcome = Outcome::Exception;
    cycle.RequestBtnClick();
    RunTicks(1);
    EXPECT_EQ(frames, QStringList({"sent 01-03",
                                   "received 01-83-02  (Exception 2: illegal data address)"}));
    EXPECT_EQ(view.status, "Request error: Exception 2: illegal data address");
}

TEST_F(RequestCycleTest, ResponseTimeKeepsWholeSeconds) {
    EXPECT_EQ(ResponseTimeText(1234), "1s 234ms");
    EXPECT_EQ(ResponseTimeText(61500), "61s 500ms");
    EXPECT_EQ(ResponseTimeText(0), "0s 0ms");
}

TEST_F(RequestCycleTest, FailedRunsStoreTheEmptyAnswerAndLogNoFrames) {
    table.Edit();
    table.Edited().SetString(RequestField::DATA, "7|7");
    table.Post();
    tcp.nextOutcome = Outcome::NotReached;
    tcp.nextAnswer = "";
    cycle.RequestBtnClick();
    RunTicks(1);
    EXPECT_EQ(table.AsString(RequestField::DATA), "");
    EXPECT_EQ(table.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::NotReached));
    EXPECT_EQ(view.status, "Request error: No answer");
    EXPECT_TRUE(frames.isEmpty());
}

TEST_F(RequestCycleTest, ConnectionErrorDuringARunIsStoredAsFailure) {
    table.Edit();
    table.Edited().SetString(RequestField::DATA, "7|7");
    table.Post();
    tcp.linkFailure = "Connection reset by peer";
    const int before = refreshes;
    cycle.RequestBtnClick();
    RunTicks(1);
    EXPECT_EQ(table.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Failed));
    EXPECT_EQ(table.AsString(RequestField::RESULT_MSG), "Connection reset by peer");
    EXPECT_EQ(table.AsString(RequestField::DATA), "");
    EXPECT_EQ(table.AsString(RequestField::LAST_CHANGE), "changed");
    EXPECT_EQ(table.AsString(RequestField::RESPONSE_TIME), "0s 617ms");
    EXPECT_GT(refreshes, before);
    EXPECT_EQ(view.status, "Request error: Connection reset by peer");
}

// A value beyond what the wire can carry is refused before the executor is asked, also one
// beyond the single-precision range the executors take.
// A value no register holds (or none at all) runs nothing: never its low 16 bits, never 0.
TEST_F(RequestCycleTest, WriteWithoutAWordValueRunsNothing) {
    const struct {
        const char* stored;
        const char* refusal;
    } cases[] = {
        {"1E20", "Value 1E20 out of range (-32768 to 65535)"},
        {"-1E40", "Value -1E40 out of range (-32768 to 65535)"},
        {"70000", "Value 70000 out of range (-32768 to 65535)"},
        {"2.5", "Value 2.5 is not a whole number (-32768 to 65535)"},
        {"", "Value is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        table.Edit();
        table.Edited().SetString(RequestField::FUNCTION, RequestFunctionText(mbfcWrite1Register));
        table.Edited().SetString(RequestField::VALUE, c.stored);
        table.Post();
        cycle.RequestBtnClick();
        RunTicks(1);
        EXPECT_TRUE(tcp.ran.isEmpty());
        EXPECT_EQ(table.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Failed));
        EXPECT_EQ(table.AsString(RequestField::RESULT_MSG), c.refusal);
        EXPECT_EQ(view.status, QStringLiteral("Request error: ") + c.refusal);
        EXPECT_TRUE(frames.isEmpty());
    }
}

TEST_F(RequestCycleTest, AboutTabRunsNothing) {
    view.transport = TransportKind::About;
    cycle.RequestBtnClick();
    RunTicks(1);
    EXPECT_TRUE(tcp.ran.isEmpty());
    EXPECT_EQ(table.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Failed));
    ExpectIdle();
}

TEST_F(RequestCycleTest, EmptyTableIgnoresClicks) {
    table.DeleteRange(0, table.RecordCount() - 1);
    cycle.RequestBtnClick();
    cycle.RequestAllBtnClick();
    EXPECT_FALSE(requestArmed || requestAllArmed);
    EXPECT_EQ(view.requestCaption, "Request");
}

TEST_F(RequestCycleTest, CursorMovesRefreshAndShowStatusOnlyWhenIdleAndStarted) {
    table.Edit();
    table.Edited().SetString(RequestField::RESULT_MSG, "Exception");
    table.Post();
    view.status = "Welcome...";
    table.Next();
    table.Prior();
    EXPECT_EQ(view.status, "Welcome..."); // not idle yet
    cycle.ApplicationEventsIdle();
    const int before = refreshes;
    table.Next();
    table.Prior();
    EXPECT_EQ(view.status, "Exception");
    EXPECT_EQ(refreshes, before + 2);
    cycle.LoadingRequests = true;
    table.Next();
    EXPECT_EQ(refreshes, before + 2);
}

// Window events run while the executor waits; whatever they do, the answer goes to the record
// that asked, with the text of the executor that ran.
TEST_F(RequestCycleTest, TheAnswerLandsInTheRecordThatRanWhateverHappensDuringTheWait) {
    ScriptedExecutor serial;
    serial.nextOutcome = Outcome::Failed;
    cycle.SetExecutor(TransportKind::Serial, &serial);
    const auto slaveAt = [this](int index) {
        return table.RecordAt(index).AsInteger(RequestField::SLAVE);
    };
    const struct {
        const char* name;
        std::function<void()> duringWait;
        bool ranSurvives;
    } cases[] = {
        {"cursor_moves", [this] { table.MoveTo(2); }, true},
        {"tab_changes", [this] { view.transport = TransportKind::Serial; }, true},
        {"running_record_deleted",
         [this] {
             table.MoveTo(0);
             table.Delete();
         },
         false},
        {"editor_stores_another_record",
         [this] {
             table.MoveTo(1);
             table.Edit();
             table.Edited().SetString(RequestField::NAME, "edited");
             table.Post();
         },
         true},
        {"record_inserted_before",
         [this] {
             table.MoveTo(0);
             table.Insert();
             table.Edited().SetInteger(RequestField::SLAVE, 9);
             table.Post();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.DeleteRange(0, table.RecordCount() - 1);
        for (int slave = 1; slave <= 3; ++slave)
            AddRequest(slave);
        table.First();
        view.transport = TransportKind::Tcp;
        tcp.onExecute = c.duringWait;
        cycle.RequestBtnClick();
        RunTicks(1);
        int ran = 0;
        for (int index = 0; index < table.RecordCount(); ++index) {
            const TRequestRecord& record = table.RecordAt(index);
            if (slaveAt(index) == 1) {
                ++ran;
                EXPECT_EQ(record.AsInteger(RequestField::RESULT), OutcomeCode(Outcome::Success));
                EXPECT_EQ(record.AsString(RequestField::RESULT_MSG), "Ok");
                EXPECT_EQ(record.AsString(RequestField::DATA), "1|65535");
                EXPECT_EQ(record.AsString(RequestField::RESPONSE_TIME), "0s 617ms");
            } else {
                EXPECT_EQ(record.AsString(RequestField::RESULT), "") << slaveAt(index);
                EXPECT_EQ(record.AsString(RequestField::RESULT_MSG), "") << slaveAt(index);
                EXPECT_EQ(record.AsString(RequestField::DATA), "") << slaveAt(index);
                EXPECT_EQ(record.AsString(RequestField::LAST_CHANGE), "") << slaveAt(index);
            }
        }
        EXPECT_EQ(ran, c.ranSurvives ? 1 : 0);
        const auto edited = std::count_if(
            table.Records().begin(), table.Records().end(), [](const TRequestRecord& record) {
                return record.AsString(RequestField::NAME) == "edited";
            });
        EXPECT_EQ(edited, std::string_view(c.name) == "editor_stores_another_record" ? 1 : 0);
        EXPECT_EQ(view.status, "Request ok");
        EXPECT_EQ(cycle.OutcomeText(), "Ok");
        EXPECT_TRUE(serial.ran.isEmpty());
        ExpectIdle();
    }
}

namespace {

// A cycle timer on a clock the test moves: it remembers when it is due.
class ClockTimer : public CycleTimer {
public:
    explicit ClockTimer(const qint64& now) : now_(now) {}
    void Start(int intervalMs) override { due = now_ + intervalMs; }
    void Stop() override { due.reset(); }

    std::optional<qint64> due;

private:
    const qint64& now_;
};

} // namespace

TEST(RequestCyclePollInterval, RunsOfALoopFollowEachOtherByTheInterval) {
    constexpr qint64 kRunMs = 30;
    const struct {
        int intervalMs;
        QList<qint64> starts;
    } cases[] = {
        {0, {100, 130, 160, 190}},
        {500, {100, 630, 1160, 1690}},
        {kFirstTickMs, {100, 230, 360, 490}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intervalMs);
        qint64 now = 0;
        auto owned = std::make_unique<ClockTimer>(now);
        ClockTimer& timer = *owned;
        TRequestTable table;
        table.Append();
        table.Edited().SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
        table.Edited().SetInteger(RequestField::SLAVE, 1);
        table.Edited().SetInteger(RequestField::LENGTH, 1);
        table.Post();
        FakeView view;
        view.loop = true;
        view.pollIntervalMs = c.intervalMs;
        ScriptedExecutor executor;
        QList<qint64> starts;
        executor.onExecute = [&] {
            starts << now;
            now += kRunMs;
        };
        RequestCycleHooks hooks;
        hooks.clock = [&now] { return now; };
        TRequestCycle cycle(table, view, hooks, std::move(owned),
                            std::make_unique<ClockTimer>(now));
        cycle.SetExecutor(TransportKind::Tcp, &executor);
        cycle.RequestBtnClick();
        for (int tick = 0; tick < 10 && timer.due; ++tick) {
            now = *timer.due;
            if (starts.size() == 3)
                cycle.RequestBtnClick(); // "Stop": the pending tick still runs
            cycle.RequestTimerTimer();
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_FALSE(timer.due);
        EXPECT_FALSE(cycle.CycleBusy);
    }
}
