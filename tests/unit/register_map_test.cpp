#include "maps/register_map.h"
#include "platform/file_read.h"
#include "requests/function_codes.h"
#include "requests/request_file.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What a request reads: its function, first address and count.
struct Read {
    int function;
    int address;
    int length;
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* out) {
    *out << "{" << read.function << ", " << read.address << ", " << read.length << "}";
}

std::vector<Read> Reads(const QList<TRequestRecord>& records) {
    std::vector<Read> reads;
    for (const TRequestRecord& record : records)
        reads.push_back({RequestFunctionPosition(record.AsString(RequestField::FUNCTION)),
                         record.AsInteger(RequestField::ADDRESS),
                         record.AsInteger(RequestField::LENGTH)});
    return reads;
}

QList<TRequestRecord> Import(const QByteArray& csv, std::vector<MapProblem>* problems = nullptr) {
    MapImport imported = ReadRegisterMap(csv);
    QList<TRequestRecord> records = MapRequests(imported.rows, MapTarget{}, imported.problems);
    if (problems)
        *problems = imported.problems;
    return records;
}

std::vector<int> ProblemLines(const std::vector<MapProblem>& problems) {
    std::vector<int> lines;
    for (const MapProblem& problem : problems)
        lines.push_back(problem.line);
    return lines;
}

struct LayoutCase {
    const char* name;
    QByteArray csv;
};

// The same three rows, whatever the column order, separator, quoting and encoding.
const LayoutCase kLayouts[] = {
    {"commas", "name,address,type,function,count,unit,scale\n"
               "Temp °C,0,float32-abcd,holding,2,°C,0.1\n"
               "Flow,2,uint16,holding,1,m3/h,\n"
               "Pump,5,bit,coil,1,,\n"},
    {"columns in another order and other words",
     "Register Kind;Unit;Data Type;Address;Tag;Count;Scale\r\n"
     "Holding Register;°C;REAL;0;Temp °C;2;0,1\r\n"
     "holding register;m3/h;WORD;2;Flow;;\r\n"
     "coils;;BOOL;5;Pump;;\r\n"},
    {"quoted cells", "\"name\",\"address\",\"type\",\"function\",\"count\",\"unit\",\"scale\"\n"
                     "\"Temp °C\",\"0\",\"float32-abcd\",\"3\",\"2\",\"°C\",\"0.1\"\n"
                     "\"Flow\",\"2\",\"uint16\",\"ReadNHoldingRegister\",\"1\",\"m3/h\",\"\"\n"
                     "\"Pump\",\"5\",\"\",\"ReadCoilStatus=1\",\"\",\"\",\"\"\n"},
    {"UTF-8 with byte order mark", "\xEF\xBB\xBFname,address,type,function,count,unit,scale\n"
                                   "Temp °C,0,float32-abcd,holding,2,°C,0.1\n"
                                   "Flow,2,uint16,holding,1,m3/h,\n"
                                   "Pump,5,bit,coil,1,,\n"},
    {"Windows-1252", "name;address;type;function;count;unit;scale\r\n"
                     "Temp \xB0"
                     "C;0;float32-abcd;holding;2;\xB0"
                     "C;0,1\r\n"
                     "Flow;2;uint16;holding;1;m3/h;\r\n"
                     "Pump;5;bit;coil;1;;\r\n"},
};

class MapLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(MapLayouts, GiveTheSameRows) {
    const MapImport imported = ReadRegisterMap(GetParam().csv);
    ASSERT_TRUE(imported.problems.empty()) << imported.problems.front().reason.toStdString();
    ASSERT_EQ(imported.rows.size(), 3u);
    const MapRow& temperature = imported.rows[0];
    EXPECT_EQ(temperature.name, QString::fromUtf8("Temp °C"));
    EXPECT_EQ(temperature.function, mbfcReadNHoldingRegister);
    EXPECT_EQ(temperature.address, 0);
    EXPECT_EQ(temperature.count, 2);
    ASSERT_TRUE(temperature.format);
    EXPECT_EQ(WriteFormatName(*temperature.format), "float32-abcd");
    EXPECT_EQ(temperature.unit, QString::fromUtf8("°C"));
    EXPECT_EQ(temperature.scale, "0.1");
    EXPECT_EQ(imported.rows[1].scale, "");
    EXPECT_EQ(imported.rows[2].function, mbfcReadCoilStatus);
    EXPECT_FALSE(imported.rows[2].format);
    EXPECT_EQ(imported.rows[2].line, 4);
}

