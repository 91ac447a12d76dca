#include "modbus_tcp/modbus_frame.h"
#include "tests/fixtures/hex_bytes.h"

#include <gtest/gtest.h>
#include <vector>

using fixtures::Bytes;
using fixtures::Hex;

TEST(ModbusTcpFrame, BuildsRequests) {
    const struct {
        const char* name;
        std::uint16_t transaction;
        std::uint8_t unit;
        std::uint8_t function;
        std::uint16_t regNo;
        std::uint16_t blocks;
        std::vector<std::uint16_t> items;
        const char* frame;
    } rows[] = {
        {"read holding", 1, 1, 3, 1, 2, {}, "01 00 00 00 00 06 01 03 00 00 00 02"},
        {"write coil on", 5, 255, 5, 10, 1, {1}, "05 00 00 00 00 06 ff 05 00 09 ff 00"},
        {"write coil off", 5, 255, 5, 10, 1, {0}, "05 00 00 00 00 06 ff 05 00 09 00 00"},
        {"identifier low byte first",
         0x1234,
         1,
         3,
         1,
         1,
         {},
         "34 12 00 00 00 06 01 03 00 00 00 01"},
        {"RegNo 0 is address 65535", 1, 1, 1, 0, 1, {}, "01 00 00 00 00 06 01 01 ff ff 00 01"},
        {"coil read of 300 whole", 1, 1, 1, 1, 300, {}, "01 00 00 00 00 06 01 01 00 00 01 2c"},
        {"coil read cut to 2000", 1, 1, 1, 1, 2001, {}, "01 00 00 00 00 06 01 01 00 00 07 d0"},
        {"register read cut to 125", 1, 1, 4, 1, 200, {}, "01 00 00 00 00 06 01 04 00 00 00 7d"},
        {"write register", 1, 1, 6, 4465, 1, {0xFFFF}, "01 00 00 00 00 06 01 06 11 70 ff ff"},
        {"write coils",
         1,
         1,
         15,
         1,
         10,
         {1, 0, 1, 1, 0, 0, 0, 0, 1, 1},
         "01 00 00 00 00 09 01 0f 00 00 00 0a 02 0d 03"},
        {"write 20 coils on", 1, 1, 15, 11, 20, std::vector<std::uint16_t>(20, 1),
         "01 00 00 00 00 0a 01 0f 00 0a 00 14 03 ff ff 0f"},
        {"missing coil items are off",
         1,
         1,
         15,
         1,
         3,
         {1},
         "01 00 00 00 00 08 01 0f 00 00 00 03 01 01"},
        {"write registers",
         1,
         1,
         16,
         100,
         2,
         {0x1234, 0xABCD},
         "01 00 00 00 00 0b 01 10 00 63 00 02 04 12 34 ab cd"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TModBusRequestBuffer request =
            BuildRequest(row.transaction, row.unit, row.function, row.regNo, row.blocks, row.items);
        EXPECT_EQ(Hex(FrameBytes(request)), row.frame);
        EXPECT_EQ(TransactionID(request.Header), row.transaction);
    }
}

// The frame never carries more than one request may: 123 registers, 1968 coils.
TEST(ModbusTcpFrame, WritesStopAtTheProtocolsLimits) {
    const std::vector<std::uint16_t> items(2000, 7);
    const TModBusRequestBuffer registers = BuildRequest(1, 1, 16, 1, 200, items);
    EXPECT_EQ(RecLength(registers.Header), 7 + 246);
    EXPECT_EQ(registers.MBPData[3], 123);
    EXPECT_EQ(registers.MBPData[4], 246);
    EXPECT_EQ(FrameBytes(registers).size(), 259u);
    const TModBusRequestBuffer coils = BuildRequest(1, 1, 15, 1, 1968, items);
    EXPECT_EQ(RecLength(coils.Header), 7 + 246);
    EXPECT_EQ(coils.MBPData[2], 0x07);
    EXPECT_EQ(coils.MBPData[3], 0xB0);
    EXPECT_EQ(coils.MBPData[4], 246);
    EXPECT_EQ(coils.MBPData[5 + 245], 0xFF);
}

TEST(ModbusTcpFrame, AnswerNeedsWhatItsHeaderAnnounces) {
    const struct {
        const char* received;
        std::size_t needed;
    } rows[] = {
        {"", 6},
        {"01 00 00 00 00", 6},
        {"01 00 00 00 00 07", 13},
        {"01 00 00 00 00 07 01 03 04", 13},
        {"01 00 00 00 00 01", 6}, // announces no function code: judged as it stands
        {"01 00 00 00 00 00 01 03", 6},
        {"01 00 00 00 01 03", 265},
        {"01 00 00 00 ff ff", 269}, // never more than a record
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.received);
        EXPECT_EQ(AnswerBytesNeeded(Bytes(row.received)), row.needed);
    }
}

