// A TCP request, on the run path, against a server that misbehaves in ways a real device will not.

#include "execution/modbus_ip.h"
#include "platform/event_pump.h"
#include "requests/function_codes.h"
#include "tests/fixtures/scripted_tcp_server.h"
#include "tests/fixtures/tcp_execution.h"

#include <chrono>
#include <gtest/gtest.h>

TEST(TcpFaults, EachEndsWithItsOutcomeWithinTheTimeOuts) {
    const struct {
        const char* fault;
        Outcome outcome;
        // nullptr: the server's close races the request, so the text may be either.
        const char* text;
        const char* data;
    } rows[] = {
        {"silent", Outcome::Failed, "No answer", ""},
        {"split", Outcome::Success, "Ok", "256|257"},
        {"garbage", Outcome::Exception, "Error", ""},
        {"wrong_function", Outcome::Exception, "Error", ""},
        {"short_count", Outcome::Success, "Ok", "256|257"},
        {"close_before", Outcome::Failed, nullptr, ""},
        {"close_during", Outcome::Failed, "No answer", ""},
        {"wrong_transaction", Outcome::Success, "Ok", "256|257"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        CreateTcpClient();
        fixtures::ScriptedTcpServer server(row.fault);
        const auto start = std::chrono::steady_clock::now();
        const RequestRunResult run =
            fixtures::ExecuteOverTcp(server.Port(), {mbfcReadNHoldingRegister, 0, 2});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(run.outcome, row.outcome);
        if (row.text) {
            EXPECT_EQ(run.outcomeText, row.text);
        }
        EXPECT_EQ(run.answer, row.data);
        EXPECT_FALSE(TcpClient().Connected());
        FreeTcpClient();
    }
}

TEST(TcpFaults, GarbageKeepsOneRecordAndItsAnnouncedLength) {
    CreateTcpClient();
    fixtures::ScriptedTcpServer server("garbage");
    fixtures::ExecuteOverTcp(server.Port(), {mbfcReadNHoldingRegister, 0, 2});
    // "garbage!" announces 0x6261 bytes; the frame text stops at the 269 bytes kept.
    EXPECT_EQ(TcpReceivedFrameText(false).count(QLatin1Char('-')), 268);
    EXPECT_TRUE(TcpReceivedFrameText(true).startsWith("67-61-72-62-61-67-65-21"));
    FreeTcpClient();
}

TEST(TcpFaults, WaitingForASilentServerPumpsEvents) {
    int pumped = 0;
    SetEventPump([&pumped] { ++pumped; });
    CreateTcpClient();
    {
        fixtures::ScriptedTcpServer server("silent");
        fixtures::ExecuteOverTcp(server.Port(), {mbfcReadNHoldingRegister, 0, 1});
    }
    FreeTcpClient();
    SetEventPump({});
    EXPECT_GT(pumped, 0);
}
