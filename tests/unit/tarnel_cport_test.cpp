#include "modbus_rtu/rtu_frame.h"
#include "modbus_rtu/tarnel_cport.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/fake_serial_link.h"
#include "tests/fixtures/hex_bytes.h"

#include <functional>
#include <gtest/gtest.h>

using fixtures::Bytes;
using fixtures::Hex;

namespace {

class TModBusTest : public testing::Test {
protected:
    TModBusTest() : link(new fixtures::FakeSerialLink), master(std::unique_ptr<SerialLink>(link)) {
        master.Open();
    }

    fixtures::FakeSerialLink* link;
    TModBus master;
};

TEST_F(TModBusTest, StartsZeroWithTheConstructorTimeouts) {
    EXPECT_EQ(master.ErrorCode(), Tarnel_OK);
    EXPECT_EQ(master.RequestSz(), 0);
    EXPECT_EQ(master.AnswerSz(), 0);
    EXPECT_EQ(link->timeouts.ReadInterval, 100);
    EXPECT_EQ(link->timeouts.ReadTotalMultiplier, 100);
    EXPECT_EQ(link->timeouts.ReadTotalConstant, 100);
    master.SetTimeouts({500, 100, 1000});
    EXPECT_EQ(link->timeouts.ReadTotalConstant, 1000);
}

struct FrameCase {
    const char* name;
    std::function<void(TModBus&)> call;
    const char* request;
    std::size_t answerSize;
    std::uint16_t numElements;
};

void PrintTo(const FrameCase& row, std::ostream* out) {
    *out << row.name;
}

class RequestFrameTest : public TModBusTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(RequestFrameTest, SendsTheFrameAndAwaitsTheAnswerSize) {
    GetParam().call(master);
    ASSERT_EQ(link->written.size(), 1u);
    EXPECT_EQ(Hex(link->written[0]), GetParam().request);
    EXPECT_EQ(Hex(std::span(master.RequestBuf()).first(master.RequestSz())), GetParam().request);
    EXPECT_EQ(link->readCounts, std::vector<std::size_t>{GetParam().answerSize});
    EXPECT_EQ(link->clears, 1);
    EXPECT_EQ(master.NumElements(), GetParam().numElements);
    EXPECT_EQ(master.FuncCode(), link->written[0][1]);
    EXPECT_EQ(master.SlaveNum(), link->written[0][0]);
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_NOANSWER);
}

const std::vector<std::uint16_t> kTwoRegisters = {0x1234, 0xFFFF};
const std::vector<std::uint8_t> kTenCoils = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0};

INSTANTIATE_TEST_SUITE_P(
    Frames, RequestFrameTest,
    testing::Values(
        FrameCase{"holding_registers",
                  [](TModBus& m) { m.ReadNRegister(1, 0, 10, HoldingRegister); },
                  "01 03 00 00 00 0a c5 cd", 25, 10},
        // Every request type but HoldingRegister reads input registers.
        FrameCase{"input_registers_for_input_status",
                  [](TModBus& m) { m.ReadNRegister(1, 0, 10, InputStatus); },
                  "01 04 00 00 00 0a 70 0d", 25, 10},
        FrameCase{"coils", [](TModBus& m) { m.ReadCoilInputStatus(1, 0, 10, CoilStatus); },
                  "01 01 00 00 00 0a bc 0d", 7, 10},
        // Every request type but InputStatus reads coils.
        FrameCase{"coils_for_holding_register",
                  [](TModBus& m) { m.ReadCoilInputStatus(1, 0, 8, HoldingRegister); },
                  "01 01 00 00 00 08 3d cc", 6, 8},
        FrameCase{"inputs", [](TModBus& m) { m.ReadCoilInputStatus(2, 0x10, 3, InputStatus); },
                  "02 02 00 10 00 03 39 fd", 6, 3},
        FrameCase{"write_coil", [](TModBus& m) { m.WriteCoil(1, 0x00AC, true); },
                  "01 05 00 ac ff 00 4c 1b", 8, 1},
        FrameCase{"write_coil_off", [](TModBus& m) { m.WriteCoil(1, 0x00AC, false); },
                  "01 05 00 ac 00 00 0d eb", 8, 1},
        FrameCase{"write_register", [](TModBus& m) { m.Write1Register(1, 1, 3); },
                  "01 06 00 01 00 03 98 0b", 8, 1},
        FrameCase{"write_registers",
                  [](TModBus& m) { m.WriteNRegister(1, 0x0010, 2, kTwoRegisters); },
                  "01 10 00 10 00 02 04 12 34 ff ff b7 a5", 8, 2},
        FrameCase{"write_coils", [](TModBus& m) { m.WriteNCoil(1, 0x0013, 10, kTenCoils); },
                  "01 0f 00 13 00 0a 02 cd 01 72 cb", 8, 10},
        // Only the first NumElements values go on the wire.
        FrameCase{"write_first_register",
                  [](TModBus& m) { m.WriteNRegister(1, 0x0010, 1, kTwoRegisters); },
                  "01 10 00 10 00 01 02 12 34 a9 b7", 8, 1}),
    fixtures::CaseName<FrameCase>);

