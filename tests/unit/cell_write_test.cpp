#include "execution/typed_write.h"
#include "requests/function_codes.h"
#include "results/cell_write.h"
#include "results/result_table.h"
#include "tests/fixtures/qstring_print.h"
#include "tests/fixtures/records.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

constexpr int kAddress = 100;
constexpr int kRows = 5;

int ColumnOf(const TResultTable& results, const QString& header) {
    for (int column = 0; column < results.ColumnCount(); ++column) {
        if (results.Cell(0, column) == header)
            return column;
    }
    ADD_FAILURE() << "no column " << header.toStdString();
    return -1;
}

// A read of five holding registers (or coils) at 100, every format column of the cases on.
class CellWriteTest : public testing::Test {
protected:
    CellWriteTest() {
        results.SetValueFormats({*ParseValueFormat(u"uint16"), *ParseValueFormat(u"float32-abcd"),
                                 *ParseValueFormat(u"int64-dcba"), *ParseValueFormat(u"ascii")});
    }

    void Show(int function, bool swap = false, const QString& data = "0|0|0|0|0") {
        TRequestRecord record = fixtures::DemoRequest(502, function, kAddress, kRows);
        record.SetInteger(RequestField::SLAVE, 7);
        record.SetBoolean(RequestField::SWAP, swap);
        record.SetString(RequestField::DATA, data);
        record.SetInteger(RequestField::RESULT, 1);
        table.Assign({record});
        results.RefreshResultTable();
    }

    int Column(const QString& header) const { return ColumnOf(results, header); }

    std::optional<CellColumn> Writable(int row, const QString& header) const {
        return WritableCell(results, table.Current(), row, Column(header));
    }

    std::variant<ExecutorRequest, QString> Request(int row, const QString& header,
                                                   const QString& typed) const {
        const std::optional<CellColumn> column = Writable(row, header);
        if (!column)
            return QStringLiteral("not writable");
        return CellWriteRequest(table.Current(), row, *column, typed, decimalPoint);
    }

    // What the device holds after `request`, as the next run reads it back.
    void Hold(const ExecutorRequest& request) {
        const auto words = TypedWriteWords(request);
        ASSERT_TRUE(words.has_value());
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint16_t>>(*words))
            << std::get<QString>(*words).toStdString();
        QStringList data = table.Current().AsString(RequestField::DATA).split(u'|');
        int index = request.address - kAddress;
        for (const std::uint16_t word : std::get<std::vector<std::uint16_t>>(*words))
            data[index++] = QString::number(word);
        table.Edit();
        table.Edited().SetString(RequestField::DATA, data.join(u'|'));
        table.Post();
        results.RefreshResultTable();
    }

    TRequestTable table;
    TResultTable results{table, QLocale::c()};
    QString decimalPoint = QStringLiteral(".");
};

