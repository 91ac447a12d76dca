#include "modbus_rtu/rtu_frame.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/hex_bytes.h"

#include <algorithm>
#include <gtest/gtest.h>

using fixtures::Bytes;

namespace {

TTarnelBuf Buffer(const std::vector<std::uint8_t>& bytes) {
    TTarnelBuf buf{};
    std::copy(bytes.begin(), bytes.end(), buf.begin());
    return buf;
}

// Vectors checked with an independent CRC-16/MODBUS implementation (Python, crcmod's
// "modbus" definition): the check value of the catalogue and two request frames.
TEST(Crc16, MatchesKnownVectors) {
    const std::string digits = "123456789";
    EXPECT_EQ(CRC16(Buffer({digits.begin(), digits.end()}), 9), 0x4B37);
    EXPECT_EQ(CRC16(Buffer(Bytes("01 03 00 00 00 0a")), 6), 0xCDC5);
    EXPECT_EQ(CRC16(Buffer(Bytes("01 83 02")), 3), 0xF1C0);
    EXPECT_EQ(CRC16(Buffer({}), 0), 0xFFFF);
}

TEST(Crc16, NeverReadsPastTheBuffer) {
    TTarnelBuf buf{};
    buf.fill(0x55);
    EXPECT_EQ(CRC16(buf, 0xFFFF), CRC16(buf, kTarnelBufSize));
}

TEST(BuildHeader, WritesTheCountOnlyWhenAboveZero) {
    TTarnelBuf buf{};
    buf.fill(0xEE);
    BuildHeader(buf, 7, 3, 0x1234, 0);
    EXPECT_EQ(fixtures::Hex(std::span(buf).first(6)), "07 03 12 34 ee ee");
    BuildHeader(buf, 7, 3, 0x1234, 0x0102);
    EXPECT_EQ(fixtures::Hex(std::span(buf).first(6)), "07 03 12 34 01 02");
}

struct AnswerCase {
    const char* name;
    const char* answer;
    TTarnelErrCode expected;
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class AnalyseAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnalyseAnswerTest, JudgesTheAnswer) {
    const std::vector<std::uint8_t> bytes = Bytes(GetParam().answer);
    EXPECT_EQ(AnalyseAnswer(Buffer(bytes), static_cast<std::uint16_t>(bytes.size())),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnalyseAnswerTest,
    testing::Values(AnswerCase{"registers", "01 03 04 00 2a ff fe 1b 8b", Tarnel_OK},
                    AnswerCase{"last_byte_changed", "01 03 04 00 2a ff fe 1b 8c",
                               Tarnel_ERR_ANSWER},
                    AnswerCase{"four_bytes", "01 03 04 00", Tarnel_ERR_NOANSWER},
                    AnswerCase{"silence", "", Tarnel_ERR_NOANSWER},
                    AnswerCase{"exception", "01 83 02 c0 f1", Tarnel_ERR_EXCEPTION},
                    // Neither the address nor the function is compared with the request.
                    AnswerCase{"other_slave", "02 03 02 00 07 bd 86", Tarnel_OK},
                    AnswerCase{"function_0x80", "01 80 02 c0 01", Tarnel_OK},
                    AnswerCase{"five_bytes_wrong_crc", "01 83 02 c0 f2", Tarnel_ERR_ANSWER}),
    fixtures::CaseName<AnswerCase>);

TEST(AnalyseAnswer, RefusesALengthBeyondTheBuffer) {
    EXPECT_EQ(AnalyseAnswer(TTarnelBuf{}, kTarnelBufSize + 1), Tarnel_ERR_ANSWER);
}

TEST(BuildRequest, WriteFramesMatchTheirExamples) {
    TTarnelBuf buf{};
    const std::vector<std::uint16_t> registers = {0x1234, 0xFFFF};
    std::uint16_t size = BuildWriteNRegisterRequest(buf, 1, 0x0010, registers);
    EXPECT_EQ(fixtures::Hex(std::span(buf).first(size)), "01 10 00 10 00 02 04 12 34 ff ff b7 a5");
    const std::vector<std::uint8_t> coils = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
    size = BuildWriteNCoilRequest(buf, 1, 0x0013, coils);
    EXPECT_EQ(fixtures::Hex(std::span(buf).first(size)), "01 0f 00 13 00 0a 02 cd 01 72 cb");
}

TEST(BuildRequest, OnlyAnElementOfExactlyOneSetsACoil) {
    TTarnelBuf buf{};
    buf.fill(0xFF); // stale bits must not leak into the packed bytes
    const std::vector<std::uint8_t> coils = {1, 0, 2, 1, 255};
    const std::uint16_t size = BuildWriteNCoilRequest(buf, 1, 0, coils);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(buf[6], 1);
    EXPECT_EQ(buf[7], 0x09);
}

TEST(BuildRequest, LargestFramesFitTheBuffer) {
    TTarnelBuf buf{};
    const std::vector<std::uint16_t> registers(kRtuMaxWriteRegisters, 0xABCD);
    EXPECT_EQ(BuildWriteNRegisterRequest(buf, 1, 0, registers), 259);
    EXPECT_EQ(buf[6], 250);
    const std::vector<std::uint8_t> coils(kRtuMaxWriteCoils, 1);
    EXPECT_EQ(BuildWriteNCoilRequest(buf, 1, 0, coils), kTarnelBufSize);
    EXPECT_EQ(buf[6], 251);
    EXPECT_EQ(AnalyseAnswer(buf, kTarnelBufSize), Tarnel_OK);
}

// The builders keep the buffer safe by themselves, whatever their caller checked.
TEST(BuildRequest, CountsBeyondTheLimitsBuildNothing) {
    TTarnelBuf buf{};
    buf.fill(0x5A);
    const std::vector<std::uint16_t> registers(kRtuMaxWriteRegisters + 1, 0xABCD);
    EXPECT_EQ(BuildWriteNRegisterRequest(buf, 1, 0, registers), 0);
    EXPECT_EQ(BuildWriteNRegisterRequest(buf, 1, 0, {}), 0);
    const std::vector<std::uint8_t> coils(kRtuMaxWriteCoils + 1, 1);
    EXPECT_EQ(BuildWriteNCoilRequest(buf, 1, 0, coils), 0);
    EXPECT_EQ(BuildWriteNCoilRequest(buf, 1, 0, {}), 0);
    EXPECT_EQ(std::count(buf.begin(), buf.end(), 0x5A), static_cast<long>(kTarnelBufSize));
}

TEST(AnswerSize, CountsDataBytesAndFrame) {
    EXPECT_EQ(RegisterAnswerSize(10), 25);
    EXPECT_EQ(RegisterAnswerSize(kRtuMaxReadRegisters), 259);
    EXPECT_EQ(BitAnswerSize(10), 7);
    EXPECT_EQ(BitAnswerSize(8), 6);
    EXPECT_EQ(BitAnswerSize(1), 6);
    EXPECT_EQ(BitAnswerSize(kRtuMaxReadBits), kTarnelBufSize);
}

TEST(DecodeRegisters, ReadsBigEndianSignedWords) {
    TTarnelWordsArray words{};
    words.fill(99);
    const std::vector<std::uint8_t> answer = Bytes("01 03 04 00 2a ff fe 1b 8b");
    EXPECT_EQ(DecodeRegisters(Buffer(answer), 9, words), 2u);
    EXPECT_EQ(words[0], 42);
    EXPECT_EQ(words[1], -2);
    EXPECT_EQ(words[2], 99);
}

TEST(DecodeBits, WritesEightBitsOfEveryDataByte) {
    TTarnelBitsArray bits{};
    bits.fill(7);
    const std::vector<std::uint8_t> answer = Bytes("01 01 02 cd 01 00 00");
    EXPECT_EQ(DecodeBits(Buffer(answer), 7, bits), 16u);
    const std::vector<std::uint8_t> expected = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bits.begin()));
    EXPECT_EQ(bits[16], 7);
}

// A byte count larger than the bytes that arrived must not decode stale bytes of the buffer.
TEST(Decode, StopsAtTheBytesThatArrived) {
    TTarnelBuf answer{};
    answer.fill(0x5A);
    const std::vector<std::uint8_t> frame = Bytes("01 03 c8 00 07");
    std::copy(frame.begin(), frame.end(), answer.begin());
    TTarnelWordsArray words{};
    EXPECT_EQ(DecodeRegisters(answer, 7, words), 1u);
    EXPECT_EQ(words[0], 7);
    EXPECT_EQ(words[1], 0);
    TTarnelBitsArray bits{};
    EXPECT_EQ(DecodeBits(answer, 6, bits), 8u);
    EXPECT_EQ(DecodeBits(answer, 4, bits), 0u);
}

TEST(Decode, ZeroByteCountDecodesNothing) {
    TTarnelWordsArray words{};
    TTarnelBitsArray bits{};
    const TTarnelBuf answer = Buffer(Bytes("01 03 00 20 f0"));
    EXPECT_EQ(DecodeRegisters(answer, 5, words), 0u);
    EXPECT_EQ(DecodeBits(answer, 5, bits), 0u);
}

} // namespace
