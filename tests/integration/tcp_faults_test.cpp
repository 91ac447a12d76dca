// A TCP request, on the run path, against a server that misbehaves in ways a real device will not.

#include "modbus_tcp/modbus_frame.h"
#include "modbus_tcp/modbus_tcp_client.h"
#include "platform/event_pump.h"
#include "platform/tcp_socket_link.h"
#include "requests/function_codes.h"
#include "tests/fixtures/scripted_tcp_server.h"
#include "tests/fixtures/tcp_execution.h"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

// Servers that send something else than this request's answer: the client never takes a
// value the answer to this request did not carry. The connection is open before the server
// greets, so bytes it sends first already wait when the request goes out.
TEST(TcpFaults, NoValueIsTakenThatThisRequestsAnswerDidNotCarry) {
    const struct {
        const char* fault;
        int code;
        std::vector<std::uint16_t> values;
    } rows[] = {
        {"stray_first", kModbusAnswerOk, {0x0100, 0x0101}},
        {"wrong_then_right", kModbusAnswerOk, {0x0100, 0x0101}},
        {"wrong_transaction", kModbusNoAnswer, {0, 0}},
        {"count_two_short", kModbusAnswerMismatch, {0, 0}},
        {"length_65535", kModbusAnswerMismatch, {0, 0}},
        {"length_255", kModbusAnswerMismatch, {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        fixtures::ScriptedTcpServer server(row.fault);
        TModbusTcpClient client(std::make_unique<TcpSocketLink>());
        client.SetHost("127.0.0.1");
        client.SetPort(server.Port());
        client.SetAutoConnect(false);
        client.SetTimeOut(1000);
        client.SetUnitID(1);
        client.Connect();
        ASSERT_TRUE(server.WaitUntilGreeted(5000));
        std::vector<std::uint16_t> values(2, 0);
        EXPECT_EQ(client.ReadHoldingRegisters(1, 2, values), row.code == kModbusAnswerOk);
        EXPECT_EQ(client.ModbusErrCode(), row.code);
        EXPECT_EQ(values, row.values);
    }
}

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
        {"garbage", Outcome::Exception, "Not a Modbus answer: length field 24935", ""},
        {"wrong_function", Outcome::Exception, "Answer with function 4, asked 3", ""},
        {"short_count", Outcome::Success, "Ok", "256|257"},
        {"close_before", Outcome::Failed, nullptr, ""},
        {"close_during", Outcome::Failed, "No answer", ""},
        {"wrong_transaction", Outcome::Failed, "No answer", ""},
        {"wrong_then_right", Outcome::Success, "Ok", "256|257"},
        {"count_two_short", Outcome::Exception, "Byte count 2 for 2 registers", ""},
        {"length_65535", Outcome::Exception, "Not a Modbus answer: length field 65535", ""},
        {"length_255", Outcome::Exception, "Not a Modbus answer: length field 255", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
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
    }
}

TEST(TcpFaults, GarbageKeepsOneRecordAndItsAnnouncedLength) {
    fixtures::ScriptedTcpServer server("garbage");
    const RequestRunResult run =
        fixtures::ExecuteOverTcp(server.Port(), {mbfcReadNHoldingRegister, 0, 2});
    // "garbage!" announces 0x6261 bytes; the frame text stops at the 269 bytes kept.
    EXPECT_EQ(run.receivedFrame.count(QLatin1Char('-')), 268);
    EXPECT_TRUE(run.receivedFrame.startsWith("67-61-72-62-61-67-65-21"));
}

TEST(TcpFaults, WaitingForASilentServerPumpsEvents) {
    int pumped = 0;
    SetEventPump([&pumped] { ++pumped; });
    {
        fixtures::ScriptedTcpServer server("silent");
        fixtures::ExecuteOverTcp(server.Port(), {mbfcReadNHoldingRegister, 0, 1});
    }
    SetEventPump({});
    EXPECT_GT(pumped, 0);
}
