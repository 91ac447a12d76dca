#include "execution/function_answer.h"
#include "execution/modbus_com.h"
#include "execution/modbus_ip.h"
#include "requests/function_codes.h"
#include "results/answer_rows.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(ObjectEntry, AnyValueReadsBackWholeAndKeepsTheEntryListIntact) {
    const struct {
        DeviceObject object;
        const char* entry;
    } rows[] = {
        {{0x00, Bytes("Corvanel")}, "0=Corvanel"},
        {{0x81, Bytes("a|b=c%d")}, "129=a%7Cb%3Dc%25d"},
        {{0x05, {0x00, 0x1F, 0x7F, 0xFF, 'A'}}, "5=%00%1F%7F%FFA"},
        {{0xFF, {}}, "255="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(ObjectEntry(row.object), QString::fromLatin1(row.entry));
        EXPECT_EQ(ReadObjectEntry(QString::fromLatin1(row.entry)), row.object);
    }
}

TEST(ObjectEntry, WhatIsNoEntryIsNoObject) {
    for (const char* text : {"Corvanel", "=abc", "x=abc", "256=a", "-1=a", "1=%4", "1=%ZZ"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadObjectEntry(QString::fromLatin1(text)));
    }
}

TEST(MaskResultPattern, ShowsWhatTheWriteSetsAndKeeps) {
    // The protocol's own example: AND 0x00F2, OR 0x0025 turns 0x12 into 0x17.
    EXPECT_EQ(MaskResultPattern(0x00F2, 0x0025), "0000 0000 xxxx 01x1");
    EXPECT_EQ(MaskResultPattern(0xFFFF, 0x1234), "xxxx xxxx xxxx xxxx");
    EXPECT_EQ(MaskResultPattern(0x0000, 0xFFFF), "1111 1111 1111 1111");
    EXPECT_EQ(MaskResultPattern(0x0000, 0x0000), "0000 0000 0000 0000");
}

TEST(AnswerRows, EachFunctionShowsItsAnswerAsRows) {
    FunctionParameters counter;
    counter.subFunction = 0x0B;
    const struct {
        const char* name;
        int function;
        FunctionParameters parameters;
        QStringList entries;
        std::vector<AnswerRow> rows;
    } cases[] = {
        {"device identification",
         mbfcReadDeviceId,
         {},
         {"0=Corvanel", "2=1.0", "128=Serial%00"},
         {{"00h", "VendorName", "Corvanel"},
          {"02h", "MajorMinorRevision", "1.0"},
          {"80h", "Private object", "Serial."}}},
        {"a reserved object", mbfcReadDeviceId, {}, {"7=x"}, {{"07h", "Reserved object", "x"}}},
        {"diagnostics echo",
         mbfcDiagnostics,
         {},
         {"4660"},
         {{"00h", "Return query data", "4660 (1234h)"}}},
        {"a diagnostics counter",
         mbfcDiagnostics,
         counter,
         {"12"},
         {{"0Bh", "Bus message count", "12 (000Ch)"}}},
        {"server id with additional bytes",
         mbfcReportServerId,
         {},
         {"180", "255", "76", "77", "0"},
         {{"", "Server id", "180 (B4h)"},
          {"", "Run indicator", "ON"},
          {"", "Additional data", "4C 4D 00  \"LM.\""}}},
        {"server id stopped",
         mbfcReportServerId,
         {},
         {"1", "0"},
         {{"", "Server id", "1 (01h)"}, {"", "Run indicator", "OFF"}}},
        {"a run indicator of neither kind",
         mbfcReportServerId,
         {},
         {"1", "7"},
         {{"", "Server id", "1 (01h)"}, {"", "Run indicator", "07h"}}},
        {"exception status",
         mbfcReadExceptionStatus,
         {},
         {"109"},
         {{"", "Exception status", "109 (01101101)"}}},
        {"mask write",
         mbfcMaskWriteRegister,
         {},
         {"242", "37"},
         {{"%MW4", "AND mask", "00F2h"},
          {"%MW4", "OR mask", "0025h"},
          {"%MW4", "Expected result", "0000 0000 xxxx 01x1"}}},
        {"an entry out of its range ends the rows",
         mbfcReportServerId,
         {},
         {"1", "256"},
         {{"", "Server id", "1 (01h)"}}},
        {"a broken object ends the rows",
         mbfcReadDeviceId,
         {},
         {"0=a", "broken", "1=b"},
         {{"00h", "VendorName", "a"}}},
        {"registers are no rows of their own", mbfcReadWriteNRegister, {}, {"1", "2"}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            AnswerRows(row.function, row.parameters, row.entries, AddressNotation::Protocol, 4),
            row.rows);
    }
}

TEST(AnswerRows, AMaskWriteShowsItsAddressInTheChosenNotation) {
    const std::vector<AnswerRow> rows =
        AnswerRows(mbfcMaskWriteRegister, {}, {"65535", "0"}, AddressNotation::Modicon, 4);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "40005");
}

} // namespace

namespace {

TEST(FunctionAnswerText, ObjectsBeyondTheDataFieldAreLeftOutWholeNeverCut) {
    ExecutorRequest request;
    request.function = mbfcReadDeviceId;
    Reply reply;
    // 20 objects of 245 bytes: 249 characters each with "id=" and the separator.
    for (std::uint8_t id = 0x80; id < 0x80 + 20; ++id)
        reply.objects.push_back({id, std::vector<std::uint8_t>(245, 'a')});
    const QString text = FunctionAnswerText(request, reply);
    EXPECT_LE(text.size(), 4000);
    const QStringList entries = text.split(u'|');
    EXPECT_EQ(entries.size(), 16);
    for (const QString& entry : entries)
        EXPECT_EQ(ReadObjectEntry(entry)->value.size(), 245u);
}

// What the DATA field cannot hold is counted where the outcome shows, on either transport.
TEST(SuccessTextOf, SaysHowManyObjectsTheDataFieldLeftOut) {
    ExecutorRequest request;
    request.function = mbfcReadDeviceId;
    Reply reply;
    reply.status = ReplyStatus::Ok;
    // 241 objects of 200 unprintable bytes: 604 characters each as an entry, 6 of them fit.
    for (int id = 0; id <= 240; ++id)
        reply.objects.push_back({static_cast<std::uint8_t>(id), std::vector<std::uint8_t>(200, 1)});
    const struct {
        std::size_t objects;
        const char* text;
    } rows[] = {
        {241, "Ok, but the DATA field leaves out 235 of the 241 objects"},
        {7, "Ok, but the DATA field leaves out 1 of the 7 objects"},
        {6, "Ok"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.objects);
        reply.objects.resize(row.objects);
        for (const ExecutorResult& result :
             {TcpResultOf(request, reply), SerialResultOf(request, reply)}) {
            EXPECT_EQ(result.outcome, Outcome::Success);
            EXPECT_EQ(result.outcomeText, row.text);
            EXPECT_EQ(result.answer.split(u'|').size(), 6);
        }
    }
}

} // namespace
