#include "execution/frame_text.h"
#include "execution/serial_request_executor.h"
#include "platform/qt_serial_link.h"
#include "platform/tcp_serial_link.h"
#include "requests/function_codes.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/paths.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/temp_dir.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The line to the demo device: a pty pair at a baud rate, or RTU frames over TCP as a serial
// device server carries them.
struct Line {
    const char* name;
    int baud; // 0 over TCP
};

// The demo device on one end of the line, the RTU master on the other.
class DemoDeviceRtuTest : public testing::TestWithParam<Line> {
protected:
    DemoDeviceRtuTest() {
        fixtures::EnsureQtApplication();
        if (GetParam().baud == 0) {
            device.emplace(fixtures::DemoDevice::RtuOverTcp{});
            settings.Port = device->TcpPortName();
        } else {
            pty.emplace();
            device.emplace(pty->Second(), GetParam().baud);
            settings.Port = pty->First();
            settings.BaudRate = GetParam().baud == 9600 ? br9600 : br115200;
        }
        master = std::make_unique<TModBus>(std::make_unique<SerialOrTcpLink>());
        master->SetSettings(settings);
        master->SetTimeouts({500, 100, 1000});
        master->Open();
    }

    std::vector<std::int16_t> Registers(std::uint16_t address, std::uint16_t count) {
        master->ReadNRegister(1, address, count, HoldingRegister);
        EXPECT_EQ(master->ErrorCode(), Tarnel_OK);
        return {master->WordsArray().begin(), master->WordsArray().begin() + count};
    }

    std::vector<std::uint8_t> Coils(std::uint16_t address, std::uint16_t count) {
        master->ReadCoilInputStatus(1, address, count, CoilStatus);
        EXPECT_EQ(master->ErrorCode(), Tarnel_OK);
        return {master->BitsArray().begin(), master->BitsArray().begin() + count};
    }

    std::optional<fixtures::PtyPair> pty;
    std::optional<fixtures::DemoDevice> device;
    SerialSettings settings;
    std::unique_ptr<TModBus> master;
};

TEST_P(DemoDeviceRtuTest, ReadsInputsOfBothKinds) {
    master->ReadNRegister(1, 10, 3, InputRegister);
    ASSERT_EQ(master->ErrorCode(), Tarnel_OK);
    EXPECT_EQ(master->WordsArray()[0], 10010);
    EXPECT_EQ(master->WordsArray()[2], 10012);
    master->ReadCoilInputStatus(1, 10, 5, InputStatus);
    ASSERT_EQ(master->ErrorCode(), Tarnel_OK);
    const std::vector<std::uint8_t> inputs(master->BitsArray().begin(),
                                           master->BitsArray().begin() + 5);
    EXPECT_EQ(inputs, (std::vector<std::uint8_t>{1, 0, 1, 0, 1}));
}

TEST_P(DemoDeviceRtuTest, WritesWhatReadsGiveBack) {
    master->Write1Register(1, 100, 0xBEEF);
    EXPECT_EQ(master->ErrorCode(), Tarnel_OK);
    EXPECT_EQ(Registers(100, 1), std::vector<std::int16_t>{static_cast<std::int16_t>(0xBEEF)});

    const std::vector<std::uint16_t> words = {1, 0xFFFE, 7};
    master->WriteNRegister(1, 200, 3, words);
    EXPECT_EQ(master->ErrorCode(), Tarnel_OK);
    EXPECT_EQ(Registers(200, 3), (std::vector<std::int16_t>{1, -2, 7}));

    master->WriteCoil(1, 301, true);
    EXPECT_EQ(master->ErrorCode(), Tarnel_OK);
    EXPECT_EQ(Coils(301, 1), std::vector<std::uint8_t>{1});

    const std::vector<std::uint8_t> pattern = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
    master->WriteNCoil(1, 400, 10, pattern);
    EXPECT_EQ(master->ErrorCode(), Tarnel_OK);
    EXPECT_EQ(Coils(400, 10), pattern);
}