TEST_F(TModBusTest, DecodesAnAcceptedRegisterAnswer) {
    link->answers.push_back(Bytes("01 03 04 00 2a ff fe 1b 8b"));
    master.ReadNRegister(1, 0, 2, HoldingRegister);
    EXPECT_EQ(master.ErrorCode(), Tarnel_OK);
    EXPECT_EQ(master.AnswerSz(), 9);
    EXPECT_EQ(master.WordsArray()[0], 42);
    EXPECT_EQ(master.WordsArray()[1], -2);
}

TEST_F(TModBusTest, DecodesAnAcceptedCoilAnswerWithItsPadding) {
    master.ReadCoilInputStatus(1, 0, 10, CoilStatus);
    link->answers.push_back(Bytes("01 01 02 cd 01 2c ac"));
    master.ReadCoilInputStatus(1, 0, 10, CoilStatus);
    EXPECT_EQ(master.ErrorCode(), Tarnel_OK);
    const std::vector<std::uint8_t> expected = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), master.BitsArray().begin()));
}

// Failed reads keep the values of the last accepted read; callers look at ErrorCode first.
TEST_F(TModBusTest, FailedAnswersLeaveTheArrays) {
    link->answers.push_back(Bytes("01 03 04 00 2a ff fe 1b 8b"));
    master.ReadNRegister(1, 0, 2, HoldingRegister);
    const std::vector<std::pair<const char*, TTarnelErrCode>> failures = {
        {"01 83 02 c0 f1", Tarnel_ERR_EXCEPTION},
        {"01 03 04 00 2b ff fe 1b 8b", Tarnel_ERR_ANSWER},
        {"01 03 02 00 07 f9 86", Tarnel_ERR_ANSWER}, // a right CRC around one register of two
        {"01 03 04 00", Tarnel_ERR_NOANSWER}};
    for (const auto& [answer, error] : failures) {
        link->answers.push_back(Bytes(answer));
        master.ReadNRegister(1, 0, 2, HoldingRegister);
        EXPECT_EQ(master.ErrorCode(), error) << answer;
        EXPECT_EQ(Hex(std::span(master.AnswerBuf()).first(master.AnswerSz())), answer);
        EXPECT_EQ(master.WordsArray()[0], 42) << answer;
        EXPECT_EQ(master.WordsArray()[1], -2) << answer;
    }
}

