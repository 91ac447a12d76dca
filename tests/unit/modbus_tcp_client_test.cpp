#include "modbus_tcp/modbus_frame.h"
#include "modbus_tcp/modbus_tcp_client.h"
#include "tests/fixtures/hex_bytes.h"

#include <chrono>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using fixtures::Bytes;
using fixtures::Hex;

namespace {

// An in-memory link: every wait hands over the next scripted chunk of the answer; once the
// script is spent a wait sleeps its time out, or reports the server gone when it closes.
class ScriptedLink : public TcpLink {
public:
    struct State {
        bool connected = false;
        int connects = 0;
        bool failCheck = false;
        bool closesAfterScript = false;
        std::vector<std::string> written;
        std::deque<std::vector<std::uint8_t>> chunks;
        std::vector<std::uint8_t> input;
    };

    explicit ScriptedLink(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void Connect(const std::string&, std::uint16_t, int) override {
        state_->connected = true;
        ++state_->connects;
    }
    bool Connected() const override { return state_->connected; }
    void Disconnect() override { state_->connected = false; }
    void CheckForGracefulDisconnect() override {
        if (!state_->connected || state_->failCheck)
            throw TcpLinkError("Connection closed gracefully");
    }
    void Write(std::span<const std::uint8_t> bytes) override {
        state_->written.push_back(Hex(bytes));
    }
    bool WaitForData(int timeoutMs) override {
        if (!state_->chunks.empty()) {
            const auto chunk = state_->chunks.front();
            state_->chunks.pop_front();
            state_->input.insert(state_->input.end(), chunk.begin(), chunk.end());
            return true;
        }
        if (state_->closesAfterScript)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return true;
    }
    std::size_t Available() const override { return state_->input.size(); }
    std::size_t Take(std::span<std::uint8_t> out) override {
        const std::size_t count = std::min(out.size(), state_->input.size());
        std::copy_n(state_->input.begin(), count, out.begin());
        state_->input.erase(state_->input.begin(), state_->input.begin() + count);
        return count;
    }
    void Discard() override { state_->input.clear(); }

private:
    std::shared_ptr<State> state_;
};

class ClientTest : public testing::Test {
protected:
    ClientTest() : client_(std::make_unique<ScriptedLink>(link_)) {
        client_.SetUnitID(1);
        client_.SetTimeOut(2000);
    }

    void AnswerWith(const std::string& hex) { link_->chunks.push_back(Bytes(hex)); }

