#include "modbus_rtu/tarnel_cport.h"
#include "platform/event_pump.h"
#include "platform/qt_serial_link.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/scripted_rtu_peer.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using fixtures::Bytes;
using fixtures::PeerChunk;
using fixtures::WithCrc;

// The time-outs every exchange of the program runs with.
constexpr TTimeouts kTimeouts{500, 100, 1000};

std::unique_ptr<TModBus> OpenMaster(const std::string& port) {
    fixtures::EnsureQtApplication();
    auto master = std::make_unique<TModBus>(std::make_unique<QtSerialLink>());
    SerialSettings settings;
    settings.Port = port;
    master->SetSettings(settings);
    master->SetTimeouts(kTimeouts);
    master->Open();
    return master;
}

struct FaultCase {
    const char* name;
    std::vector<PeerChunk> answer;
    TTarnelErrCode expected;
    std::vector<std::int16_t> words; // decoded registers, when accepted
};

void PrintTo(const FaultCase& row, std::ostream* out) {
    *out << row.name;
}

class ScriptedPeerTest : public testing::TestWithParam<FaultCase> {
protected:
    fixtures::PtyPair pty;
};

// A read of three holding registers answered in ways a real slave does not answer.
TEST_P(ScriptedPeerTest, JudgesTheAnswer) {
    fixtures::ScriptedRtuPeer peer(pty.Second(), fixtures::faults::Answer(GetParam().answer));
    const std::unique_ptr<TModBus> opened = OpenMaster(pty.First());
    TModBus& master = *opened;
    master.ReadNRegister(1, 0, 3, HoldingRegister);
    EXPECT_EQ(master.ErrorCode(), GetParam().expected);
    for (std::size_t i = 0; i < GetParam().words.size(); ++i)
        EXPECT_EQ(master.WordsArray()[i], GetParam().words[i]) << i;
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(fixtures::Hex(peer.Requests()[0]), "01 03 00 00 00 03 05 cb");
}

const std::vector<std::uint8_t> kThreeRegisters = WithCrc(Bytes("01 03 06 00 2a ff fe 00 07"));

INSTANTIATE_TEST_SUITE_P(
    Faults, ScriptedPeerTest,
    testing::Values(
        FaultCase{"whole", {{kThreeRegisters}}, Tarnel_OK, {42, -2, 7}},
        // A pause shorter than the interval time-out is part of one answer.
        FaultCase{"split",
                  {{{kThreeRegisters.begin(), kThreeRegisters.begin() + 4}},
                   {{kThreeRegisters.begin() + 4, kThreeRegisters.end()}, 100}},
                  Tarnel_OK,
                  {42, -2, 7}},
        FaultCase{
            "wrong_crc", {{Bytes("01 03 06 00 2a ff fe 00 07 00 00")}}, Tarnel_ERR_ANSWER, {}},
        FaultCase{"exception", {{WithCrc(Bytes("01 83 02"))}}, Tarnel_ERR_EXCEPTION, {}},
        FaultCase{"four_bytes", {{Bytes("01 03 06 00")}}, Tarnel_ERR_NOANSWER, {}},
        // Another slave's answer (a late one, say) carries none of this request's values.
        FaultCase{
            "other_slave", {{WithCrc(Bytes("07 03 06 12 34 ff fe 00 07"))}}, Tarnel_ERR_ANSWER, {}},
        // Fewer registers than asked for, with a right CRC.
        FaultCase{"short_count", {{WithCrc(Bytes("01 03 02 12 34"))}}, Tarnel_ERR_ANSWER, {}},
        FaultCase{"stops_early",
                  {{{kThreeRegisters.begin(), kThreeRegisters.begin() + 7}}},
                  Tarnel_ERR_ANSWER,
                  {}},
        // The rest of the answer comes after the interval time-out: the read has ended.
        FaultCase{"pause_too_long",
                  {{{kThreeRegisters.begin(), kThreeRegisters.begin() + 7}},
                   {{kThreeRegisters.begin() + 7, kThreeRegisters.end()}, 1500}},
                  Tarnel_ERR_ANSWER,
                  {}}),
    fixtures::CaseName<FaultCase>);

TEST(SilentSlave, IsGivenUpAfterTheReadTimeouts) {
    fixtures::PtyPair pty;
    fixtures::ScriptedRtuPeer peer(pty.Second(), fixtures::faults::Silent());
    const std::unique_ptr<TModBus> opened = OpenMaster(pty.First());
    TModBus& master = *opened;
    int pumped = 0;
    SetEventPump([&pumped] { ++pumped; });
    const auto start = std::chrono::steady_clock::now();
    master.ReadNRegister(1, 0, 10, HoldingRegister);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    SetEventPump({});
    // The wait sleeps in slices and lets the window work between them.
    EXPECT_GE(pumped, 5);
    EXPECT_EQ(master.ErrorCode(), Tarnel_ERR_NOANSWER);
    EXPECT_EQ(master.AnswerSz(), 0);
    // 1000 ms + 25 bytes x 100 ms; the upper bound only catches a read that never ends.
    EXPECT_GE(elapsed, std::chrono::milliseconds(3400));
    EXPECT_LT(elapsed, std::chrono::seconds(30));
}

TEST(SerialPortName, WorksAsListedAndAsPath) {
    fixtures::PtyPair pty;
    fixtures::ScriptedRtuPeer peer(
        pty.Second(), fixtures::faults::Answer({{WithCrc(Bytes("01 06 00 01 00 03"))}}));
    const std::string path = pty.First();
    for (const std::string& name : {path, path.substr(std::string("/dev/").size())}) {
        const std::unique_ptr<TModBus> master = OpenMaster(name);
        master->Write1Register(1, 1, 3);
        EXPECT_EQ(master->ErrorCode(), Tarnel_OK) << name;
    }
}

// Every line setting the dialog offers is taken by the port, on opening and while open. (A pty
// refuses 6 and 7 data bits, so those rows are left to real ports.)
TEST(SerialLineSettings, ApplyOnOpeningAndWhileOpen) {
    fixtures::PtyPair pty;
    fixtures::ScriptedRtuPeer peer(
        pty.Second(), fixtures::faults::Answer({{WithCrc(Bytes("01 06 00 01 00 03"))}}));
    const std::vector<SerialSettings> lines = {
        {pty.First(), br9600, 9600, dbEight, sbOneStopBit, prNone, fcNone},
        {pty.First(), br115200, 9600, dbEight, sbOne5StopBits, prMark, fcSoftware},
        {pty.First(), brCustom, 31250, dbFive, sbTwoStopBits, prSpace, fcHardware},
        {pty.First(), br256000, 9600, dbEight, sbOneStopBit, prOdd, fcCustom},
    };
    for (const SerialSettings& line : lines) {
        const std::unique_ptr<TModBus> master = OpenMaster(pty.First());
        master->SetSettings(line);
        EXPECT_TRUE(master->Connected()) << line.CustomBaudRate;
        master->Close();
        EXPECT_NO_THROW(master->Open()) << BaudRateValue(line);
    }
}

TEST(SerialPortName, MissingPortThrows) {
    EXPECT_THROW(OpenMaster("/dev/ttyCorvanelMissing"), SerialLinkError);
    EXPECT_THROW(OpenMaster("ttyCorvanelMissing"), SerialLinkError);
}

} // namespace
