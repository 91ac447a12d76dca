#include "modbus/pdu.h"
#include "modbus_rtu/rtu_frame.h"
#include "modbus_tcp/modbus_frame.h"
#include "tests/fixtures/hex_bytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using fixtures::Bytes;
using fixtures::Hex;

namespace {

std::string TextHex(const std::string& text) {
    return Hex(std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> TextBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

Exchange Of(std::uint8_t function) {
    Exchange exchange;
    exchange.function = function;
    return exchange;
}

Exchange ReadWrite(std::uint16_t readAddress, std::uint16_t readCount, std::uint16_t writeAddress,
                   std::vector<std::uint16_t> values) {
    Exchange exchange = Of(kFuncReadWriteRegisters);
    exchange.address = readAddress;
    exchange.count = readCount;
    exchange.writeAddress = writeAddress;
    exchange.values = std::move(values);
    return exchange;
}

Exchange MaskWrite(std::uint16_t address, std::uint16_t andMask, std::uint16_t orMask) {
    Exchange exchange = Of(kFuncMaskWriteRegister);
    exchange.address = address;
    exchange.andMask = andMask;
    exchange.orMask = orMask;
    return exchange;
}

Exchange Diagnostics(std::uint16_t sub, std::vector<std::uint16_t> data) {
    Exchange exchange = Of(kFuncDiagnostics);
    exchange.subFunction = sub;
    exchange.values = std::move(data);
    return exchange;
}

Exchange DeviceId(std::uint8_t code, std::uint8_t object) {
    Exchange exchange = Of(kFuncDeviceIdentification);
    exchange.deviceIdCode = code;
    exchange.objectId = object;
    return exchange;
}

const std::string kBasicObjects = "00 16 " + TextHex("Company identification") + " 01 0f " +
                                  TextHex("Product code XX") + " 02 05 " + TextHex("V2.11");

struct Example {
    const char* name;
    Exchange exchange;
    std::string request;
    std::string answer;
    std::vector<std::uint16_t> values = {};
    std::vector<std::uint8_t> data = {};
    std::vector<DeviceObject> objects = {};
    std::optional<std::uint8_t> nextObject = std::nullopt;
};

// The protocol's own examples, and answers shaped like them where it gives none.
const std::vector<Example>& Examples() {
    static const std::vector<Example> rows = {
        {"read/write registers",
         ReadWrite(0x0003, 6, 0x000E, {0x00FF, 0x00FF, 0x00FF}),
         "17 00 03 00 06 00 0e 00 03 06 00 ff 00 ff 00 ff",
         "17 0c 00 fe 0a cd 00 01 00 03 00 0d 00 ff",
         {0x00FE, 0x0ACD, 0x0001, 0x0003, 0x000D, 0x00FF}},
        {"mask write register", MaskWrite(0x0004, 0x00F2, 0x0025), "16 00 04 00 f2 00 25",
         "16 00 04 00 f2 00 25"},
        {"report server id, running, two more bytes",
         Of(kFuncReportServerId),
         "11",
         "11 04 2a ff 01 02",
         {},
         {0x2A, 0xFF, 0x01, 0x02}},
        {"read exception status", Of(kFuncReadExceptionStatus), "07", "07 6d", {}, {0x6D}},
        {"diagnostics, return query data",
         Diagnostics(kDiagReturnQueryData, {0xA537}),
         "08 00 00 a5 37",
         "08 00 00 a5 37",
         {0xA537}},
        {"diagnostics, no data sends one word of 0",
         Diagnostics(kDiagReturnQueryData, {}),
         "08 00 00 00 00",
         "08 00 00 00 00",
         {0}},
        {"diagnostics, clear counters",
         Diagnostics(kDiagClearCounters, {}),
         "08 00 0a 00 00",
         "08 00 0a 00 00",
         {0}},
        {"diagnostics, bus message count",
         Diagnostics(kDiagBusMessageCount, {}),
         "08 00 0b 00 00",
         "08 00 0b 01 2c",
         {300}},
        {"basic device identification",
         DeviceId(kDeviceIdBasic, 0),
         "2b 0e 01 00",
         "2b 0e 01 01 00 00 03 " + kBasicObjects,
         {},
         {},
         {{0x00, TextBytes("Company identification")},
          {0x01, TextBytes("Product code XX")},
          {0x02, TextBytes("V2.11")}}},
        {"basic device identification, first of two answers",
         DeviceId(kDeviceIdBasic, 0),
         "2b 0e 01 00",
         "2b 0e 01 01 ff 02 02 00 16 " + TextHex("Company identification") + " 01 0f " +
             TextHex("Product code XX"),
         {},
         {},
         {{0x00, TextBytes("Company identification")}, {0x01, TextBytes("Product code XX")}},
         0x02},
        {"one object, individual access",
         DeviceId(kDeviceIdIndividual, 0x02),
         "2b 0e 04 02",
         "2b 0e 04 83 00 00 01 02 05 " + TextHex("V2.11"),
         {},
         {},
         {{0x02, TextBytes("V2.11")}}},
    };
    return rows;
}

TEST(ModbusPdu, BuildsRequestsAndJudgesAnswersOfTheExamples) {
    for (const Example& row : Examples()) {
        SCOPED_TRACE(row.name);
        const std::optional<std::vector<std::uint8_t>> request = BuildRequestPdu(row.exchange);
        ASSERT_TRUE(request);
        EXPECT_EQ(Hex(*request), row.request);
        Reply reply;
        const std::vector<std::uint8_t> answer = Bytes(row.answer);
        EXPECT_EQ(JudgeAnswerPdu(*request, answer, reply), row.nextObject);
        EXPECT_EQ(reply.status, ReplyStatus::Ok) << reply.detail;
        EXPECT_EQ(reply.values, row.values);
        EXPECT_EQ(reply.data, row.data);
        EXPECT_EQ(reply.objects, row.objects);
    }
}

// An RTU read stops when the answer's bytes say it is whole: never before the last byte.
TEST(ModbusPdu, AnAnswerIsWholeAtItsLastByteOnly) {
    for (const Example& row : Examples()) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> request = Bytes(row.request);
        const std::vector<std::uint8_t> answer = Bytes(row.answer);
        for (std::size_t size = 0; size <= answer.size(); ++size) {
            const std::optional<std::size_t> whole =
                AnswerPduSize(request, std::span(answer).first(size));
            EXPECT_TRUE(!whole || *whole == answer.size()) << size;
        }
        EXPECT_EQ(AnswerPduSize(request, answer), answer.size());
        std::vector<std::uint8_t> frame{1};
        frame.insert(frame.end(), answer.begin(), answer.end());
        EXPECT_FALSE(IsWholePduAnswer(request, frame));
        frame.resize(frame.size() + 2);
        EXPECT_TRUE(IsWholePduAnswer(request, frame));
    }
}

TEST(ModbusPdu, JudgesWrongAnswersByWhatTheyCarry) {
    const struct {
        const char* name;
        Exchange exchange;
        const char* answer;
        ReplyStatus status;
    } rows[] = {
        {"exception", MaskWrite(4, 0xF2, 0x25), "96 02", ReplyStatus::Exception},
        {"exception with a byte more", MaskWrite(4, 0xF2, 0x25), "96 02 00",
         ReplyStatus::WrongAnswer},
        {"another function", MaskWrite(4, 0xF2, 0x25), "06 00 04 00 f2", ReplyStatus::WrongAnswer},
        {"nothing", MaskWrite(4, 0xF2, 0x25), "", ReplyStatus::WrongAnswer},
        {"mask write, echo of another or mask", MaskWrite(4, 0xF2, 0x25), "16 00 04 00 f2 00 26",
         ReplyStatus::WrongAnswer},
        {"mask write, echo cut short", MaskWrite(4, 0xF2, 0x25), "16 00 04 00 f2 00",
         ReplyStatus::WrongAnswer},
        {"read/write, fewer registers than asked", ReadWrite(3, 2, 14, {1}), "17 02 00 01",
         ReplyStatus::WrongAnswer},
        {"read/write, byte count beyond the data", ReadWrite(3, 2, 14, {1}), "17 04 00 01",
         ReplyStatus::WrongAnswer},
        {"read/write, data beyond the byte count", ReadWrite(3, 1, 14, {1}), "17 02 00 01 00 02",
         ReplyStatus::WrongAnswer},
        {"report server id, data beyond the byte count", Of(kFuncReportServerId), "11 01 2a ff",
         ReplyStatus::WrongAnswer},
        {"exception status of two bytes", Of(kFuncReadExceptionStatus), "07 6d 00",
         ReplyStatus::WrongAnswer},
        {"diagnostics, echo of other data", Diagnostics(0, {0xA537}), "08 00 00 a5 38",
         ReplyStatus::WrongAnswer},
        {"diagnostics, echo cut short", Diagnostics(0, {0xA537, 1}), "08 00 00 a5 37",
         ReplyStatus::WrongAnswer},
        {"diagnostics, another sub-function", Diagnostics(kDiagBusMessageCount, {}),
         "08 00 0c 00 05", ReplyStatus::WrongAnswer},
        {"diagnostics, clearing not echoed", Diagnostics(kDiagClearCounters, {}), "08 00 0a 00 01",
         ReplyStatus::WrongAnswer},
        {"identification, another MEI type", DeviceId(1, 0), "2b 0d 01 01 00 00 00",
         ReplyStatus::WrongAnswer},
        {"identification, another code", DeviceId(1, 0), "2b 0e 02 01 00 00 00",
         ReplyStatus::WrongAnswer},
        {"identification, more follows neither 00 nor ff", DeviceId(1, 0), "2b 0e 01 01 01 02 00",
         ReplyStatus::WrongAnswer},
        {"identification, next object id does not advance", DeviceId(2, 3),
         "2b 0e 02 02 ff 03 01 03 01 41", ReplyStatus::WrongAnswer},
        {"identification, object beyond the frame", DeviceId(1, 0), "2b 0e 01 01 00 00 01 00 05 41",
         ReplyStatus::WrongAnswer},
        {"identification, bytes after the objects", DeviceId(1, 0),
         "2b 0e 01 01 00 00 01 00 01 41 42", ReplyStatus::WrongAnswer},
        {"individual access, another object", DeviceId(4, 1), "2b 0e 04 83 00 00 01 02 01 41",
         ReplyStatus::WrongAnswer},
        {"individual access, more follows", DeviceId(4, 1), "2b 0e 04 83 ff 02 01 01 01 41",
         ReplyStatus::WrongAnswer},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Reply reply;
        const std::vector<std::uint8_t> request = *BuildRequestPdu(row.exchange);
        EXPECT_EQ(JudgeAnswerPdu(request, Bytes(row.answer), reply), std::nullopt);
        EXPECT_EQ(reply.status, row.status);
        EXPECT_EQ(reply.detail.empty(), row.status != ReplyStatus::WrongAnswer);
    }
}

TEST(ModbusPdu, RefusesWhatItDoesNotSend) {
    const struct {
        const char* name;
        Exchange exchange;
    } rows[] = {
        {"read/write, no register read", ReadWrite(0, 0, 0, {1})},
        {"read/write, 126 registers read", ReadWrite(0, 126, 0, {1})},
        {"read/write, no register written", ReadWrite(0, 1, 0, {})},
        {"read/write, 122 registers written", ReadWrite(0, 1, 0, std::vector<std::uint16_t>(122))},
        {"read/write, a read past 65535", ReadWrite(65535, 2, 0, {1})},
        {"read/write, a write past 65535", ReadWrite(0, 1, 65535, {1, 2})},
        {"diagnostics, restart communications", Diagnostics(0x01, {})},
        {"diagnostics, beyond the counters", Diagnostics(0x13, {})},
        {"diagnostics, a counter with two data words",
         Diagnostics(kDiagServerMessageCount, {0, 0})},
        {"diagnostics, an echo beyond the frame",
         Diagnostics(0, std::vector<std::uint16_t>(kMaxDiagnosticWords + 1))},
        {"identification, code 0", DeviceId(0, 0)},
        {"identification, code 5", DeviceId(5, 0)},
        {"a read of items", Of(kFuncReadHoldingRegisters)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BuildRequestPdu(row.exchange), std::nullopt);
    }
    EXPECT_TRUE(BuildRequestPdu(ReadWrite(0, 125, 0, std::vector<std::uint16_t>(121))));
    EXPECT_TRUE(BuildRequestPdu(Diagnostics(0, std::vector<std::uint16_t>(kMaxDiagnosticWords))));
}

// A round trip that answers device identification streams from a list of answers, by the
// object id each request starts at.
PduRoundTrip Answers(std::vector<std::string> answers, std::vector<std::string>& requests) {
    return [answers, &requests](std::span<const std::uint8_t> request,
                                Reply& reply) -> std::optional<std::vector<std::uint8_t>> {
        requests.push_back(Hex(request));
        if (requests.size() > answers.size()) {
            reply.status = ReplyStatus::NoAnswer;
            return std::nullopt;
        }
        return Bytes(answers[requests.size() - 1]);
    };
}

// A transport sends a read or write of items whole or not at all: nothing cut, wrapped past
// the last address or padded with values nobody gave.
TEST(ItemsFitOneRequest, TheProtocolsCountsAndTheTablesEnd) {
    const auto items = [](std::uint8_t function, std::uint16_t address, std::uint16_t count,
                          std::size_t values) {
        return Exchange{1, function, address, count, std::vector<std::uint16_t>(values, 1)};
    };
    const struct {
        const char* name;
        Exchange exchange;
        bool fits;
    } rows[] = {
        {"2000 coils read", items(kFuncReadCoils, 0, 2000, 0), true},
        {"2001 coils read", items(kFuncReadCoils, 0, 2001, 0), false},
        {"no register read", items(kFuncReadHoldingRegisters, 0, 0, 0), false},
        {"125 registers read", items(kFuncReadInputRegisters, 0, 125, 0), true},
        {"126 registers read", items(kFuncReadHoldingRegisters, 0, 126, 0), false},
        {"1968 coils written", items(kFuncWriteCoils, 0, 1968, 1968), true},
        {"1969 coils written", items(kFuncWriteCoils, 0, 1969, 1969), false},
        {"123 registers written", items(kFuncWriteRegisters, 0, 123, 123), true},
        {"124 registers written", items(kFuncWriteRegisters, 0, 124, 124), false},
        {"fewer values than registers", items(kFuncWriteRegisters, 0, 3, 2), false},
        {"the last register", items(kFuncReadHoldingRegisters, 65535, 1, 0), true},
        {"past the last register", items(kFuncReadHoldingRegisters, 65535, 2, 0), false},
        {"coils up to the last", items(kFuncWriteCoils, 63568, 1968, 1968), true},
        {"coils past the last", items(kFuncWriteCoils, 63569, 1968, 1968), false},
        {"a single write at the last", items(kFuncWriteRegister, 65535, 1, 1), true},
        {"a single write without a value", items(kFuncWriteCoil, 0, 1, 0), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ItemsFitOneRequest(row.exchange), row.fits);
    }
}

TEST(ModbusPdu, FollowsMoreFollowsUntilTheLastAnswer) {
    std::vector<std::string> requests;
    Reply reply;
    RunPduExchange(*BuildRequestPdu(DeviceId(1, 0)),
                   Answers({"2b 0e 01 01 ff 02 02 00 16 " + TextHex("Company identification") +
                                " 01 0f " + TextHex("Product code XX"),
                            "2b 0e 01 01 00 00 01 02 05 " + TextHex("V2.11")},
                           requests),
                   reply);
    EXPECT_EQ(reply.status, ReplyStatus::Ok) << reply.detail;
    EXPECT_EQ(requests, (std::vector<std::string>{"2b 0e 01 00", "2b 0e 01 02"}));
    EXPECT_EQ(reply.objects, Examples()[8].objects);
    EXPECT_EQ(reply.conformityLevel, 0x01);
}

TEST(ModbusPdu, AFailedFollowUpKeepsNoObjects) {
    for (const std::string& second :
         {std::string("ab 04"), std::string("2b 0e 01 01 ff 01 00"), std::string()}) {
        SCOPED_TRACE(second);
        std::vector<std::string> requests;
        std::vector<std::string> answers{"2b 0e 01 01 ff 01 01 00 01 41"};
        if (!second.empty())
            answers.push_back(second);
        Reply reply;
        RunPduExchange(*BuildRequestPdu(DeviceId(1, 0)), Answers(answers, requests), reply);
        EXPECT_NE(reply.status, ReplyStatus::Ok);
        EXPECT_TRUE(reply.objects.empty());
        EXPECT_EQ(reply.conformityLevel, 0);
    }
}

// The frames around a request: the MBAP header over TCP, the slave and CRC over RTU.
TEST(ModbusPdu, TransportsFrameTheRequest) {
    const std::vector<std::uint8_t> pdu = Bytes("08 00 00 a5 37");
    EXPECT_EQ(Hex(FrameBytes(BuildPduRequest(0x0102, 9, pdu))),
              "02 01 00 00 00 06 09 08 00 00 a5 37");
    TTarnelBuf buf{};
    const std::uint16_t size = BuildPduRequest(buf, 9, pdu);
    EXPECT_EQ(Hex(std::span(buf).first(size)), Hex(fixtures::WithCrc(Bytes("09 08 00 00 a5 37"))));
    EXPECT_EQ(PduAnswerReadSize(pdu), 8);
    EXPECT_EQ(PduAnswerReadSize(Bytes("11")), kRtuMaxFrameSize);
}

} // namespace
