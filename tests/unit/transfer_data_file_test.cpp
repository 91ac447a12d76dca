// Register data files: reading every accepted form, writing the one form, and the limits.

#include "platform/file_read.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/recording_transfer_view.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"
#include "transfer/data_file.h"
#include "transfer/register_transfer.h"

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
    EXPECT_EQ(ParseDataFileText(GetParam().bytes).rows, GetParam().rows);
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
    EXPECT_EQ(ParseDataFileText(DataFileText(rows)).rows, rows);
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
    QByteArray longest = "Num;Value\n";
    for (int address = 0; address < kMaxDataFileLines - 1; ++address)
        longest += QByteArray("%MW") + QByteArray::number(address) + ";2\n";
    EXPECT_EQ(ParseDataFileText(longest).rows.size(), kMaxDataFileLines);
    EXPECT_THROW(ParseDataFileText(longest + "x\n"), DataFileError);

    const QByteArray sixteen = QByteArray(15, ';') + "\r\n";
    EXPECT_EQ(ParseDataFileText(sixteen).rows.first().size(), kMaxDataFileFields);
    try {
        ParseDataFileText("Num;Value\r\n" + QByteArray(16, ';') + "\r\n");
        FAIL() << "seventeen fields read";
    } catch (const DataFileError& error) {
        EXPECT_STREQ(error.what(), "Line 2 has more than 16 fields");
    }
    // A separator inside quotes does not count.
    EXPECT_EQ(ParseDataFileText("\"" + QByteArray(30, ';') + "\"\r\n").rows.first().size(), 1);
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
    EXPECT_EQ(ReadDataFile(QString::fromStdString(kept)).rows, kTwoRegisters);
}

// The register lines of a file, as they load (a cell may be empty: the rows a read that stopped
// never filled) and as they are sent (none may be). Every refusal names the line.
TEST(DataFileTest, RegisterLinesFollowOneAnotherAndHoldWholeNumbers) {
    const QString notAValue = QStringLiteral("\"%1\" is not a value from -32768 to 65535");
    const struct {
        const char* name;
        QByteArray lines; // after the header line
        QString loadRefusal;
        QString sendRefusal;
    } cases[] = {
        {"consecutive", "%MW100;1\r\n%mw101;-2\r\n%MW102; 65535\r\n", "", ""},
        {"jump", "%MW100;1\r\n%MW200;2\r\n",
         "Line 3: %MW200 does not follow the line before it (%MW101 expected)", ""},
        {"back", "%MW100;1\r\n%MW101;1\r\n%MW100;1\r\n",
         "Line 4: %MW100 does not follow the line before it (%MW102 expected)", ""},
        {"no label", "Reg 100;1\r\n", "Line 2: \"Reg 100\" is not a register label such as %MW100",
         ""},
        {"nul and junk", QByteArray("%MW100;5\0junk\r\n", 15),
         "Line 2: " + notAValue.arg(QString::fromUtf8("5\xEF\xBF\xBDjunk")), ""},
        {"letter", "%MW100;1\r\n%MW101;5x\r\n", "Line 3: " + notAValue.arg("5x"), ""},
        {"two numbers", "%MW100;1-2\r\n", "Line 2: " + notAValue.arg("1-2"), ""},
        {"out of range", "%MW100;65536\r\n", "Line 2: " + notAValue.arg("65536"), ""},
        {"other characters", "%MW100;\xD9\xA5\r\n",
         "Line 2: " + notAValue.arg(QString::fromUtf8("\xC3\x99\xC2\xA5")), ""},
        {"empty value", "%MW100;1\r\n%MW101;\r\n", "", "Line 3: " + notAValue.arg("")},
        {"empty label", "%MW100;1\r\n;\r\n%MW102;3\r\n", "",
         "Line 3: \"\" is not a register label such as %MW100"},
        {"wrong after an empty label", "%MW100;1\r\n;\r\n%MW101;3\r\n",
         "Line 4: %MW101 does not follow the line before it (%MW102 expected)", ""},
        {"after the largest label", "%MW2147483647;1\r\n%MW2147483648;1\r\n",
         "Line 3: \"%MW2147483648\" is not a register label such as %MW100", ""},
        {"past the last address", "%MW65535;1\r\n%MW65536;1\r\n", "",
         "Line 2: 2 registers from address 65535 run past address 65535"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = "Num;Value\r\n" + c.lines;
        try {
            const DataFileContent file = ParseDataFileText(bytes);
            EXPECT_TRUE(c.loadRefusal.isEmpty()) << c.name << " loaded";
            TRegisterGrid grid;
            grid.SetRows(file.rows);
            const auto checked = CheckSendGrid(grid);
            const QString* refusal = std::get_if<QString>(&checked);
            EXPECT_EQ(refusal ? *refusal : QString(), c.sendRefusal) << c.name;
        } catch (const DataFileError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.loadRefusal) << c.name;
        }
    }
}

TEST(DataFileTest, AQuoteNeverClosedOnItsLineIsRefused) {
    try {
        ParseDataFileText("Num;Value\r\n%MW1;\"2;\r\n%MW2;3\r\n");
        FAIL() << "loaded";
    } catch (const DataFileError& error) {
        EXPECT_STREQ(error.what(), "Line 2: a double quote is not closed");
    }
}

// A file without its header row still gives its first line to the titles, its first register
// among them, and says so.
TEST(DataFileTest, AFirstLineThatIsARegisterIsReadAsTheTitlesWithAWarning) {
    const DataFileContent file = ParseDataFileText("%MW100;1\r\n%MW101;2\r\n");
    EXPECT_EQ(file.rows, DataRows({{"%MW100", "1"}, {"%MW101", "2"}}));
    EXPECT_EQ(file.warning, "The first line is a register, not the header row: it was read as "
                            "the titles and is not sent: %MW100;1");
    for (const QByteArray& header :
         {QByteArray("Num;Value"), QByteArray("Num;Valeur"), QByteArray(""), QByteArray("%MW;x")})
        EXPECT_TRUE(ParseDataFileText(header + "\r\n%MW1;2\r\n").warning.isEmpty())
            << header.toStdString();
}

// Loading what cannot be read shows why at once and leaves the grid as it was.
TEST(DataFileTest, UnreadableFilesAreRefusedAtOnceAndKeepTheGrid) {
    fixtures::TempDir dir;
    fixtures::WriteFile(dir.File("kept.data"), "Num;Value\r\n%MW7;1\r\n");
    TRegisterGrid grid;
    fixtures::RecordingTransferView view;
    TRegisterTransfer transfer(grid, view);
    ASSERT_TRUE(transfer.LoadBtnClick(QString::fromStdString(dir.File("kept.data"))));
    const DataRows kept = grid.Rows();
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const QString path = QString::fromStdString(dir.File(kind.name)) + ".data";
        kind.make(path, kMaxDocumentFileBytes);
        view.messages.clear();
        fixtures::ExpectQuick([&] { EXPECT_FALSE(transfer.LoadBtnClick(path)) << kind.name; },
                              kind.name);
        ASSERT_EQ(view.messages.size(), 1) << kind.name;
        EXPECT_TRUE(view.messages[0].startsWith(kind.message(path)))
            << view.messages[0].toStdString();
        EXPECT_EQ(grid.Rows(), kept) << kind.name;
    }
    view.messages.clear();
    EXPECT_FALSE(transfer.LoadBtnClick(QString::fromStdString(dir.File("missing.data"))));
    EXPECT_EQ(view.messages,
              QStringList{"File not found: " + QString::fromStdString(dir.File("missing.data"))});
}

} // namespace
