// "Check all" of a session against the demo device: every request once through the cycle, each
// checked, a write read back on the same transport.

#include "checks/check_run.h"
#include "checks/expectation.h"
#include "requests/function_codes.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/headless_session.h"
#include "tests/fixtures/qstring_print.h"
#include "tests/fixtures/records.h"

#include <gtest/gtest.h>

namespace {

using fixtures::DemoRequest;

TRequestRecord Expecting(TRequestRecord record, const QStringList& values,
                         std::optional<qint64> exception = std::nullopt, bool verify = false) {
    RequestExpectations expectations;
    for (const QString& value : values)
        expectations.values.push_back(std::get<ValueExpectation>(ParseValueExpectation(value)));
    expectations.exceptionCode = exception;
    expectations.verifyWrite = verify;
    StoreExpectations(record, expectations);
    return record;
}

std::vector<bool> ItemsPassed(const CheckEntry& entry) {
    std::vector<bool> passed;
    for (const CheckItem& item : entry.evaluation.items)
        passed.push_back(item.passed);
    return passed;
}

} // namespace

TEST(CheckRunTest, EachRequestIsRunOnceAndCheckedAWriteIsReadBack) {
    fixtures::DemoDevice device;
    fixtures::HeadlessSession headless(TcpTransport());
    TSession& session = headless.session;
    const quint16 port = device.Port();
    // The demo device holds its own address in holding registers 3 and up.
    session.Database.Assign({
        Expecting(DemoRequest(port, mbfcWriteNRegister, 400, 2, -2), {}, std::nullopt, true),
        Expecting(DemoRequest(port, mbfcReadNHoldingRegister, 400, 2),
                  {"0 int16 equals -2", "0 int32-abcd equals -65538"}),
        Expecting(DemoRequest(port, mbfcReadNHoldingRegister, 20000, 1), {}, 2),
        Expecting(DemoRequest(port, mbfcReadNHoldingRegister, 5, 1), {"0 uint16 equals 6"}),
        DemoRequest(1, mbfcReadCoilStatus, 0, 1), // nobody listens on port 1
    });

    const CheckReport report = session.CheckAll();

    ASSERT_EQ(report.entries.size(), 5u);
    EXPECT_EQ(report.PassedCount(), 3);
    EXPECT_EQ(report.FailedCount(), 2);
    const CheckEntry& write = report.entries[0];
    EXPECT_EQ(ItemsPassed(write), (std::vector{true, true}));
    EXPECT_EQ(write.evaluation.items[1].expected, "Read back 65534|65534");
    ASSERT_EQ(write.frames.size(), 2u);
    EXPECT_EQ(write.frames[1].exchange, "Read back");
    // Function 3 from register 400 (0190h), 2 of them, and the answer of 4 bytes.
    EXPECT_TRUE(write.frames[1].sent.endsWith("-03-01-90-00-02"))
        << write.frames[1].sent.toStdString();
    EXPECT_TRUE(write.frames[1].received.endsWith("-03-04-FF-FE-FF-FE"))
        << write.frames[1].received.toStdString();
    EXPECT_EQ(ItemsPassed(report.entries[1]), (std::vector{true, true, true}));
    EXPECT_TRUE(report.entries[2].evaluation.Passed());
    EXPECT_EQ(report.entries[3].evaluation.Reason(), "Expected %MW5 uint16 = 6, got 5");
    EXPECT_FALSE(report.entries[4].evaluation.Passed());
    EXPECT_TRUE(report.entries[4].frames[0].sent.isEmpty());
    EXPECT_EQ(report.Devices(), (QStringList{QStringLiteral("127.0.0.1:%1").arg(port),
                                             QStringLiteral("127.0.0.1:1")}));
    const TCheckResults& verdicts = session.CheckResults;
    EXPECT_EQ(verdicts.VerdictOf(session.Database.KeyAt(0)), CheckVerdict::Passed);
    EXPECT_EQ(verdicts.VerdictOf(session.Database.KeyAt(3)), CheckVerdict::Failed);
    EXPECT_EQ(verdicts.ToolTipOf(session.Database.KeyAt(3)), "Expected %MW5 uint16 = 6, got 5");
    EXPECT_EQ(verdicts.FailedRows(session.Database.KeyAt(3)), std::set<int>{0});
    EXPECT_TRUE(verdicts.FailedRows(session.Database.KeyAt(4)).empty());
    session.Database.Append();
    session.Database.Post();
    EXPECT_EQ(verdicts.VerdictText(session.Database.KeyAt(5)), "Not checked");
    // The runs went through the cycle: each record holds its outcome.
    EXPECT_EQ(session.Database.RecordAt(3).AsString(RequestField::DATA), "5");
    EXPECT_EQ(session.Watch.Statistics.Of(session.Database.KeyAt(1)).sent, 1);
}