    std::shared_ptr<ScriptedLink::State> link_ = std::make_shared<ScriptedLink::State>();
    TModbusTcpClient client_;
};

TEST_F(ClientTest, DefaultsOfANewClient) {
    TModbusTcpClient fresh(std::make_unique<ScriptedLink>(link_));
    EXPECT_TRUE(fresh.AutoConnect());
    EXPECT_EQ(fresh.ModbusErrCode(), 0);
    EXPECT_EQ(fresh.ReadTimeout(), 0);
    EXPECT_EQ(fresh.Port(), 502);
    EXPECT_EQ(fresh.TimeOut(), 15000u);
    EXPECT_EQ(fresh.UnitID(), 255);
    EXPECT_EQ(fresh.Version(), "1.4.0");
    EXPECT_EQ(fresh.LastTransactionID(), 0);
}

TEST_F(ClientTest, TransactionIdentifiersCountFromOneAfterConnect) {
    client_.Connect();
    client_.SetUnitID(255);
    client_.SetTimeOut(0);
    for (int i = 0; i < 4; ++i)
        client_.WriteRegister(1, 0);
    client_.WriteCoil(10, true);
    EXPECT_EQ(link_->written.front(), "01 00 00 00 00 06 ff 06 00 00 00 00");
    EXPECT_EQ(link_->written.back(), "05 00 00 00 00 06 ff 05 00 09 ff 00");
    client_.Connect();
    client_.WriteCoil(10, false);
    EXPECT_EQ(link_->written.back(), "01 00 00 00 00 06 ff 05 00 09 00 00");
}

TEST_F(ClientTest, TransactionIdentifierWrapsToZero) {
    client_.Connect();
    client_.SetTimeOut(0);
    std::uint16_t value = 0;
    for (int i = 0; i < 65535; ++i)
        client_.ReadHoldingRegister(1, value);
    EXPECT_EQ(client_.LastTransactionID(), 65535);
    client_.ReadHoldingRegister(1, value);
    EXPECT_EQ(client_.LastTransactionID(), 0);
    EXPECT_EQ(link_->written.back().substr(0, 5), "00 00");
}

TEST_F(ClientTest, AutoConnectOpensAndClosesAroundOneOperation) {
    AnswerWith("01 00 00 00 00 07 01 03 04 00 01 ff ff");
    std::vector<std::uint16_t> values(2);
    EXPECT_TRUE(client_.ReadHoldingRegisters(1, 2, values));
    EXPECT_EQ(values, (std::vector<std::uint16_t>{1, 65535}));
    EXPECT_EQ(link_->connects, 1);
    EXPECT_FALSE(link_->connected);
    EXPECT_EQ(client_.ModbusErrCode(), 0);
}

TEST_F(ClientTest, LinkErrorLeavesTheCodeAndClosesTheConnection) {
    client_.SetModbusErrCode(-1);
    link_->failCheck = true;
    bool value = false;
    EXPECT_THROW(client_.ReadCoil(1, value), TcpLinkError);
    EXPECT_EQ(client_.ModbusErrCode(), -1);
    EXPECT_TRUE(link_->written.empty());
    EXPECT_FALSE(link_->connected);
}

TEST_F(ClientTest, AnswerInTwoSegmentsIsDecodedWhole) {
    AnswerWith("01 00 00 00 00 09 01 03 06 00 0a");
    AnswerWith("00 0b 00 0c");
    std::vector<std::uint16_t> values(3);
    EXPECT_TRUE(client_.ReadHoldingRegisters(1, 3, values));
    EXPECT_EQ(values, (std::vector<std::uint16_t>{10, 11, 12}));
}

TEST_F(ClientTest, NoAnswerKeepsThePreviousAnswer) {
    AnswerWith("01 00 00 00 00 05 01 03 02 00 2a");
    std::uint16_t value = 0;
    ASSERT_TRUE(client_.ReadHoldingRegister(1, value));
    const std::string previous = Hex(FrameBytes(client_.ReceiveBuffer()));

    client_.SetTimeOut(30);
    EXPECT_FALSE(client_.ReadHoldingRegister(7, value));
    EXPECT_EQ(client_.ModbusErrCode(), 2);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Hex(FrameBytes(client_.SendBuffer())), "01 00 00 00 00 06 01 03 00 06 00 01");
    EXPECT_EQ(Hex(FrameBytes(client_.ReceiveBuffer())), previous);
}

TEST_F(ClientTest, ShortAnswerIsNoAnswer) {
    client_.SetTimeOut(30);
    AnswerWith("01 00 00 00 00 07 01 03 04 00");
    std::vector<std::uint16_t> values(2);
    EXPECT_FALSE(client_.ReadHoldingRegisters(1, 2, values));
    EXPECT_EQ(client_.ModbusErrCode(), 2);

    link_->closesAfterScript = true;
    AnswerWith("01 00 00 00 00 07 01 03 04 00");
    EXPECT_FALSE(client_.ReadHoldingRegisters(1, 2, values));
    EXPECT_EQ(client_.ModbusErrCode(), 2);
    EXPECT_EQ(values, (std::vector<std::uint16_t>{0, 0}));
}

TEST_F(ClientTest, ExceptionAndMismatchRaiseTheirEvents) {
    std::vector<int> seen;
    client_.SetOnResponseError(
        [&](std::uint8_t function, std::uint8_t error, const TModBusResponseBuffer& answer) {
            seen.insert(seen.end(), {function, error, answer.FunctionCode});
        });
    client_.SetOnResponseMismatch(
        [&](std::uint8_t asked, std::uint8_t got, const TModBusResponseBuffer& answer) {
            seen.insert(seen.end(), {asked, got, answer.Header.UnitID});
        });
    std::uint16_t value = 0;
    AnswerWith("01 00 00 00 00 03 01 83 02");
    EXPECT_FALSE(client_.ReadHoldingRegister(1, value));
    EXPECT_EQ(client_.ModbusErrCode(), 3);
    AnswerWith("01 00 00 00 00 05 01 04 02 00 01");
    EXPECT_FALSE(client_.ReadHoldingRegister(1, value));
    EXPECT_EQ(client_.ModbusErrCode(), 1);
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 0x83, 3, 4, 1}));
}