TEST_F(CellWriteTest, OnlyValueCellsOfReadCoilsAndHoldingRegistersTakeAWrite) {
    const struct {
        int function;
        const char* header;
        int row;
        std::optional<CellColumn> column;
    } cases[] = {
        {mbfcReadCoilStatus, "Bit", 0, CellColumn{CellColumn::Kind::Bit, {}}},
        {mbfcReadCoilStatus, "Address", 0, std::nullopt},
        {mbfcReadCoilStatus, "Name", 0, std::nullopt},
        {mbfcReadInputStatus, "Bit", 0, std::nullopt},
        {mbfcReadNHoldingRegister, "Word", 4, CellColumn{CellColumn::Kind::Word, {}}},
        {mbfcReadNHoldingRegister, "Word", 5, std::nullopt},
        {mbfcReadNHoldingRegister, "Word", -1, std::nullopt},
        {mbfcReadNHoldingRegister, "DWord", 0,
         CellColumn{CellColumn::Kind::Format, *ParseWriteFormat(u"int32-cdab")}},
        {mbfcReadNHoldingRegister, "Float", 0,
         CellColumn{CellColumn::Kind::Format, *ParseWriteFormat(u"float32-cdab")}},
        {mbfcReadNHoldingRegister, "Hex", 0, CellColumn{CellColumn::Kind::Hex, {}}},
        {mbfcReadNHoldingRegister, "Binary", 0, CellColumn{CellColumn::Kind::Binary, {}}},
        {mbfcReadNHoldingRegister, "uint16", 0,
         CellColumn{CellColumn::Kind::Format, *ParseWriteFormat(u"uint16")}},
        {mbfcReadNHoldingRegister, "ascii", 0,
         CellColumn{CellColumn::Kind::Format, *ParseWriteFormat(u"ascii")}},
        {mbfcReadNHoldingRegister, "Address", 0, std::nullopt},
        {mbfcReadNHoldingRegister, "Name", 0, std::nullopt},
        {mbfcReadNHoldingRegister, "Last change", 0, std::nullopt},
        {mbfcReadNInputRegister, "Word", 0, std::nullopt},
        // Running a write again would send its own value over the one written.
        {mbfcWriteNRegister, "Word", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        Show(c.function);
        EXPECT_EQ(Writable(c.row, QString::fromLatin1(c.header)), c.column)
            << FunctionName(c.function).toStdString() << " " << c.header << " " << c.row;
    }
}

// Whatever the column and SWAP, the column shows what was typed once the request reads the
// registers back.
TEST_F(CellWriteTest, TheColumnShowsTheTypedValueAfterTheWrite) {
    const struct {
        const char* header;
        bool swap;
        int row;
        const char* typed;
        int function;
        const char* shown;
    } cases[] = {
        {"Word", false, 1, "-2", mbfcWrite1Register, "-2"},
        {"Word", true, 1, "-2", mbfcWrite1Register, "-2"},
        {"Word", false, 0, "65535", mbfcWrite1Register, "-1"},
        {"Word", true, 0, " 258 ", mbfcWrite1Register, "258"},
        {"DWord", false, 3, "-100000", mbfcWriteNRegister, "-100000"},
        {"DWord", true, 0, "2147483647", mbfcWriteNRegister, "2147483647"},
        {"Float", false, 0, "1.5", mbfcWriteNRegister, "1.5"},
        {"Float", true, 2, "-0.125", mbfcWriteNRegister, "-0.125"},
        {"Hex", false, 0, "ab12", mbfcWrite1Register, "AB12"},
        {"Hex", true, 4, "1", mbfcWrite1Register, "0001"},
        {"Binary", false, 0, "101", mbfcWrite1Register, "0000000000000101"},
        {"Binary", true, 0, "1000000000000001", mbfcWrite1Register, "1000000000000001"},
        {"uint16", true, 0, "40000", mbfcWrite1Register, "40000"},
        {"float32-abcd", false, 0, "-2.25", mbfcWriteNRegister, "-2.25"},
        {"float32-abcd", true, 0, "-2.25", mbfcWriteNRegister, "-2.25"},
        {"int64-dcba", true, 1, "-5", mbfcWriteNRegister, "-5"},
        {"ascii", false, 0, "Hi", mbfcWrite1Register, "Hi"},
        {"ascii", true, 0, "Hi", mbfcWrite1Register, "Hi"},
        // The cell shows a register's two characters; the rest fill the next rows.
        {"ascii", true, 0, "Hey", mbfcWriteNRegister, "He"},
    };
    for (const auto& c : cases) {
        const QString header = QString::fromLatin1(c.header);
        SCOPED_TRACE(testing::Message() << c.header << (c.swap ? " swapped " : " ") << c.typed);
        Show(mbfcReadNHoldingRegister, c.swap);
        const auto write = Request(c.row, header, QString::fromLatin1(c.typed));
        ASSERT_TRUE(std::holds_alternative<ExecutorRequest>(write))
            << std::get<QString>(write).toStdString();
        const ExecutorRequest& request = std::get<ExecutorRequest>(write);
        EXPECT_EQ(request.function, c.function);
        EXPECT_EQ(request.address, kAddress + c.row);
        EXPECT_EQ(request.slave, 7);
        EXPECT_EQ(request.port, 502);
        EXPECT_EQ(request.ip, fixtures::DemoDevice::kHost);
        Hold(request);
        EXPECT_EQ(results.Cell(c.row + 1, Column(header)), QString::fromLatin1(c.shown));
    }
}

TEST_F(CellWriteTest, AFormatTheWritePathKnowsGoesAsTyped) {
    const struct {
        const char* header;
        bool swap;
        const char* typed;
        const char* writeAs;
        const char* writeValue;
    } cases[] = {
        {"DWord", false, "-100000", "int32-cdab", "-100000"},
        {"DWord", true, "-100000", "int32-dcba", "-100000"},
        {"Float", true, " 1.5", "float32-dcba", " 1.5"},
        {"float32-abcd", true, "2", "float32-badc", "2"},
        {"int64-dcba", true, "2", "int64-cdab", "2"},
        {"ascii", false, "Hi", "ascii", "Hi"},
        // Words no format name carries go as the words the device is to hold.
        {"ascii", true, "Hi", "uint16", "26952"},
        {"Word", false, "-1", "uint16", "65535"},
        {"Hex", true, "00FF", "uint16", "65280"},
    };
    for (const auto& c : cases) {
        Show(mbfcReadNHoldingRegister, c.swap);
        const auto write = Request(0, QString::fromLatin1(c.header), QString::fromLatin1(c.typed));
        ASSERT_TRUE(std::holds_alternative<ExecutorRequest>(write)) << c.header;
        EXPECT_EQ(std::get<ExecutorRequest>(write).writeAs, c.writeAs) << c.header;
        EXPECT_EQ(std::get<ExecutorRequest>(write).writeValue, c.writeValue) << c.header;
    }
}

TEST_F(CellWriteTest, TheSystemsDecimalPointIsTheFloatColumnsOwn) {
    TResultTable french(table, QLocale(QLocale::French));
    french.SetValueFormats({*ParseValueFormat(u"float64-abcd")});
    Show(mbfcReadNHoldingRegister);
    french.RefreshResultTable();
    for (const char* header : {"Float", "float64-abcd"}) {
        const std::optional<CellColumn> column =
            WritableCell(french, table.Current(), 0, ColumnOf(french, QString::fromLatin1(header)));
        ASSERT_TRUE(column) << header;
        EXPECT_TRUE(CellWriteRangeText(*column, ",").contains(u',')) << header;
        const auto write = CellWriteRequest(table.Current(), 0, *column, "-1,25", ",");
        ASSERT_TRUE(std::holds_alternative<ExecutorRequest>(write)) << header;
        EXPECT_EQ(std::get<ExecutorRequest>(write).writeValue, "-1.25") << header;
    }
}

TEST_F(CellWriteTest, ACoilTakesZeroOrOne) {
    Show(mbfcReadCoilStatus, false, "0|0|0|0|0");
    for (const int value : {0, 1}) {
        const auto write = Request(2, "Bit", QString::number(value));
        ASSERT_TRUE(std::holds_alternative<ExecutorRequest>(write));
        const ExecutorRequest& request = std::get<ExecutorRequest>(write);
        EXPECT_EQ(request.function, mbfcWriteCoil);
        EXPECT_EQ(request.address, kAddress + 2);
        EXPECT_EQ(request.value, static_cast<float>(value));
        EXPECT_TRUE(request.writeAs.isEmpty());
    }
    EXPECT_EQ(std::get<QString>(Request(0, "Bit", "2")), "Value 2 out of range (0 to 1)");
    EXPECT_EQ(std::get<QString>(Request(0, "Bit", "on")), "Value needs a whole number from 0 to 1");
    EXPECT_EQ(CellWriteRangeText(*Writable(0, "Bit"), "."), "0 to 1");
}

TEST_F(CellWriteTest, RefusalsNameTheFieldAndItsRange) {
    const struct {
        const char* header;
        int row;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"Word", 0, "65536", "Value 65536 out of range (-32768 to 65535)"},
        {"Word", 0, "-32769", "Value -32769 out of range (-32768 to 65535)"},
        {"Word", 0, "1.5", "Value needs a whole number from -32768 to 65535"},
        {"Word", 0, "", "Value needs a whole number from -32768 to 65535"},
        {"Hex", 0, "10000", "Value needs a hexadecimal number from 0000 to FFFF"},
        {"Hex", 0, "-1", "Value needs a hexadecimal number from 0000 to FFFF"},
        {"Hex", 0, "G", "Value needs a hexadecimal number from 0000 to FFFF"},
        {"Binary", 0, "12",
         "Value needs a binary number from 0000000000000000 to 1111111111111111"},
        {"Binary", 0, "10000000000000000",
         "Value needs a binary number from 0000000000000000 to 1111111111111111"},
        {"DWord", 0, "2147483648",
         "\"2147483648\" is not a whole number from -2147483648 to "
         "2147483647"},
        {"Float", 0, "1e39", "Value 1e39 out of range (-3.4028235E38 to 3.4028235E38)"},
        {"ascii", 0, "\xC3\xA9",
         "Character 1 of the text, \"\xC3\xA9\" (U+00E9), is not printable ASCII"},
        // The run again would not show registers past the request's last row.
        {"DWord", 4, "1", "The value needs 2 registers; the request reads 1 from this row on"},
        {"int64-dcba", 2, "1", "The value needs 4 registers; the request reads 3 from this row on"},
        {"ascii", 4, "abc", "The value needs 2 registers; the request reads 1 from this row on"},
    };
    Show(mbfcReadNHoldingRegister);
    for (const auto& c : cases) {
        const auto write =
            Request(c.row, QString::fromLatin1(c.header), QString::fromUtf8(c.typed));
        ASSERT_TRUE(std::holds_alternative<QString>(write)) << c.header << " " << c.typed;
        EXPECT_EQ(std::get<QString>(write), QString::fromUtf8(c.refusal));
    }
}