// The case's name with every character a test name cannot hold as "_".
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& row) {
    std::string name;
    for (const char c : std::string(row.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Maps, MapLayouts, testing::ValuesIn(kLayouts), CaseName<LayoutCase>);

struct BlockCase {
    const char* name;
    QByteArray rows; // after the header "name,address,type,function,count"
    std::vector<Read> reads;
};

QByteArray Registers(int from, int to, const char* function) {
    QByteArray rows;
    for (int address = from; address <= to; ++address)
        rows += "r" + QByteArray::number(address) + "," + QByteArray::number(address) + ",uint16," +
                function + ",1\n";
    return rows;
}

const BlockCase kBlocks[] = {
    {"contiguous rows make one read",
     "a,10,uint16,holding,1\nb,11,float32-cdab,holding,2\n",
     {{mbfcReadNHoldingRegister, 10, 3}}},
    {"a gap ends a block",
     "a,10,uint16,holding,1\nb,12,uint16,holding,1\n",
     {{mbfcReadNHoldingRegister, 10, 1}, {mbfcReadNHoldingRegister, 12, 1}}},
    {"rows out of order are sorted",
     "b,11,uint16,input,1\na,10,uint16,input,1\n",
     {{mbfcReadNInputRegister, 10, 2}}},
    {"another function ends a block",
     "a,10,uint16,holding,1\nb,11,uint16,input,1\n",
     {{mbfcReadNHoldingRegister, 10, 1}, {mbfcReadNInputRegister, 11, 1}}},
    {"125 registers fill one read",
     Registers(0, 124, "holding"),
     {{mbfcReadNHoldingRegister, 0, 125}}},
    {"the 126th register starts the next",
     Registers(0, 125, "holding"),
     {{mbfcReadNHoldingRegister, 0, 125}, {mbfcReadNHoldingRegister, 125, 1}}},
    {"a value is never split over two reads",
     Registers(0, 123, "holding") + "f,124,float64-abcd,holding,4\n",
     {{mbfcReadNHoldingRegister, 0, 124}, {mbfcReadNHoldingRegister, 124, 4}}},
    {"coils go up to 250",
     "c,0,bit,coil,250\nd,250,bit,coil,1\n",
     {{mbfcReadCoilStatus, 0, 250}, {mbfcReadCoilStatus, 250, 1}}},
    {"the last register", "a,65535,uint16,holding,1\n", {{mbfcReadNHoldingRegister, 65535, 1}}},
};

class MapBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(MapBlocks, SplitAtGapsFunctionsAndLimits) {
    std::vector<MapProblem> problems;
    const QList<TRequestRecord> records =
        Import("name,address,type,function,count\n" + GetParam().rows, &problems);
    EXPECT_TRUE(problems.empty()) << problems.front().reason.toStdString();
    EXPECT_EQ(Reads(records), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(Maps, MapBlocks, testing::ValuesIn(kBlocks), CaseName<BlockCase>);

TEST(MapImport, BadLinesAreReportedByNumberAndTheRestImported) {
    const struct {
        QByteArray line;
        const char* reason;
    } bad[] = {
        {"a,70000,uint16,holding,1", "Address 70000 out of range (0 to 65535)"},
        {"a,-1,uint16,holding,1", "Address -1 out of range (0 to 65535)"},
        {"a,x1,uint16,holding,1", "Address is no integer: 'x1'"},
        {"a,1,uint16,holding,126", "Count 126 out of range (1 to 125)"},
        {"a,1,uint16,holding,0", "Count 0 out of range (1 to 125)"},
        {"a,1,float32-abcd,holding,3", "Count 3 is no multiple of the 2 registers of float32-abcd"},
        {"a,65535,float32-abcd,holding,2", "Address 65535 and count 2 pass address 65535"},
        {"a,1,uint7,holding,1", "Unknown type 'uint7'"},
        {"a,1,uint16,flux,1", "Unknown function or register kind 'flux'"},
        {"a,1,uint16,WriteNRegister,1", "'WriteNRegister' is no read of coils or registers"},
        {"a,1,float32-abcd,coil,1", "Type 'float32-abcd' is no type of a coil"},
        {"a|b,1,uint16,holding,1", "Name holds '|': 'a|b'"},
        {"a,1,uint16,holding,1,m|s", "Unit holds '|': 'm|s'"},
        {"a,1,uint16,holding,1,kg,0", "Scale is no number other than 0: '0'"},
        {"a,1,uint16,holding,1,kg,big", "Scale is no number other than 0: 'big'"},
    };
    QByteArray csv = "name,address,type,function,count,unit,scale\n"
                     "good,100,uint16,holding,1,,\n";
    for (const auto& line : bad)
        csv += line.line + "\n";
    csv += "also good,101,uint16,holding,1,,\n";
    std::vector<MapProblem> problems;
    const QList<TRequestRecord> records = Import(csv, &problems);
    EXPECT_EQ(Reads(records), (std::vector<Read>{{mbfcReadNHoldingRegister, 100, 2}}));
    ASSERT_EQ(problems.size(), std::size(bad));
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_EQ(problems[i].line, static_cast<int>(i) + 3);
        EXPECT_EQ(problems[i].reason, bad[i].reason) << bad[i].line.toStdString();
    }
}

TEST(MapImport, OverlappingRowsAreLeftOutWithTheLineTheyOverlap) {
    std::vector<MapProblem> problems;
    const QList<TRequestRecord> records = Import("name,address,type,function\n"
                                                 "a,10,float32-abcd,holding\n"
                                                 "b,11,uint16,holding\n"
                                                 "c,11,uint16,input\n",
                                                 &problems);
    EXPECT_EQ(Reads(records), (std::vector<Read>{{mbfcReadNHoldingRegister, 10, 2},
                                                 {mbfcReadNInputRegister, 11, 1}}));
    ASSERT_EQ(ProblemLines(problems), std::vector<int>{3});
    EXPECT_EQ(problems[0].reason, "Address 11 overlaps the row of line 2");
}

TEST(MapImport, HeaderWithoutAddressOrFunctionImportsNothing) {
    for (const QByteArray& csv : {QByteArray("name,type,function\na,uint16,holding\n"),
                                  QByteArray("name;address;type\na;1;uint16\n"), QByteArray()}) {
        const MapImport imported = ReadRegisterMap(csv);
        EXPECT_TRUE(imported.rows.empty());
        EXPECT_EQ(ProblemLines(imported.problems), std::vector<int>{1});
    }
}

// A header that names a column twice, or a quote left open, would have the import guess: the
// first of two address columns, or the rest of the file as one cell.
TEST(MapImport, AmbiguousHeadersAndOpenQuotesAreRefusedWithTheirLine) {
    const struct {
        const char* what;
        QByteArray csv;
        int line;
        const char* reason;
        std::size_t rows;
    } cases[] = {
        {"the same name", "name,address,function,address\na,1,holding,2\n", 1,
         "Columns 'address' and 'address' are the same column", 0},
        {"two names of one column", "Tag;Address;Register Kind;Register\na;1;holding;2\n", 1,
         "Columns 'Address' and 'Register' are the same column", 0},
        {"a quote open in the header", "name,\"address,function\na,1,holding\n", 1,
         "A double quote is not closed before the end of the file", 0},
        {"a quote open in a row",
         "name,address,function\n"
         "kept,1,holding\n"
         "\"open,2,holding\n"
         "swallowed,3,holding\n",
         3, "A double quote is not closed before the end of the file", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MapImport imported = ReadRegisterMap(c.csv);
        EXPECT_EQ(imported.rows.size(), c.rows);
        ASSERT_EQ(ProblemLines(imported.problems), std::vector<int>{c.line});
        EXPECT_EQ(imported.problems.front().reason, c.reason);
    }
}

// A map file is read as every file the user names: what is no regular file, or is over the cap,
// is refused before it is opened or read whole.
TEST(MapImport, AFileThatCannotBeReadWholeIsRefused) {
    const QTemporaryDir dir;
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        SCOPED_TRACE(kind.name);
        const QString path = dir.filePath(QStringLiteral("%1.csv").arg(kind.name));
        kind.make(path, kMaxDocumentFileBytes);
        try {
            ReadRegisterMapFile(path);
            ADD_FAILURE() << "read";
        } catch (const FileReadError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(kind.message(path)))
                << error.what();
        }
    }
    EXPECT_THROW(ReadRegisterMapFile(dir.filePath("missing.csv")), FileReadError);
    fixtures::WriteAll(dir.filePath("map.csv"), "name,address,function\na,1,holding\n");
    EXPECT_EQ(ReadRegisterMapFile(dir.filePath("map.csv")).rows.size(), 1u);
}

TEST(MapImport, LinesAreCountedAcrossBlankLinesAndQuotedBreaks) {
    std::vector<MapProblem> problems;
    Import("name,address,type,function\n"
           "\n"
           "\"two\nlines\",1,uint16,holding\n"
           "bad,1,uint16,nothing\n",
           &problems);
    EXPECT_EQ(ProblemLines(problems), std::vector<int>{5});
}

TEST(MapImport, RowsAreNamedOnTheirFirstRegister) {
    const QList<TRequestRecord> records = Import("name,address,type,function\n"
                                                 "Level,20,float32-cdab,input\n"
                                                 "Mode,22,uint16,input\n");
    ASSERT_EQ(records.size(), 1);
    const TRequestRecord& record = records.front();
    EXPECT_EQ(record.AsString(RequestField::NAME_RESULT), "Level| |Mode");
    EXPECT_EQ(record.AsString(RequestField::NAME), "Level .. Mode");
    EXPECT_EQ(record.AsString(RequestField::IP), "127.0.0.1");
    EXPECT_EQ(record.AsInteger(RequestField::PORT), 502);
    EXPECT_EQ(record.AsInteger(RequestField::SLAVE), 1);
}

TEST(MapImport, RoundTripThroughExportGivesTheSameRows) {
    const QByteArray csv = "name;address;type;function;count;unit;scale\n"
                           "Temp, inside;0;float32-abcd;holding;2;°C;0.1\n"
                           "\"Semi; colon\";2;int16;holding;1;;\n"
                           "Text;3;ascii;holding;4;;\n"
                           "Pump;5;bit;coil;1;;\n"
                           "Door;6;;discrete input;1;;\n"
                           "Power;100;uint32-dcba;input;2;kW h;1e-3\n"
                           "\"Pipe 2\"\"\";200;uint16;input;1;\"\"\"\";\n";
    const MapImport first = ReadRegisterMap(csv);
    ASSERT_TRUE(first.problems.empty()) << first.problems.front().reason.toStdString();
    std::vector<MapProblem> problems;
    // Through a request file, as the requests are kept.
    const QList<TRequestRecord> saved =
        ParseRequestFile(FormatRequestFile(MapRequests(first.rows, MapTarget{}, problems))).records;
    const QByteArray exported = RegisterMapCsv(saved);
    const MapImport second = ReadRegisterMap(exported);
    ASSERT_TRUE(second.problems.empty()) << exported.toStdString();
    std::vector<MapRow> sorted = first.rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const MapRow& a, const MapRow& b) {
        return std::pair(a.function, a.address) < std::pair(b.function, b.address);
    });
    EXPECT_EQ(second.rows, sorted) << exported.toStdString();
}

TEST(MapExport, RequestsWithoutMapRowsGiveOneRowPerItemAndOthersNone) {
    TRequestRecord read;
    read.SetString(RequestField::FUNCTION, QStringLiteral("ReadNInputRegister"));
    read.SetInteger(RequestField::ADDRESS, 7);
    read.SetInteger(RequestField::LENGTH, 2);
    read.SetString(RequestField::NAME_RESULT, QStringLiteral("first|second"));
    TRequestRecord write = read;
    write.SetString(RequestField::FUNCTION, QStringLiteral("WriteNRegister"));
    EXPECT_EQ(RegisterMapCsv({read, write}), "name,address,type,function,count,unit,scale\r\n"
                                             "first,7,uint16,input register,1,,\r\n"
                                             "second,8,uint16,input register,1,,\r\n");
}

} // namespace