TEST_P(DemoDeviceRtuTest, LargestReadsOfTheDevice) {
    const std::vector<std::int16_t> registers = Registers(0, 125);
    ASSERT_EQ(registers.size(), 125u);
    EXPECT_EQ(registers[3], 3); // 0 to 2 change over time
    EXPECT_EQ(registers[124], 124);
    const std::vector<std::uint8_t> coils = Coils(0, 2000);
    EXPECT_EQ(coils[1998], 1); // every third coil is on
    EXPECT_EQ(coils[1999], 0);
}

TEST_P(DemoDeviceRtuTest, AddressBeyondTheDeviceGivesAnException) {
    master->ReadNRegister(1, 9999, 5, HoldingRegister);
    EXPECT_EQ(master->ErrorCode(), Tarnel_ERR_EXCEPTION);
    EXPECT_EQ(master->AnswerSz(), 5);
    EXPECT_EQ(master->AnswerBuf()[1], 0x83);
}

TEST_P(DemoDeviceRtuTest, ExecutorWritesAndReadsBack) {
    master.reset(); // the executor opens the port itself
    SerialRequestExecutor executor;
    executor.Master().SetSettings(settings);
    QString answer;
    const auto run = [&](int function, int address, int length, float value) {
        const ExecutorResult result =
            executor.Execute({function, {}, 0, 1, address, length, value, {}, {}, {}});
        answer = result.answer;
        return result.outcome;
    };
    EXPECT_EQ(run(mbfcWriteNRegister, 500, 3, 7), Outcome::Success);
    EXPECT_EQ(run(mbfcReadNHoldingRegister, 500, 3, 0), Outcome::Success);
    EXPECT_EQ(answer, "7|7|7");
    EXPECT_EQ(run(mbfcWrite1Register, 501, 1, -1), Outcome::Success);
    EXPECT_EQ(run(mbfcReadNHoldingRegister, 500, 2, 0), Outcome::Success);
    EXPECT_EQ(answer, "7|-1");
    EXPECT_EQ(run(mbfcWriteNCoil, 600, 4, 1), Outcome::Success);
    EXPECT_EQ(run(mbfcWriteCoil, 601, 1, 0), Outcome::Success);
    EXPECT_EQ(run(mbfcReadCoilStatus, 600, 4, 0), Outcome::Success);
    EXPECT_EQ(answer, "1|0|1|1");
    EXPECT_EQ(run(mbfcReadInputStatus, 600, 3, 0), Outcome::Success);
    EXPECT_EQ(answer, "1|0|1");
    const ExecutorResult last =
        executor.Execute({mbfcReadNInputRegister, {}, 0, 1, 600, 2, 0, {}, {}, {}});
    EXPECT_EQ(last.outcome, Outcome::Success);
    EXPECT_EQ(last.answer, "10600|10601");
    EXPECT_EQ(last.outcomeText, "Ok");
    EXPECT_EQ(FrameText(last.reply.sent, true), "01-04-02-58-00-02-F1-A0");
}

