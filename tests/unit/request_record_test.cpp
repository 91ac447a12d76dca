#include "requests/code_page.h"
#include "requests/field_text.h"
#include "requests/request_record.h"
#include "tests/fixtures/records.h"

#include <gtest/gtest.h>
#include <stdexcept>

using fixtures::RequestRecord;

TEST(RequestRecord, FreshlyAddedRecordHasItsLineAndEmptyResults) {
    const TRequestRecord record =
        RequestRecord({.created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))});
    EXPECT_EQ(record.Line(),
              R"(2024-05-06 07:08:09,"127.0.0.1",502,1,"ReadCoilStatus",0,1,0,,,,"","",,0,)");
    EXPECT_EQ(record.AsInteger(RequestField::RESULT), 0);
    EXPECT_TRUE(record.IsNull(RequestField::RESULT));
    EXPECT_EQ(record.AsString(RequestField::RESULT_MSG), "");
    EXPECT_FALSE(record.AsDateTime(RequestField::LAST_CHANGE).isValid());
}

TEST(RequestRecord, DateTimeDropsMilliseconds) {
    TRequestRecord record;
    record.SetDateTime(RequestField::ID, QDateTime(QDate(2024, 1, 2), QTime(10, 11, 12, 999)));
    EXPECT_EQ(record.AsDateTime(RequestField::ID), QDateTime(QDate(2024, 1, 2), QTime(10, 11, 12)));
}

TEST(RequestRecord, TextsAreCutToTheirWidthInTheCodePage) {
    TRequestRecord record;
    record.SetString(RequestField::NAME, QString(41, u'n') + "x");
    EXPECT_EQ(record.AsString(RequestField::NAME), QString(40, u'n'));
    record.SetString(RequestField::RESPONSE_TIME, "12345678901234567890");
    EXPECT_EQ(record.AsString(RequestField::RESPONSE_TIME), "1234567890123456");
    record.SetString(RequestField::NAME, QString::fromUtf8("Zähler € ✓ 🙂"));
    EXPECT_EQ(record.AsString(RequestField::NAME), QString::fromUtf8("Zähler € ? ?"));
    record.SetString(RequestField::NAME, QString("ab") + QChar(0) + "cd");
    EXPECT_EQ(record.AsString(RequestField::NAME), "ab");
}

TEST(RequestRecord, TextsWithQuotesCommasAndBreaksRoundTrip) {
    const QString values[] = {"a\"b", "\"", "x,y", "line 1\r\nline 2", "", " padded ", "\"\""};
    for (const QString& value : values) {
        TRequestRecord record;
        record.SetString(RequestField::NAME, value);
        EXPECT_EQ(record.AsString(RequestField::NAME), value);
    }
    TRequestRecord record;
    record.SetString(RequestField::NAME, "a\"b");
    EXPECT_EQ(record.Text(RequestField::NAME), "\"a\"\"b\"");
}

TEST(RequestRecord, FloatTexts) {
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {0, "0"},
        {-5, "-5"},
        {32767, "32767"},
        {2.5, "2.5"},
        {2.9, "2.9"},
        {-0.1, "-0.1"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.00001, "0.00001"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-1.25e-30, "-1.25E-30"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FloatFieldText(row.value), row.text) << row.value;
        EXPECT_EQ(ReadFloatField(row.text), std::stod(row.text)) << row.text;
    }
}

TEST(RequestRecord, NumberReading) {
    EXPECT_EQ(ReadIntegerField(" 42\t"), 42);
    EXPECT_EQ(ReadIntegerField("-7"), -7);
    EXPECT_EQ(ReadIntegerField("+7"), 7);
    EXPECT_EQ(ReadIntegerField("2147483647"), 2147483647);
    const char* notIntegers[] = {"",     "abc", "1.5", "2147483648", "-2147483649", "1 2",
                                 "0x10", "--1", "+-5", "-+5",        "++5",         "\uFF15"};
    for (const char* text : notIntegers)
        EXPECT_FALSE(ReadIntegerField(text).has_value()) << text;
    const char* notFloats[] = {"",      "abc", "inf", "nan",  "-inf",    "1,5",
                               "1e999", ".",   "+-5", "+-.5", "\uFF15.0"};
    for (const char* text : notFloats)
        EXPECT_FALSE(ReadFloatField(text).has_value()) << text;
    EXPECT_EQ(ReadFloatField(".5"), 0.5);
}

TEST(RequestRecord, BooleanReading) {
    const struct {
        const char* text;
        std::optional<bool> value;
    } rows[] = {{"1", true},     {"-1", true},       {"7", true},         {"0", false},
                {"true", false}, {"", std::nullopt}, {"  ", std::nullopt}};
    for (const auto& row : rows)
        EXPECT_EQ(ReadBooleanField(row.text), row.value) << row.text;
}

TEST(RequestRecord, DateTimeReading) {
    const QDateTime expected(QDate(2024, 2, 29), QTime(23, 59, 58));
    EXPECT_EQ(ReadDateTimeField("2024-02-29 23:59:58"), expected);
    EXPECT_EQ(ReadDateTimeField("2024/02/29 23-59-58"), expected);
    EXPECT_EQ(ReadDateTimeField("2024-02-29"), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    const char* invalid[] = {"2024-02-30 00:00:00",
                             "2023-02-29",
                             "1899-12-31",
                             "4000-01-01",
                             "2024-13-01",
                             "2024-01-01 24:00:00",
                             "2024-01-01 00:60:00",
                             "2024-01-01 00:00:60",
                             "2024-1-1",
                             "2024-01/01",
                             "24-01-01",
                             "2024-01-01T00:00:00",
                             "\uFF12\uFF10\uFF12\uFF14-05-06 07:08:09",
                             "2024-05-06 \u0660\u0667:08:09",
                             "",
                             "garbage"};
    for (const char* text : invalid)
        EXPECT_FALSE(ReadDateTimeField(text).has_value()) << text;
}

TEST(RequestRecord, TextHandedToANumberFieldIsStoredAsItReads) {
    TRequestRecord record;
    record.SetString(RequestField::PORT, " 503 ");
    EXPECT_EQ(record.Text(RequestField::PORT), "503");
    record.SetString(RequestField::PORT, "abc");
    EXPECT_TRUE(record.IsNull(RequestField::PORT));
    record.SetInteger(RequestField::VALUE, 5);
    EXPECT_EQ(record.AsFloat(RequestField::VALUE), 5.0);
}

TEST(RequestRecord, FieldByNameKnowsTheSixteenFields) {
    EXPECT_EQ(FieldByName("ID"), RequestField::ID);
    EXPECT_EQ(FieldByName("RESPONSE_TIME"), RequestField::RESPONSE_TIME);
    EXPECT_EQ(Definition(RequestField::DATA).width, 4000);
    EXPECT_EQ(Definition(RequestField::IP).width, 80);
    EXPECT_EQ(Definition(RequestField::SWAP).kind, FieldKind::Boolean);
    EXPECT_THROW(FieldByName("NOPE"), std::invalid_argument);
    EXPECT_THROW(FieldByName("name"), std::invalid_argument);
}

TEST(CodePage, Windows1252RoundTripsEveryByte) {
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    EXPECT_EQ(ToCodePage(FromCodePage(all)), all);
    EXPECT_EQ(FromCodePage("\x80\x9f"), QString::fromUtf8("€Ÿ"));
}
