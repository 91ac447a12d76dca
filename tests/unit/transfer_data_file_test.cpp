// Register data files: reading every accepted form, writing the one form, and the limits.

#include "tests/fixtures/case_name.h"
#include "tests/fixtures/temp_dir.h"
#include "transfer/data_file.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

struct ReadCase {
    std::string name;
    QByteArray bytes;
    DataRows rows;
};

// The text in UTF-16 after its byte order mark.
QByteArray Utf16(const char* text, bool bigEndian) {
    QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    const QByteArray mark = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    return mark + QByteArray(encoder.encode(QString::fromUtf8(text)));
}

const DataRows kTwoRegisters = {{"Num", "Value"}, {"%MW100", "5"}, {"%MW101", "-5"}};

class DataFileReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(DataFileReadTest, GivesOneRowPerLine) {
    EXPECT_EQ(ParseDataFileText(GetParam().bytes), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DataFileReadTest,
    testing::Values(
        ReadCase{"CrLf", "Num;Value\r\n%MW100;5\r\n%MW101;-5\r\n", kTwoRegisters},
        ReadCase{"Lf", "Num;Value\n%MW100;5\n%MW101;-5\n", kTwoRegisters},
        ReadCase{"Cr", "Num;Value\r%MW100;5\r%MW101;-5\r", kTwoRegisters},
        ReadCase{"MixedWithoutLastEnd", "Num;Value\r\n%MW100;5\r%MW101;-5", kTwoRegisters},
        ReadCase{"Utf8Mark", "\xEF\xBB\xBFNum;Value\r\n%MW100;5\r\n%MW101;-5\r\n", kTwoRegisters},
        ReadCase{"Utf16LittleEndianMark", Utf16("Num;Value\r\n%MW100;5\n%MW101;-5", false),
                 kTwoRegisters},
        ReadCase{"Utf16BigEndianMark", Utf16("Num;Value\r%MW100;5\r\n%MW101;-5\r\n", true),
                 kTwoRegisters},
        ReadCase{"CodePage", "N\xE9;x\r\n", {{QString::fromUtf8("Né"), "x"}}},
        ReadCase{"QuotedSeparatorAndQuotes",
                 "\"a;b\";\"say \"\"hi\"\"\";c\r\n",
                 {{"a;b", "say \"hi\"", "c"}}},
        ReadCase{"EmptyLinesStay",
                 "Num;Value\r\n\r\n%MW1;2\r\n",
                 {{"Num", "Value"}, {""}, {"%MW1", "2"}}},
        ReadCase{"Empty", "", {}}),
    fixtures::CaseName<ReadCase>);

TEST(DataFileTest, WritesCrLfAfterEveryLineInTheCodePage) {
    const DataRows rows = {{"Num", "Value"},
                           {"%MW100", "5"},
                           {"%MW101", "65535"},
                           {"%MW102", "300"},
                           {QString::fromUtf8("é"), "€"}};
    EXPECT_EQ(DataFileText(rows),
              "Num;Value\r\n%MW100;5\r\n%MW101;65535\r\n%MW102;300\r\n\xE9;\x80\r\n");
}

TEST(DataFileTest, CellsWithSeparatorOrQuoteReadBackAsWritten) {
    const DataRows rows = {{"a;b", "\"q\"", "x\"y", ""}};
    EXPECT_EQ(DataFileText(rows), "\"a;b\";\"\"\"q\"\"\";\"x\"\"y\";\r\n");
    EXPECT_EQ(ParseDataFileText(DataFileText(rows)), rows);
}

TEST(DataFileTest, NameTakesTheDataExtension) {
    const struct {
        QString typed;
        QString used;
    } cases[] = {
        {"regs.txt", "regs.data"},         {"regs", "regs.data"},
        {"regs.data", "regs.data"},        {"a.b.c", "a.b.data"},
        {"dir.x/regs", "dir.x/regs.data"}, {"/tmp/r.old", "/tmp/r.data"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataFileName(c.typed), c.used) << c.typed.toStdString();
}

TEST(DataFileTest, LimitsOfLinesAndFields) {
    QByteArray longest;
    for (int line = 0; line < kMaxDataFileLines; ++line)
        longest += "%MW1;2\n";
    EXPECT_EQ(ParseDataFileText(longest).size(), kMaxDataFileLines);
    EXPECT_THROW(ParseDataFileText(longest + "x\n"), DataFileError);

    const QByteArray sixteen = QByteArray(15, ';') + "\r\n";
    EXPECT_EQ(ParseDataFileText(sixteen).first().size(), kMaxDataFileFields);
    try {
        ParseDataFileText("Num;Value\r\n" + QByteArray(16, ';') + "\r\n");
        FAIL() << "seventeen fields read";
    } catch (const DataFileError& error) {
        EXPECT_STREQ(error.what(), "Line 2 has more than 16 fields");
    }
    // A separator inside quotes does not count.
    EXPECT_EQ(ParseDataFileText("\"" + QByteArray(30, ';') + "\"\r\n").first().size(), 1);
}

TEST(DataFileTest, FilesThatCannotBeReadOrWrittenChangeNothing) {
    fixtures::TempDir dir;
    const QString missing = QString::fromStdString(dir.File("missing.data"));
    EXPECT_THROW(ReadDataFile(missing), DataFileError);

    const std::string kept = dir.File("kept.data");
    fixtures::WriteFile(kept, "old\r\n");
    const QString blocked = QString::fromStdString(dir.File("kept.data/inside.data"));
    EXPECT_THROW(WriteDataFile(blocked, kTwoRegisters), DataFileError);
    EXPECT_EQ(fixtures::ReadFile(kept), "old\r\n");

    WriteDataFile(QString::fromStdString(kept), kTwoRegisters);
    EXPECT_EQ(ReadDataFile(QString::fromStdString(kept)), kTwoRegisters);
}

} // namespace
