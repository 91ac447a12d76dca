#include "execution/frame_text.h"
#include "execution/serial_request_executor.h"
#include "requests/function_codes.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/fake_serial_link.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/temp_dir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using fixtures::Bytes;
using fixtures::Hex;

class SerialExecutorTest : public testing::Test {
protected:
    SerialExecutorTest() {
        fixtures::WriteFile(settingsPath, "[Tarnel]\nPort=ttyUSB7\nBaudRate=19200\n");
        link = new fixtures::FakeSerialLink;
        executor = std::make_unique<SerialRequestExecutor>(std::unique_ptr<SerialLink>(link),
                                                           settingsPath);
    }

    Outcome Run(int function, std::int32_t length, float value = 0, std::uint16_t address = 0) {
        last = executor->Execute({function, {}, 0, 1, address, length, value, {}, {}, {}});
        answer = last.answer;
        return last.outcome;
    }
    QString OutcomeText() const { return last.outcomeText; }
    TModBus& Master() { return executor->Master(); }

    fixtures::TempDir dir;
    std::string settingsPath = dir.File("Corvanel.ini");
    fixtures::FakeSerialLink* link = nullptr;
    QString answer = QStringLiteral("stale");
    std::unique_ptr<SerialRequestExecutor> executor;
    ExecutorResult last;
};

TEST_F(SerialExecutorTest, LoadsTheSettingsAndOpensThePortOnFirstUse) {
    EXPECT_EQ(Master().Name(), "Tarnel");
    EXPECT_EQ(Master().Settings().Port, "ttyUSB7");
    EXPECT_EQ(Master().Settings().BaudRate, br19200);
    EXPECT_EQ(link->timeouts.ReadInterval, 500);
    EXPECT_EQ(link->timeouts.ReadTotalMultiplier, 100);
    EXPECT_EQ(link->timeouts.ReadTotalConstant, 1000);
    EXPECT_FALSE(link->open);
    link->answers.push_back(fixtures::WithCrc(Bytes("01 03 06 00 2a ff fe 00 07")));
    EXPECT_EQ(Run(mbfcReadNHoldingRegister, 3), Outcome::Success);
    EXPECT_EQ(answer, "42|-2|7");
    EXPECT_EQ(OutcomeText(), "Ok");
    EXPECT_TRUE(link->open);
    EXPECT_EQ(link->openedWith->Port, "ttyUSB7");
}

TEST_F(SerialExecutorTest, CoilReadGivesOneBitPerRequestedItem) {
    link->answers.push_back(Bytes("01 01 02 cd 01 2c ac"));
    EXPECT_EQ(Run(mbfcReadCoilStatus, 10), Outcome::Success);
    EXPECT_EQ(answer, "1|0|1|1|0|0|1|1|1|0");
    EXPECT_EQ(Hex(link->written.back()), "01 01 00 00 00 0a bc 0d");
}

TEST_F(SerialExecutorTest, InputFunctionsAskForInputs) {
    Run(mbfcReadInputStatus, 4);
    EXPECT_EQ(link->written.back()[1], 2);
    Run(mbfcReadNInputRegister, 4);
    EXPECT_EQ(link->written.back()[1], 4);
}

struct OutcomeCase {
    const char* name;
    const char* answer;
    Outcome outcome;
    const char* text;
};

void PrintTo(const OutcomeCase& row, std::ostream* out) {
    *out << row.name;
}

class SerialOutcomeTest : public SerialExecutorTest,
                          public testing::WithParamInterface<OutcomeCase> {};

