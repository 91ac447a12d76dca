#include "results/run_recording.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

RecordedRun ReadRun() {
    RecordedRun run;
    run.at = QDateTime(QDate(2024, 5, 6), QTime(13, 2, 3, 45), QTimeZone(2 * 3600));
    run.name = "Pump";
    run.slave = 1;
    run.function = "ReadNHoldingRegister";
    run.address = 100;
    run.outcomeCode = 1;
    run.outcomeText = "Ok";
    run.elapsedMs = 12;
    run.values = "1|65535";
    return run;
}

} // namespace

TEST(RunRecording, LinesQuoteWhatNeedsItAndKeepFailures) {
    const struct {
        const char* what;
        std::function<void(RecordedRun&)> change;
        const char* line;
    } cases[] = {
        {"a read", [](RecordedRun&) {},
         "2024-05-06T13:02:03.045+02:00,Pump,1,ReadNHoldingRegister,100,1,Ok,12,1|65535"},
        {"a name with a comma and a quote", [](RecordedRun& run) { run.name = "Pump \"A\", left"; },
         "2024-05-06T13:02:03.045+02:00,\"Pump \"\"A\"\", left\",1,ReadNHoldingRegister,100,1,"
         "Ok,12,1|65535"},
        {"a failed run",
         [](RecordedRun& run) {
             run.outcomeCode = 3;
             run.outcomeText = "No connection";
             run.elapsedMs = 1000;
             run.values.clear();
         },
         "2024-05-06T13:02:03.045+02:00,Pump,1,ReadNHoldingRegister,100,3,No connection,1000,"},
        {"an exception",
         [](RecordedRun& run) {
             run.outcomeCode = 4;
             run.outcomeText = "Illegal data address";
             run.values.clear();
         },
         "2024-05-06T13:02:03.045+02:00,Pump,1,ReadNHoldingRegister,100,4,Illegal data "
         "address,12,"},
        {"a name a spreadsheet would take for a formula",
         [](RecordedRun& run) { run.name = "=HYPERLINK(\"x\")"; },
         "2024-05-06T13:02:03.045+02:00,\"'=HYPERLINK(\"\"x\"\")\",1,ReadNHoldingRegister,100,1,"
         "Ok,12,1|65535"},
        {"a time west of Greenwich and a name in UTF-8",
         [](RecordedRun& run) {
             run.at = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone(-(5 * 3600 + 1800)));
             run.name = QString::fromUtf8("Pumpe Kühlung");
         },
         "2024-01-02T03:04:05.000-05:30,Pumpe Kühlung,1,ReadNHoldingRegister,100,1,Ok,12,1|65535"},
    };
    for (const auto& row : cases) {
        RecordedRun run = ReadRun();
        row.change(run);
        EXPECT_EQ(RecordingLine(run), QString::fromUtf8(row.line)) << row.what;
    }
}

TEST(RunRecording, HeaderOnceThenOneFlushedLinePerRun) {
    fixtures::TempDir dir;
    const std::string path = dir.File("runs.csv");
    {
        TRunRecording recording;
        ASSERT_FALSE(recording.Start(QString::fromStdString(path)).has_value());
        EXPECT_TRUE(recording.Active());
        ASSERT_FALSE(recording.Record(ReadRun()).has_value());
        // Flushed: the line is in the file while the recording is still open.
        EXPECT_EQ(fixtures::ReadFile(path),
                  (RecordingHeaderLine() + "\n" + RecordingLine(ReadRun()) + "\n").toStdString());
    }
    TRunRecording again;
    ASSERT_FALSE(again.Start(QString::fromStdString(path)).has_value());
    ASSERT_FALSE(again.Record(ReadRun()).has_value());
    again.Stop();
    EXPECT_FALSE(again.Record(ReadRun()).has_value()); // stopped: nothing written
    const QString header = RecordingHeaderLine();
    const QString text = QString::fromStdString(fixtures::ReadFile(path));
    EXPECT_EQ(text.count(header), 1);
    EXPECT_EQ(text.count(RecordingLine(ReadRun())), 2);
}

TEST(RunRecording, AFileThatCannotBeWrittenStopsWithTheSystemsMessage) {
    fixtures::TempDir dir;
    TRunRecording recording;
    const std::optional<QString> missingFolder =
        recording.Start(QString::fromStdString(dir.File("no/such/folder/runs.csv")));
    ASSERT_TRUE(missingFolder.has_value());
    EXPECT_FALSE(missingFolder->isEmpty());
    EXPECT_FALSE(recording.Active());

    // A pipe would hold the open until something read it: refused before opening.
    const QString pipe = QString::fromStdString(dir.File("runs.pipe"));
    fixtures::UnreadableFiles().front().make(pipe, 0);
    std::optional<QString> refused;
    fixtures::ExpectQuick([&] { refused = recording.Start(pipe); }, "pipe");
    EXPECT_EQ(refused, fixtures::UnreadableFiles().front().message(pipe));
    EXPECT_FALSE(recording.Active());

    // A full disk: opening works, the first line fails.
    const std::optional<QString> full = recording.Start("/dev/full");
    ASSERT_TRUE(full.has_value());
    EXPECT_FALSE(full->isEmpty());
    EXPECT_FALSE(recording.Active());
}