TEST_F(ClientTest, WithoutTimeOutNothingReceivedIsAMismatch) {
    client_.SetTimeOut(0);
    std::uint16_t value = 0;
    EXPECT_FALSE(client_.ReadHoldingRegister(1, value));
    EXPECT_EQ(client_.ModbusErrCode(), 1);
    EXPECT_EQ(Hex(FrameBytes(client_.ReceiveBuffer())), "00 00 00 00 00 00");
}

// A read of more than 250 coils goes whole: cut, its last coils would show as off unread.
TEST_F(ClientTest, ACoilReadBeyond250GoesWhole) {
    std::string answer = "01 00 00 00 00 29 01 01 26";
    for (int i = 0; i < 38; ++i)
        answer += " FF";
    AnswerWith(answer);
    auto values = std::make_unique<bool[]>(300);
    EXPECT_TRUE(client_.ReadCoils(1, 300, std::span<bool>(values.get(), 300)));
    EXPECT_EQ(link_->written.back(), "01 00 00 00 00 06 01 01 00 00 01 2c");
    EXPECT_EQ(std::count(values.get(), values.get() + 300, true), 300);
}

TEST_F(ClientTest, WideValuesUseTheirWordOrders) {
    client_.SetTimeOut(0);
    client_.WriteDWord(1, 0x12345678);
    client_.WriteSingle(1, 1.0f); // 0x3F800000
    client_.WriteDouble(1, 1.0);  // 0x3FF0000000000000
    client_.WriteString(1, "ABC");
    EXPECT_FALSE(client_.WriteString(1, ""));
    const std::vector<std::string> data = {
        "10 00 00 00 02 04 12 34 56 78",
        "10 00 00 00 02 04 00 00 3f 80",
        "10 00 00 00 04 08 00 00 00 00 00 00 3f f0",
        "10 00 00 00 02 04 41 42 43 00",
    };
    ASSERT_EQ(link_->written.size(), data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(link_->written[i].substr(21), data[i]);
}

TEST_F(ClientTest, WideReadsDecodeTheirWordOrders) {
    AnswerWith("01 00 00 00 00 07 01 03 04 12 34 56 78");
    std::uint32_t dword = 0;
    EXPECT_TRUE(client_.ReadDWord(1, dword));
    EXPECT_EQ(dword, 0x12345678u);

    AnswerWith("01 00 00 00 00 07 01 03 04 00 00 3f 80");
    float single = 0;
    EXPECT_TRUE(client_.ReadSingle(1, single));
    EXPECT_EQ(single, 1.0f);

    AnswerWith("01 00 00 00 00 0b 01 03 08 00 00 00 00 00 00 3f f0");
    double wide = 0;
    EXPECT_TRUE(client_.ReadDouble(1, wide));
    EXPECT_EQ(wide, 1.0);

    AnswerWith("01 00 00 00 00 07 01 03 04 41 42 43 44");
    EXPECT_EQ(client_.ReadString(1, 3), "ABC");

    AnswerWith("01 00 00 00 00 03 01 83 02");
    EXPECT_FALSE(client_.ReadSingle(1, single));
    EXPECT_EQ(single, 0.0f);
    AnswerWith("01 00 00 00 00 03 01 83 02");
    EXPECT_EQ(client_.ReadString(1, 3), "");
}

} // namespace