TEST_F(CellWriteTest, TheRangeShownIsTheOneTaken) {
    Show(mbfcReadNHoldingRegister);
    const std::pair<const char*, const char*> cases[] = {
        {"Word", "-32768 to 65535"},
        {"Hex", "0000 to FFFF"},
        {"Binary", "0000000000000000 to 1111111111111111"},
        {"DWord", "-2147483648 to 2147483647"},
        {"uint16", "0 to 65535"},
    };
    for (const auto& [header, range] : cases)
        EXPECT_EQ(CellWriteRangeText(*Writable(0, QString::fromLatin1(header)), "."), range)
            << header;
}

TEST_F(CellWriteTest, TheRequestsOwnFieldsAreCheckedAsForEveryRun) {
    TRequestRecord record = fixtures::DemoRequest(502, mbfcReadNHoldingRegister, 65535, 2);
    const CellColumn word{CellColumn::Kind::Word, {}};
    EXPECT_EQ(std::get<QString>(CellWriteRequest(record, 1, word, "1", ".")),
              "Address 65536 out of range (0 to 65535)");
    EXPECT_TRUE(
        std::holds_alternative<ExecutorRequest>(CellWriteRequest(record, 0, word, "1", ".")));
    record.SetInteger(RequestField::SLAVE, 0);
    EXPECT_EQ(std::get<QString>(CellWriteRequest(record, 0, word, "1", ".")),
              "Slave 0 out of range (1 to 255)");
}

} // namespace