// A right CRC from another slave, or for another function, is a late answer to an earlier
// request: none of its values are this request's.
TEST_F(TModBusTest, AnswerFromAnotherSlaveOrFunctionIsAnAnswerError) {
    link->answers.push_back(Bytes("01 03 04 00 2a ff fe 1b 8b"));
    master.ReadNRegister(1, 0, 2, HoldingRegister);
    const struct {
        const char* frame; // without its CRC
        TTarnelErrCode error;
    } answers[] = {
        {"02 03 04 00 07 00 08", Tarnel_ERR_ANSWER}, // slave 2
        {"01 04 04 00 07 00 08", Tarnel_ERR_ANSWER}, // input registers
        {"02 83 02", Tarnel_ERR_ANSWER},             // slave 2's exception
        {"01 84 02", Tarnel_ERR_ANSWER},             // an exception to function 4
        {"01 83 02", Tarnel_ERR_EXCEPTION},
    };
    for (const auto& answer : answers) {
        link->answers.push_back(fixtures::WithCrc(Bytes(answer.frame)));
        master.ReadNRegister(1, 0, 2, HoldingRegister);
        EXPECT_EQ(master.ErrorCode(), answer.error) << answer.frame;
        EXPECT_EQ(master.WordsArray()[0], 42) << answer.frame;
    }
}

// A right CRC around fewer values than asked for is no answer to the request: the values it
// lacks would be those of an older read.
TEST_F(TModBusTest, ShortAnswerWithARightCrcIsAnAnswerError) {
    link->answers.push_back(Bytes("01 03 02 00 2a 39 9b"));
    master.ReadNRegister(1, 0, 3, HoldingRegister);
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_ANSWER);
    EXPECT_EQ(master.AnswerSz(), 7);
    TTarnelBuf coils{0x01, 0x01, 0x01, 0xff};
    const std::uint16_t size = AppendCRC(coils, 4);
    link->answers.emplace_back(coils.begin(), coils.begin() + size);
    master.ReadCoilInputStatus(1, 0, 10, CoilStatus);
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_ANSWER);
    EXPECT_EQ(master.BitsArray()[0], 0) << "a refused answer wrote the bits";
}

TEST_F(TModBusTest, ClosedPortSendsNothingAndKeepsTheLastExchange) {
    link->answers.push_back(Bytes("01 03 04 00 2a ff fe 1b 8b"));
    master.ReadNRegister(1, 0, 2, HoldingRegister);
    master.Close();
    master.ReadNRegister(1, 5, 10, HoldingRegister);
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_READ);
    EXPECT_EQ(master.RequestSz(), 8);
    EXPECT_EQ(master.AnswerSz(), 9);
    EXPECT_EQ(master.WordsArray()[0], 42);
    EXPECT_EQ(master.Address(), 5);
    EXPECT_EQ(link->written.size(), 1u);
    master.WriteCoil(1, 0, true);
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_SEND);
    EXPECT_EQ(link->written.size(), 1u);
}

TEST_F(TModBusTest, PortErrorLeavesTheOperationWithItsFirstOutcome) {
    link->failRead = true;
    EXPECT_THROW(master.ReadCoilInputStatus(1, 0, 4, CoilStatus), SerialLinkError);
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_READ);
    EXPECT_THROW(master.Write1Register(1, 0, 4), SerialLinkError);
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_SEND);
}

struct CountCase {
    const char* name;
    std::function<void(TModBus&)> call;
    bool accepted;
    std::size_t answerSize;
};

void PrintTo(const CountCase& row, std::ostream* out) {
    *out << row.name;
}

class CountLimitTest : public TModBusTest, public testing::WithParamInterface<CountCase> {};

// Counts that would not fit the frame buffers or the arrays are refused before anything is
// built or sent; the limits themselves still work.
TEST_P(CountLimitTest, RefusesCountsBeyondTheBuffers) {
    master.ReadNRegister(1, 0, 1, HoldingRegister);
    const TTarnelBuf before = master.RequestBuf();
    GetParam().call(master);
    if (GetParam().accepted) {
        EXPECT_EQ(link->readCounts.back(), GetParam().answerSize);
        EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_NOANSWER);
    } else {
        EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_NUMBER);
        EXPECT_EQ(link->written.size(), 1u);
        EXPECT_EQ(master.RequestBuf(), before);
    }
}