// The command line runs the same executor and prints what the request cycle would store.
TEST_P(DemoDeviceRtuTest, CommandLineRunsASerialRequest) {
    master.reset();
    const std::string command = fixtures::CliPath() + " exec --serial " + settings.Port +
                                " --baud " + std::to_string(BaudRateValue(settings)) +
                                " --slave 1 --function ReadNInputRegister --address 20"
                                " --length 2 --decimal";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe))
        output += chunk.data();
    const int status = ::pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("result=1\nmessage=Ok\ndata=10020|10021\n"), std::string::npos) << output;
    EXPECT_NE(output.find("sent=1-4-0-20-0-2-"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Lines, DemoDeviceRtuTest,
                         testing::Values(Line{"baud_9600", 9600}, Line{"baud_115200", 115200},
                                         Line{"rtu_over_tcp", 0}),
                         [](const testing::TestParamInfo<Line>& row) { return row.param.name; });

// A device server that goes away: the request that finds the connection closed, and every
// connection attempt while nothing listens, fail as port errors with the system's message;
// once it is back, the next open connects again.
TEST(RtuOverTcp, ADroppedOrRefusedConnectionIsAPortErrorUntilTheDeviceIsBack) {
    std::optional<fixtures::DemoDevice> device(std::in_place, fixtures::DemoDevice::RtuOverTcp{});
    const std::uint16_t port = device->Port();
    SerialSettings settings;
    settings.Port = device->TcpPortName();
    TModBus master(std::make_unique<SerialOrTcpLink>());
    master.SetSettings(settings);
    master.SetTimeouts({500, 100, 1000});
    const auto read = [&master] {
        if (!master.Connected())
            master.Open();
        master.ReadNRegister(1, 10, 1, HoldingRegister);
        return master.ErrorCode();
    };
    const auto portError = [&read]() -> std::string {
        try {
            read();
        } catch (const SerialLinkError& error) {
            return error.what();
        }
        return "no port error";
    };
    EXPECT_EQ(read(), Tarnel_OK);
    device.reset(); // its connections close with it
    EXPECT_EQ(portError(), settings.Port + ": Connection closed by the peer");
    EXPECT_FALSE(master.Connected());
    EXPECT_NE(portError().find("Connection refused"), std::string::npos);
    device.emplace(fixtures::DemoDevice::RtuOverTcp{port});
    EXPECT_EQ(read(), Tarnel_OK);
    EXPECT_EQ(master.WordsArray()[0], 10);
}

// A port that does not exist fails every request the same way, with nothing to show but the
// port's own reason, which reaches the user.
TEST(MissingSerialPort, EveryRequestGivesMinusOneAndThePortError) {
    fixtures::EnsureQtApplication();
    SerialRequestExecutor executor(std::make_unique<QtSerialLink>());
    SerialSettings settings;
    settings.Port = "/dev/ttyCorvanelMissing";
    executor.Master().SetSettings(settings);
    for (int function = 0; function < kFunctionCount; ++function) {
        const ExecutorResult result = executor.Execute({function, {}, 0, 1, 0, 2, 1, {}, {}, {}});
        EXPECT_EQ(result.outcome, Outcome::Failed) << function;
        EXPECT_EQ(result.answer, "") << function;
        EXPECT_EQ(result.end, RunEnd::ConnectionFailure) << function;
        EXPECT_TRUE(result.outcomeText.startsWith("Cannot open /dev/ttyCorvanelMissing: "))
            << result.outcomeText.toStdString();
        EXPECT_GT(result.outcomeText.size(), 38) << "no reason given";
    }
}

// A port that vanishes between requests (the adapter pulled out: the pty's relay ends) fails
// with its own reason, and the values of the last good read are not shown again. Once a port
// of that name is back, the next request opens it again: no restart is needed.
TEST(VanishedSerialPort, GivesMinusOneWithItsReasonAndWorksAgainOnceItIsBack) {
    fixtures::EnsureQtApplication();
    fixtures::TempDir folder;
    const std::string name = folder.File("ttyAdapter");
    auto pty = std::make_unique<fixtures::PtyPair>(name);
    auto device = std::make_unique<fixtures::DemoDevice>(pty->Second(), 9600);
    SerialRequestExecutor executor(std::make_unique<QtSerialLink>());
    SerialSettings settings;
    settings.Port = name;
    settings.BaudRate = br9600;
    executor.Master().SetSettings(settings);
    const ExecutorRequest read{mbfcReadNInputRegister, {}, 0, 1, 20, 2, 0, {}, {}, {}};
    ASSERT_EQ(executor.Execute(read).outcome, Outcome::Success);
    device.reset();
    pty.reset();
    const ExecutorResult gone = executor.Execute(read);
    EXPECT_EQ(gone.outcome, Outcome::Failed);
    EXPECT_EQ(gone.end, RunEnd::ConnectionFailure);
    EXPECT_EQ(gone.answer, "");
    EXPECT_FALSE(gone.outcomeText.isEmpty());
    EXPECT_NE(gone.outcomeText, "Ok");
    EXPECT_FALSE(executor.Master().Connected());

    pty = std::make_unique<fixtures::PtyPair>(name);
    device = std::make_unique<fixtures::DemoDevice>(pty->Second(), 9600);
    const ExecutorResult back = executor.Execute(read);
    EXPECT_EQ(back.outcome, Outcome::Success) << back.outcomeText.toStdString();
    EXPECT_EQ(back.answer, "10020|10021");
}

} // namespace
