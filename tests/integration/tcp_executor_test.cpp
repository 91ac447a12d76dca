// TcpExecuteRequest against the demo device, a libmodbus slave.

#include "execution/tcp_request_executor.h"
#include "requests/function_codes.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/refused_port.h"
#include "tests/fixtures/tcp_execution.h"

#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

using fixtures::TcpRequest;

namespace {

class TcpExecutorTest : public testing::Test {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<fixtures::DemoDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    static RequestRunResult Execute(const TcpRequest& request) {
        return fixtures::ExecuteOverTcp(device_->Port(), request);
    }

    static std::unique_ptr<fixtures::DemoDevice> device_;
};

std::unique_ptr<fixtures::DemoDevice> TcpExecutorTest::device_;

// The device fills coil i with i mod 3 == 0, input i with i even, holding register i with i
// and input register i with 10000 + i; registers 0 to 2 change every second.
TEST_F(TcpExecutorTest, ReadsEveryKindOfItem) {
    const struct {
        TcpRequest request;
        const char* data;
        const char* sent;
    } rows[] = {
        {{mbfcReadCoilStatus, 10, 3}, "0|0|1", "01-00-00-00-00-06-01-01-00-0A-00-03"},
        {{mbfcReadInputStatus, 0, 4}, "1|0|1|0", "01-00-00-00-00-06-01-02-00-00-00-04"},
        {{mbfcReadNHoldingRegister, 100, 3}, "100|101|102", "01-00-00-00-00-06-01-03-00-64-00-03"},
        {{mbfcReadNInputRegister, 5, 2}, "10005|10006", "01-00-00-00-00-06-01-04-00-05-00-02"},
        {{mbfcReadCoilStatus, 10, 3, 0, 5}, "0|0|1", "01-00-00-00-00-06-05-01-00-0A-00-03"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sent);
        const RequestRunResult run = Execute(row.request);
        EXPECT_EQ(run.outcome, Outcome::Success);
        EXPECT_EQ(run.outcomeText, "Ok");
        EXPECT_EQ(run.answer, row.data);
        EXPECT_EQ(run.sentFrame, row.sent);
        EXPECT_TRUE(run.receivedFrame.startsWith(run.sentFrame.left(14)));
    }
}

TEST_F(TcpExecutorTest, WritesAreReadBack) {
    const struct {
        const char* name;
        TcpRequest write;
        TcpRequest read;
        const char* data;
    } rows[] = {
        {"coil on", {mbfcWriteCoil, 20, 1, 1}, {mbfcReadCoilStatus, 20}, "1"},
        {"coil off", {mbfcWriteCoil, 21, 1, 0}, {mbfcReadCoilStatus, 21}, "0"},
        {"coil value 1.9 is on", {mbfcWriteCoil, 23, 1, 1.9f}, {mbfcReadCoilStatus, 23}, "1"},
        {"-1 writes 65535", {mbfcWrite1Register, 200, 1, -1}, {2, 200}, "65535"},
        {"-2 writes 65534", {mbfcWrite1Register, 201, 1, -2}, {2, 201}, "65534"},
        {"same value into every register",
         {mbfcWriteNRegister, 300, 3, 7},
         {2, 300, 4},
         "7|7|7|303"},
        {"twenty coils on",
         {mbfcWriteNCoil, 41, 20, 1},
         {mbfcReadCoilStatus, 41, 21},
         "1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|0"},
        {"coils off", {mbfcWriteNCoil, 90, 5, 0}, {mbfcReadCoilStatus, 90, 7}, "0|0|0|0|0|0|1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RequestRunResult write = Execute(row.write);
        EXPECT_EQ(write.outcome, Outcome::Success);
        EXPECT_EQ(write.outcomeText, "Ok");
        EXPECT_EQ(write.answer, "");
        EXPECT_EQ(Execute(row.read).answer, row.data);
    }
}

TEST_F(TcpExecutorTest, MultipleWritesPutTheirItemsOnTheWire) {
    const RequestRunResult coils = Execute({mbfcWriteNCoil, 500, 20, 1});
    EXPECT_EQ(coils.sentFrame, "01-00-00-00-00-0A-01-0F-01-F4-00-14-03-FF-FF-0F");
    EXPECT_EQ(coils.receivedFrame, "01-00-00-00-00-06-01-0F-01-F4-00-14");

    // 123 registers, the most one Modbus request carries: sent whole.
    const RequestRunResult registers = Execute({mbfcWriteNRegister, 600, 123, 7});
    EXPECT_EQ(registers.outcome, Outcome::Success);
    EXPECT_TRUE(registers.sentFrame.startsWith("01-00-00-00-00-FD-01-10-02-58-00-7B-F6-00-07"));
    EXPECT_EQ(registers.sentFrame.count(QStringLiteral("00-07")), 123);
    EXPECT_EQ(registers.receivedFrame, "01-00-00-00-00-06-01-10-02-58-00-7B");
}

// A length beyond what one request carries is refused whole, never cut to what fits.
TEST_F(TcpExecutorTest, LengthsBeyondTheirRangeSendNothing) {
    const struct {
        TcpRequest request;
        const char* text;
    } rows[] = {
        {{mbfcReadNHoldingRegister, 0, 126}, "Length 126 out of range (1 to 125)"},
        {{mbfcReadCoilStatus, 0, 251}, "Length 251 out of range (1 to 250)"},
        {{mbfcWriteNCoil, 0, 2000, 1}, "Length 2000 out of range (1 to 1968)"},
        {{mbfcWriteNRegister, 0, 124, 1}, "Length 124 out of range (1 to 123)"},
        {{mbfcReadNHoldingRegister, 0, 0}, "Length 0 out of range (1 to 125)"},
        {{mbfcReadNInputRegister, 0, -1}, "Length -1 out of range (1 to 125)"},
        {{mbfcWriteCoil, 0, 1, 256}, "Value 256 out of range (0 to 1)"},
        {{mbfcReadCoilStatus, 0, 1, 0, 256}, "Slave 256 out of range (1 to 255)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const RequestRunResult run = Execute(row.request);
        EXPECT_EQ(run.outcome, Outcome::Failed);
        EXPECT_EQ(run.outcomeText, row.text);
        EXPECT_EQ(run.sentFrame, "");
        EXPECT_EQ(run.answer, "");
    }
}

TEST_F(TcpExecutorTest, ExceptionAnswersAreExceptionOutcomes) {
    const struct {
        TcpRequest request;
        const char* received;
    } rows[] = {
        {{mbfcReadNHoldingRegister, 9999, 5}, "01-00-00-00-00-03-01-83-02"},
        {{mbfcWrite1Register, 10000, 1, 5}, "01-00-00-00-00-03-01-86-02"},
        {{mbfcWriteCoil, 10000, 1, 1}, "01-00-00-00-00-03-01-85-02"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.received);
        const RequestRunResult run = Execute(row.request);
        EXPECT_EQ(run.outcome, Outcome::Exception);
        EXPECT_EQ(run.outcomeText, "Exception 2: illegal data address");
        EXPECT_EQ(run.answer, "");
        EXPECT_EQ(run.receivedFrame, row.received);
    }
}

TEST_F(TcpExecutorTest, LongestReadShowsExactlyWhatWasRead) {
    const RequestRunResult run = Execute({mbfcReadNHoldingRegister, 1000, 125});
    EXPECT_EQ(run.outcome, Outcome::Success);
    EXPECT_TRUE(run.sentFrame.endsWith("-03-03-E8-00-7D"));
    const QStringList values = run.answer.split(QLatin1Char('|'));
    ASSERT_EQ(values.size(), 125);
    EXPECT_EQ(values.front(), "1000");
    EXPECT_EQ(values.back(), "1124");
}

TEST_F(TcpExecutorTest, UnknownFunctionSendsNothing) {
    const TcpTimeouts timeouts;
    TcpRequestExecutor executor(timeouts);
    const ExecutorResult run = executor.Execute(
        {-1, QStringLiteral("127.0.0.1"), device_->Port(), 1, 0, 1, 0, {}, {}, {}});
    EXPECT_EQ(run.outcome, Outcome::Failed);
    EXPECT_EQ(run.outcomeText, "Unknown function");
    EXPECT_EQ(run.answer, "");
    EXPECT_TRUE(run.reply.sent.empty());
    EXPECT_FALSE(executor.Client().Connected());
}

TEST_F(TcpExecutorTest, NothingListeningIsNoConnection) {
    const fixtures::RefusedPort refused;
    const auto start = std::chrono::steady_clock::now();
    const RequestRunResult run = fixtures::ExecuteOverTcp(refused.Port(), {2, 0});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.outcome, Outcome::NotReached);
    EXPECT_TRUE(run.outcomeText.startsWith("Connection: ")) << run.outcomeText.toStdString();
    EXPECT_TRUE(run.outcomeText.endsWith("Connection refused")) << run.outcomeText.toStdString();
    EXPECT_EQ(run.answer, "");
}

} // namespace
