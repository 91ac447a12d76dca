#include "execution/request_cycle.h"
#include "results/run_watch.h"
#include "tests/fixtures/cycle_fakes.h"
#include "tests/fixtures/temp_dir.h"

#include <QFileInfo>
#include <QTimeZone>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>

namespace {

// Answers each run with the next scripted outcome; Executing stands for a link that failed
// during the exchange.
class ScriptedExecutor : public RequestExecutor {
public:
    ExecutorResult Execute(const Request&) override {
        const Outcome next = script.at(runs++);
        ExecutorResult result;
        if (next == Outcome::Executing) {
            result.end = RunEnd::ConnectionFailure;
            result.outcomeText = QStringLiteral("Connection reset by peer");
            return result;
        }
        result.outcome = next;
        switch (next) {
        case Outcome::Success:
            result.end = RunEnd::Success;
            result.outcomeText = QStringLiteral("Ok");
            result.answer = QStringLiteral("5|6");
            break;
        case Outcome::NotReached:
            result.end = RunEnd::NoAnswer;
            result.outcomeText = QStringLiteral("No answer");
            break;
        case Outcome::Exception:
            result.end = RunEnd::Exception;
            result.outcomeText = QStringLiteral("Exception");
            break;
        default:
            result.outcomeText = QStringLiteral("Failed");
            break;
        }
        return result;
    }

    QList<Outcome> script;
    int runs = 0;
};

// Files of this process cannot grow past `bytes` while it lives; writes past it fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

class RunWatchTest : public ::testing::Test {
protected:
    RunWatchTest()
        : cycle(table, view, Hooks(), std::make_unique<fixtures::ManualTimer>(requestArmed),
                std::make_unique<fixtures::ManualTimer>(requestAllArmed)) {
        cycle.SetExecutor(TransportKind::Tcp, &executor);
        for (const char* name : {"Pump, left", "Valve"}) {
            table.Append();
            table.Edited().SetString(RequestField::NAME, name);
            table.Edited().SetInteger(RequestField::SLAVE, 1);
            table.Edited().SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
            table.Edited().SetInteger(RequestField::LENGTH, 1);
            table.Edited().SetInteger(RequestField::ADDRESS, 100);
            table.Post();
        }
        watch.now = [] { return QDateTime(QDate(2024, 5, 6), QTime(13, 2, 3), QTimeZone(0)); };
    }

    RequestCycleHooks Hooks() {
        RequestCycleHooks hooks;
        hooks.clock = [this] { return now += elapsed.at((ticks++ / 2) % elapsed.size()); };
        hooks.runEnded = [this](TRequestTable::RecordKey key, const TRequestRecord& asked,
                                const RequestRunResult& run) { watch.RunEnded(key, asked, run); };
        return hooks;
    }

    // Runs the first request once per scripted outcome.
    void RunFirst(QList<Outcome> script) {
        executor.script = script;
        executor.runs = 0;
        table.First();
        for (qsizetype i = 0; i < script.size(); ++i)
            cycle.RunCurrentRequest();
    }

    TRequestTable table;
    fixtures::RecordingCycleView view;
    ScriptedExecutor executor;
    TRunWatch watch;
    bool requestArmed = false;
    bool requestAllArmed = false;
    qint64 now = 0;
    int ticks = 0;
    QList<qint64> elapsed{4, 1000, 10, 2, 20};
    TRequestCycle cycle;
};

} // namespace

TEST_F(RunWatchTest, StatisticsCountEveryOutcomeKindWithItsTimeUntilReset) {
    RunFirst({Outcome::Success, Outcome::NotReached, Outcome::Exception, Outcome::Success,
              Outcome::Executing});
    const RequestStatistics pump = watch.Statistics.Of(table.KeyAt(0));
    EXPECT_EQ(pump.sent, 5);
    EXPECT_EQ(pump.successes, 2);
    EXPECT_EQ(pump.exceptions, 1);
    EXPECT_EQ(pump.noAnswers, 1);
    EXPECT_EQ(pump.connectionFailures, 1); // the dropped link
    EXPECT_EQ(pump.otherErrors, 0);
    EXPECT_EQ(pump.lastMs, 20);
    EXPECT_EQ(pump.minMs, 2);
    EXPECT_EQ(pump.maxMs, 1000);
    EXPECT_DOUBLE_EQ(pump.MeanMs().value(), 1036.0 / 5);
    EXPECT_EQ(watch.Statistics.Of(table.KeyAt(1)).sent, 0);

    // The figures follow the record, not its row.
    table.First();
    table.Insert();
    table.Post();
    EXPECT_EQ(watch.Statistics.Of(table.KeyAt(1)).sent, 5);
    EXPECT_EQ(watch.Statistics.Of(table.KeyAt(0)).sent, 0);

    watch.Statistics.Reset();
    EXPECT_EQ(watch.Statistics.Of(table.KeyAt(1)).sent, 0);
}

TEST_F(RunWatchTest, RecordingWritesOneLinePerRunAndStopsOnAWriteError) {
    fixtures::TempDir dir;
    const QString path = QString::fromStdString(dir.File("runs.csv"));
    ASSERT_FALSE(watch.Recording.Start(path).has_value());
    RunFirst({Outcome::Success, Outcome::Executing});
    watch.Recording.Stop();
    const QStringList lines =
        QString::fromStdString(fixtures::ReadFile(path.toStdString())).split(u'\n');
    ASSERT_EQ(lines.size(), 4); // header, two runs, the empty text after the last line end
    EXPECT_EQ(lines[0], RecordingHeaderLine());
    EXPECT_EQ(lines[1], "2024-05-06T13:02:03.000+00:00,\"Pump, left\",1,ReadNHoldingRegister,"
                        "100,1,Ok,4,5|6");
    EXPECT_EQ(lines[2], "2024-05-06T13:02:03.000+00:00,\"Pump, left\",1,ReadNHoldingRegister,"
                        "100,-1,Connection reset by peer,1000,");

    // A file that cannot grow any more mid-recording (a full disk, a quota): the recording
    // stops with the system's message, the runs go on.
    QStringList failures;
    watch.recordingFailed = [&failures](const QString& message) { failures << message; };
    ASSERT_FALSE(watch.Recording.Start(path).has_value());
    const auto size = static_cast<rlim_t>(QFileInfo(path).size());
    {
        const FileSizeLimit limit(size + 10);
        RunFirst({Outcome::Success, Outcome::Success});
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures[0].isEmpty());
    EXPECT_FALSE(watch.Recording.Active());
    EXPECT_EQ(watch.Statistics.Of(table.KeyAt(0)).sent, 4);
}