const std::vector<std::uint16_t> kManyRegisters(126, 1);
const std::vector<std::uint8_t> kManyCoils(2009, 1);

INSTANTIATE_TEST_SUITE_P(
    Limits, CountLimitTest,
    testing::Values(
        CountCase{"read_registers_0", [](TModBus& m) { m.ReadNRegister(1, 0, 0, HoldingRegister); },
                  false, 0},
        CountCase{"read_registers_127",
                  [](TModBus& m) { m.ReadNRegister(1, 0, 127, HoldingRegister); }, true, 259},
        CountCase{"read_registers_128",
                  [](TModBus& m) { m.ReadNRegister(1, 0, 128, HoldingRegister); }, false, 0},
        CountCase{"read_bits_0", [](TModBus& m) { m.ReadCoilInputStatus(1, 0, 0, CoilStatus); },
                  false, 0},
        CountCase{"read_bits_2040",
                  [](TModBus& m) { m.ReadCoilInputStatus(1, 0, 2040, CoilStatus); }, true, 260},
        CountCase{"read_bits_2041",
                  [](TModBus& m) { m.ReadCoilInputStatus(1, 0, 2041, CoilStatus); }, false, 0},
        CountCase{"read_bits_65535",
                  [](TModBus& m) { m.ReadCoilInputStatus(1, 0, 65535, InputStatus); }, false, 0},
        CountCase{"write_registers_0",
                  [](TModBus& m) { m.WriteNRegister(1, 0, 0, kManyRegisters); }, false, 0},
        CountCase{"write_registers_125",
                  [](TModBus& m) { m.WriteNRegister(1, 0, 125, kManyRegisters); }, true, 8},
        CountCase{"write_registers_126",
                  [](TModBus& m) { m.WriteNRegister(1, 0, 126, kManyRegisters); }, false, 0},
        CountCase{"write_registers_too_few_values",
                  [](TModBus& m) { m.WriteNRegister(1, 0, 3, kTwoRegisters); }, false, 0},
        CountCase{"write_coils_0", [](TModBus& m) { m.WriteNCoil(1, 0, 0, kManyCoils); }, false, 0},
        CountCase{"write_coils_2008", [](TModBus& m) { m.WriteNCoil(1, 0, 2008, kManyCoils); },
                  true, 8},
        CountCase{"write_coils_2009", [](TModBus& m) { m.WriteNCoil(1, 0, 2009, kManyCoils); },
                  false, 0},
        CountCase{"write_coils_too_few_values",
                  [](TModBus& m) { m.WriteNCoil(1, 0, 11, kTenCoils); }, false, 0}),
    fixtures::CaseName<CountCase>);

TEST_F(TModBusTest, NewSettingsReachTheOpenPort) {
    SerialSettings settings = master.Settings();
    settings.BaudRate = br115200;
    master.SetSettings(settings);
    EXPECT_EQ(link->openedWith, settings);
    settings.Port = "ttyUSB1";
    master.SetSettings(settings);
    EXPECT_TRUE(master.Connected());
    EXPECT_EQ(link->openedWith->Port, "ttyUSB1");
}

TEST_F(TModBusTest, CustomFlowControlKeepsTheFlowInForce) {
    SerialSettings settings = master.Settings();
    settings.FlowControl = fcHardware;
    master.SetSettings(settings);
    settings.FlowControl = fcCustom;
    settings.Parity = prEven;
    master.SetSettings(settings);
    EXPECT_EQ(master.Settings().FlowControl, fcHardware);
    EXPECT_EQ(master.Settings().Parity, prEven);
    EXPECT_EQ(link->openedWith->FlowControl, fcHardware);
}

} // namespace