TEST(ModbusTcpFrame, ChecksAndDecodesAnswers) {
    const struct {
        const char* name;
        std::uint8_t function;
        const char* answer;
        std::size_t items;
        int code;
        std::vector<std::uint16_t> values;
    } rows[] = {
        {"two registers", 3, "00 01 00 00 00 07 01 03 04 00 01 ff ff", 2, 0, {1, 65535}},
        {"more values than asked", 4, "00 01 00 00 00 09 01 04 06 00 01 00 02 00 03", 2, 0, {1, 2}},
        {"fewer values than asked", 3, "00 01 00 00 00 05 01 03 02 00 2a", 3, 1, {0, 0, 0}},
        {"ten coils", 1, "00 01 00 00 00 05 01 01 02 cd 01", 10, 0, {1, 0, 1, 1, 0, 0, 1, 1, 1, 0}},
        {"ten coils in one byte",
         1,
         "00 01 00 00 00 04 01 01 01 cd",
         10,
         1,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"inputs", 2, "00 01 00 00 00 04 01 02 01 05", 3, 0, {1, 0, 1}},
        {"byte count beyond the frame", 3, "00 01 00 00 00 07 01 03 fa 00 05 00 06", 2, 0, {5, 6}},
        {"frame shorter than the byte count",
         3,
         "00 01 00 00 00 05 01 03 04 00 05 00 06",
         2,
         1,
         {0, 0}},
        {"byte count zero", 3, "00 01 00 00 00 03 01 03 00", 2, 1, {0, 0}},
        {"byte count zero, nothing asked", 1, "00 01 00 00 00 03 01 01 00", 0, 0, {}},
        {"length field 255", 3, "00 01 00 00 00 ff 01 03 04 00 01 00 02", 2, 1, {0, 0}},
        {"length field 254", 3, "00 01 00 00 00 fe 01 03 04 00 01 00 02", 2, 0, {1, 2}},
        {"write echo repeats the request", 6, "00 01 00 00 00 06 01 06 00 00 00 00", 0, 0, {}},
        {"write echo of another value", 6, "00 01 00 00 00 06 01 06 00 00 00 01", 0, 1, {}},
        {"exception", 3, "00 01 00 00 00 03 01 83 02", 2, 3, {0, 0}},
        {"other function", 3, "00 01 00 00 00 07 01 04 04 00 01 00 02", 2, 1, {0, 0}},
        {"nothing received", 3, "", 1, 1, {0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint16_t> items(row.items, 0);
        const TModBusResponseBuffer answer = ResponseFromBytes(Bytes(row.answer));
        const TModBusRequestBuffer request =
            BuildRequest(1, 1, row.function, 1, static_cast<std::uint16_t>(row.items), {});
        EXPECT_EQ(CheckAnswer(request, answer, items), row.code);
        EXPECT_EQ(items, row.values);
    }
}

// The identifier is compared as both bytes travel (low byte first); only a whole frame with
// a length a Modbus answer can have is skipped.
TEST(ModbusTcpFrame, FramesOfOtherTransactionsAreSkipped) {
    const TModBusRequestBuffer request = BuildRequest(0x0102, 1, 3, 1, 2, {});
    const struct {
        const char* received;
        bool other;
    } rows[] = {
        {"02 01 00 00 00 07 01 03 04 00 01 00 02", false},
        {"01 02 00 00 00 07 01 03 04 00 01 00 02", true},
        {"02 00 00 00 00 07 01 03 04 00 01 00 02", true},
        {"03 01 00 00 00 03 01 83 02 02 01", true},        // what follows does not matter
        {"03 01 00 00 00 07 01 03 04 00 01", false},       // not whole yet
        {"03 01 00 00 00 ff 01 03 04 00 01 00 02", false}, // no known end: judged
        {"03 01 00 00", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.received);
        EXPECT_EQ(IsOtherTransaction(request, Bytes(row.received)), row.other);
    }
}

TEST(ModbusTcpFrame, ReceivedFrameKeepsTheFirstRecordOnly) {
    std::vector<std::uint8_t> bytes = Bytes("00 01 00 00 01 f4 01 03");
    bytes.resize(600, 0xEE);
    const TModBusResponseBuffer answer = ResponseFromBytes(bytes);
    EXPECT_EQ(RecordBytes(answer)[268], 0xEE);
    EXPECT_EQ(FrameBytes(answer).size(), kModBusFrameSize);
    EXPECT_EQ(Hex(FrameBytes(ResponseFromBytes(Bytes("00 01 00 00 00 03 01 83 02")))),
              "00 01 00 00 00 03 01 83 02");
}