TEST_P(SerialOutcomeTest, MapsTheMastersOutcome) {
    // A success first: a failure after it must not show the earlier values.
    link->answers.push_back(Bytes("01 03 04 00 2a ff fe 1b 8b"));
    ASSERT_EQ(Run(mbfcReadNHoldingRegister, 2), Outcome::Success);
    link->answers.push_back(Bytes(GetParam().answer));
    EXPECT_EQ(Run(mbfcReadNHoldingRegister, 2), GetParam().outcome);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(OutcomeText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SerialOutcomeTest,
    testing::Values(OutcomeCase{"exception", "01 83 02 c0 f1", Outcome::Exception,
                                "Exception 2: illegal data address"},
                    OutcomeCase{"wrong_crc", "01 03 04 00 2a ff fe 1b 8c", Outcome::Failed,
                                "Wrong CRC"},
                    OutcomeCase{"silence", "", Outcome::NotReached, "No answer"},
                    OutcomeCase{"four_bytes", "01 03 04 00", Outcome::NotReached, "No answer"}),
    fixtures::CaseName<OutcomeCase>);

TEST_F(SerialExecutorTest, FrameTextsShowBothFrames) {
    link->answers.push_back(fixtures::WithCrc(Bytes("01 85 02")));
    EXPECT_EQ(Run(mbfcWriteCoil, 1, 1, 0xAC), Outcome::Exception);
    EXPECT_EQ(FrameText(last.reply.sent, true), "01-05-00-AC-FF-00-4C-1B");
    EXPECT_EQ(FrameText(last.reply.sent, false), "1-5-0-172-255-0-76-27");
    EXPECT_EQ(FrameText(last.reply.received, true), "01-85-02-C3-51");
}

TEST_F(SerialExecutorTest, NothingSentHasNoFrames) {
    EXPECT_EQ(Run(-1, 1), Outcome::Failed);
    EXPECT_EQ(FrameText(last.reply.sent, true), "");
    EXPECT_EQ(FrameText(last.reply.received, false), "");
}

struct WriteCase {
    const char* name;
    int function;
    std::int32_t length;
    float value;
    const char* request;
};

void PrintTo(const WriteCase& row, std::ostream* out) {
    *out << row.name;
}

class SerialWriteTest : public SerialExecutorTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(SerialWriteTest, WritesTheValueAsTheWireTakesIt) {
    // The device repeats the request, as the answer to a write does.
    const std::vector<std::uint8_t> request = Bytes(GetParam().request);
    link->answers.push_back(fixtures::WithCrc({request.begin(), request.begin() + 6}));
    EXPECT_EQ(Run(GetParam().function, GetParam().length, GetParam().value), Outcome::Success);
    EXPECT_EQ(answer, "");
    ASSERT_EQ(link->written.size(), 1u);
    const std::vector<std::uint8_t> sent = link->written[0];
    // The request without its CRC, which the frame tests check.
    EXPECT_EQ(Hex(std::span(sent).first(sent.size() - 2)), GetParam().request);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SerialWriteTest,
    testing::Values(
        WriteCase{"register_65535", mbfcWrite1Register, 1, 65535.0f, "01 06 00 00 ff ff"},
        WriteCase{"register_minus_1", mbfcWrite1Register, 1, -1.0f, "01 06 00 00 ff ff"},
        WriteCase{"register_minus_32768", mbfcWrite1Register, 1, -32768.0f, "01 06 00 00 80 00"},
        WriteCase{"coil_1_is_on", mbfcWriteCoil, 1, 1.0f, "01 05 00 00 ff 00"},
        WriteCase{"coil_0_9_is_off", mbfcWriteCoil, 1, 0.9f, "01 05 00 00 00 00"},
        WriteCase{"registers_7", mbfcWriteNRegister, 3, 7.0f,
                  "01 10 00 00 00 03 06 00 07 00 07 00 07"},
        WriteCase{"coils_1_are_on", mbfcWriteNCoil, 10, 1.0f, "01 0f 00 00 00 0a 02 ff 03"},
        WriteCase{"coils_0_are_off", mbfcWriteNCoil, 10, 0.0f, "01 0f 00 00 00 0a 02 00 00"}),
    fixtures::CaseName<WriteCase>);

// Requests refused before the master say why, and nothing of them reaches the line: the port
// is not even opened.
TEST_F(SerialExecutorTest, RequestsThatNeverReachTheMasterSayWhy) {
    const struct {
        int function;
        std::int32_t length;
        float value;
        const char* text;
    } rows[] = {
        {-1, 2, 0, "Unknown function"},
        {kFunctionCount, 2, 0, "Unknown function"},
        {mbfcWrite1Register, 1, std::numeric_limits<float>::quiet_NaN(),
         "Value out of range (-32768 to 65535)"},
        {mbfcWriteNCoil, 2, std::numeric_limits<float>::infinity(), "Value out of range"},
        {mbfcWrite1Register, 1, 70000, "Value 70000 out of range (-32768 to 65535)"},
        {mbfcWrite1Register, 1, 2.5f, "Value 2.5 is not a whole number (-32768 to 65535)"},
        {mbfcWrite1Register, 1, 1e10f, "Value 10000000000 out of range (-32768 to 65535)"},
        {mbfcWriteCoil, 1, 2, "Value 2 out of range (0 to 1)"},
        {mbfcWriteNCoil, 10, 256, "Value 256 out of range (0 to 1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Run(row.function, row.length, row.value), Outcome::Failed);
        EXPECT_EQ(OutcomeText(), row.text);
    }
    EXPECT_FALSE(link->open);
    EXPECT_TRUE(link->written.empty());
}

// The port's own reason is the outcome's text, so the user learns why.
TEST_F(SerialExecutorTest, PortThatCannotOpenFailsEveryRequest) {
    link->failOpen = true;
    for (int function = 0; function < kFunctionCount; ++function) {
        EXPECT_EQ(Run(function, 2, 1), Outcome::Failed) << function;
        EXPECT_EQ(answer, "");
        EXPECT_EQ(OutcomeText(), "no such port");
    }
}

TEST_F(SerialExecutorTest, PortErrorDuringTheExchangeIsCaught) {
    link->open = true;
    link->failRead = true;
    EXPECT_EQ(Run(mbfcReadCoilStatus, 2), Outcome::Failed);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(OutcomeText(), "port vanished");
    // The next request that reaches the device has its own text again.
    link->failRead = false;
    EXPECT_EQ(Run(mbfcReadCoilStatus, 2), Outcome::NotReached);
    EXPECT_EQ(OutcomeText(), "No answer");
}

// A length beyond its range is refused whole, with the reason; nothing reaches the line.
TEST_F(SerialExecutorTest, LengthsBeyondTheirRangeAreRefused) {
    const struct {
        int function;
        int length;
        const char* text;
    } rows[] = {
        {mbfcReadNHoldingRegister, 128, "Length 128 out of range (1 to 125)"},
        {mbfcWriteNRegister, 124, "Length 124 out of range (1 to 123)"},
        {mbfcReadCoilStatus, -1, "Length -1 out of range (1 to 250)"},
        {mbfcReadNHoldingRegister, 65537, "Length 65537 out of range (1 to 125)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Run(row.function, row.length, 1), Outcome::Failed);
        EXPECT_EQ(OutcomeText(), row.text);
    }
    EXPECT_TRUE(link->written.empty());
}

TEST_F(SerialExecutorTest, FreeStoresTheSettings) {
    SerialSettings settings = Master().Settings();
    settings.Parity = prOdd;
    Master().SetSettings(settings);
    executor.reset();
    EXPECT_EQ(fixtures::ReadFile(settingsPath),
              "[Tarnel]\nPort=ttyUSB7\nBaudRate=19200\nStopBits=1\nDataBits=8\nParity=Odd\n"
              "FlowControl=None\n");
}

} // namespace
