// The walk of "Check all" with scripted runs: what a real device cannot be made to do on cue
// (an answer too late, a record deleted while another waits).

#include "checks/check_run.h"
#include "requests/function_codes.h"
#include "tests/fixtures/qstring_print.h"
#include "tests/fixtures/records.h"

#include <gtest/gtest.h>

namespace {

RequestRunResult Ok(const QString& answer, qint64 elapsedMs) {
    RequestRunResult run;
    run.outcome = Outcome::Success;
    run.outcomeText = QStringLiteral("Ok");
    run.answer = answer;
    run.elapsedMs = elapsedMs;
    return run;
}

TRequestRecord VerifiedWrite(qint64 maxMs) {
    TRequestRecord record = fixtures::RequestRecord(
        {.function = mbfcWrite1Register, .address = 40, .length = 1, .value = 9});
    RequestExpectations expectations;
    expectations.verifyWrite = true;
    expectations.maxResponseMs = maxMs;
    StoreExpectations(record, expectations);
    return record;
}

} // namespace

TEST(CheckWalk, AWriteConfirmedTooLateIsStillReadBack) {
    TRequestTable table;
    table.Assign({VerifiedWrite(10)});
    std::vector<ExecutorRequest> exchanges;
    const CheckServices services{[](TRequestTable::RecordKey) { return std::optional(Ok({}, 50)); },
                                 [&exchanges](const ExecutorRequest& request) {
                                     exchanges.push_back(request);
                                     return Ok("9", 1);
                                 },
                                 [](const TRequestRecord&) { return QStringLiteral("device"); }};

    const std::optional<CheckEntry> entry = CheckRecord(table, table.KeyAt(0), services);

    ASSERT_TRUE(entry);
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].function, mbfcReadNHoldingRegister);
    EXPECT_EQ(exchanges[0].address, 40);
    EXPECT_EQ(exchanges[0].length, 1);
    ASSERT_EQ(entry->evaluation.items.size(), 3u);
    EXPECT_FALSE(entry->evaluation.items[1].passed); // 50 ms, at most 10
    EXPECT_TRUE(entry->evaluation.items[2].passed);  // read back 9
    EXPECT_EQ(entry->frames.size(), 2u);
}

TEST(CheckWalk, ARecordDeletedDuringTheWalkIsLeftOutAndOneAddedIsNotRun) {
    TRequestTable table;
    table.Assign({fixtures::RequestRecord({.function = mbfcReadCoilStatus, .name = "first"}),
                  fixtures::RequestRecord({.function = mbfcReadCoilStatus, .name = "second"}),
                  fixtures::RequestRecord({.function = mbfcReadCoilStatus, .name = "third"})});
    QStringList ran;
    const CheckServices services{
        [&](TRequestTable::RecordKey key) -> std::optional<RequestRunResult> {
            const TRequestRecord* record = table.RecordOfKey(key);
            if (!record)
                return std::nullopt;
            ran << record->AsString(RequestField::NAME);
            // While the first waits, the user deletes the second and adds one at the end.
            if (ran.size() == 1) {
                table.MoveTo(1);
                table.Delete();
                table.Append();
                table.Post();
            }
            return Ok("1", 1);
        },
        [](const ExecutorRequest&) { return Ok({}, 0); },
        [](const TRequestRecord&) { return QStringLiteral("device"); }};

    const CheckReport report = CheckAll(table, services, QDateTime());

    EXPECT_EQ(ran, (QStringList{"first", "third"}));
    ASSERT_EQ(report.entries.size(), 2u);
    EXPECT_EQ(report.entries[1].asked.AsString(RequestField::NAME), "third");
    EXPECT_EQ(report.PassedCount(), 2);
}
