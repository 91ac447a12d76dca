#include "results/result_table.h"
#include "results/row_readings.h"

#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

struct Request {
    QString function = "ReadNHoldingRegister";
    int address = 100;
    int length = 2;
    QString data;
    int result = 1;
    bool swap = false;
    QString names;
    QString stamps;
    std::vector<RowReading> readings;

    Request& Function(const char* text) { return Set(function, QString::fromUtf8(text)); }
    Request& Address(int value) { return Set(address, value); }
    Request& Length(int value) { return Set(length, value); }
    Request& Data(const char* text) { return Set(data, QString::fromUtf8(text)); }
    Request& Result(int value) { return Set(result, value); }
    Request& Swap(bool value) { return Set(swap, value); }
    Request& Names(const char* text) { return Set(names, QString::fromUtf8(text)); }
    Request& Stamps(const char* text) { return Set(stamps, QString::fromUtf8(text)); }
    // "OFFSET TYPE COUNT SCALE UNIT" per reading.
    Request& Readings(std::initializer_list<const char*> entries) {
        for (const char* entry : entries)
            readings.push_back(*ParseRowReadingEntry(QString::fromUtf8(entry)));
        return *this;
    }

private:
    template <typename Field, typename Value>
    Request& Set(Field& field, Value value) {
        field = value;
        return *this;
    }
};

class FakeView : public TResultTableView {
public:
    void ResultTableChanged() override { ++changes; }
    std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                      const QString& text) override {
        asked << caption << prompt << text;
        return answer;
    }

    int changes = 0;
    QStringList asked;
    std::optional<QString> answer;
};

class ResultTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.Open();
        results.SetView(&view);
    }

    void Show(const Request& request) {
        table.Append();
        TRequestRecord& record = table.Edited();
        record.SetString(RequestField::FUNCTION, request.function);
        record.SetInteger(RequestField::ADDRESS, request.address);
        record.SetInteger(RequestField::LENGTH, request.length);
        record.SetString(RequestField::DATA, request.data);
        record.SetInteger(RequestField::RESULT, request.result);
        record.SetBoolean(RequestField::SWAP, request.swap);
        record.SetString(RequestField::NAME_RESULT, request.names);
        record.SetString(RequestField::LAST_CHANGE, request.stamps);
        SetRecordRowReadings(record, request.readings);
        table.Post();
        results.RefreshResultTable();
    }

    QStringList Row(int row) const {
        QStringList cells;
        for (int column = 0; column < results.ColumnCount(); ++column)
            cells << results.Cell(row, column);
        return cells;
    }

    QStringList Column(int column) const {
        QStringList cells;
        for (int row = 1; row < results.RowCount(); ++row)
            cells << results.Cell(row, column);
        return cells;
    }

    TRequestTable table;
    TResultTable results{table, QLocale(QLocale::English, QLocale::UnitedKingdom)};
    FakeView view;
};

const QStringList kRegisterHeader{"Address", "Word",   "DWord", "Float",
                                  "Hex",     "Binary", "Name",  "Last change"};
const QStringList kBitHeader{"Address", "Bit", "Name", "Last change"};

} // namespace

TEST_F(ResultTableTest, RegisterReadings) {
    const struct {
        const char* data;
        bool swap;
        QStringList row1;
        QStringList row2;
    } cases[] = {
        // The first register is the low word; the last has no second register to pair with.
        {"1|65535",
         false,
         {"%MW100", "1", "-65535", "NaN", "0001", "0000000000000001", "", "-"},
         {"%MW101", "-1", "", "", "FFFF", "1111111111111111", "", "-"}},
        {"1|-1",
         false,
         {"%MW100", "1", "-65535", "NaN", "0001", "0000000000000001", "", "-"},
         {"%MW101", "-1", "", "", "FFFF", "1111111111111111", "", "-"}},
        {"1|65535",
         true,
         {"%MW100", "256", "-65280", "NaN", "0100", "0000000100000000", "", "-"},
         {"%MW101", "-1", "", "", "FFFF", "1111111111111111", "", "-"}},
        {"0|16256",
         false,
         {"%MW100", "0", "1065353216", "1", "0000", "0000000000000000", "", "-"},
         {"%MW101", "16256", "", "", "3F80", "0011111110000000", "", "-"}},
    };
    for (const auto& c : cases) {
        Show(Request().Data(c.data).Swap(c.swap));
        SCOPED_TRACE(c.data);
        EXPECT_EQ(Row(0), kRegisterHeader);
        EXPECT_EQ(results.RowCount(), 3);
        EXPECT_EQ(Row(1), c.row1);
        EXPECT_EQ(Row(2), c.row2);
    }
}

TEST_F(ResultTableTest, FloatUsesTheDecimalSeparatorOfTheLocale) {
    TResultTable german(table, QLocale(QLocale::German, QLocale::Germany));
    // 0x0000 0xC020 is -2.5.
    Show(Request().Length(1).Data("0|49184"));
    german.RefreshResultTable();
    EXPECT_EQ(german.Cell(1, 3), "-2,5");
}

TEST_F(ResultTableTest, CoilRead) {
    Show(Request().Function("ReadCoilStatus").Address(0).Length(3).Data("1|0|1"));
    EXPECT_EQ(Row(0), kBitHeader);
    EXPECT_EQ(Column(0), QStringList({"%M0", "%M1", "%M2"}));
    EXPECT_EQ(Column(1), QStringList({"1", "0", "1"}));
    EXPECT_EQ(Column(3), QStringList({"-", "-", "-"}));
}

TEST_F(ResultTableTest, WritesShowTheirRowsWithoutValues) {
    const struct {
        const char* function;
        QStringList header;
        QStringList addresses;
        QStringList names;
    } cases[] = {
        {"WriteCoil", kBitHeader, {}, {}},
        {"WriteNCoil", kBitHeader, {}, {}},
        {"Write1Register", kRegisterHeader, {"%MW100", "%MW101"}, {"a", "b"}},
        {"WriteNRegister", kRegisterHeader, {"%MW100", "%MW101"}, {"a", "b"}},
    };
    for (const auto& c : cases) {
        Show(Request().Function(c.function).Names("a|b"));
        SCOPED_TRACE(c.function);
        EXPECT_EQ(Row(0), c.header);
        EXPECT_EQ(results.RowCount(), c.addresses.size() + 1);
        EXPECT_EQ(Column(0), c.addresses);
        EXPECT_EQ(Column(6), c.names);
        EXPECT_EQ(Column(1), QStringList(c.addresses.size(), QString()));
    }
}

TEST_F(ResultTableTest, FailedReadShowsAddressesAndRegisterNamesOnly) {
    Show(Request().Function("ReadInputStatus").Data("").Result(3).Names("a|b"));
    EXPECT_EQ(Row(1), QStringList({"%M100", "", "", ""}));
    EXPECT_EQ(results.Icon(), Outcome::NotReached);
    Show(Request().Function("ReadNInputRegister").Data("").Result(3).Names("a|b"));
    EXPECT_EQ(Row(2), QStringList({"%MW101", "", "", "", "", "", "b", ""}));
}

TEST_F(ResultTableTest, OutcomeSelectsIconAndMinusOneHidesTheValues) {
    const struct {
        int result;
        Outcome icon;
        int rows;
    } cases[] = {{-1, Outcome::Failed, 0},   {0, Outcome::Failed, 3},    {1, Outcome::Success, 3},
                 {2, Outcome::Executing, 3}, {4, Outcome::Exception, 3}, {7, Outcome::Failed, 3}};
    for (const auto& c : cases) {
        Show(Request().Data("1|2").Result(c.result));
        EXPECT_EQ(results.Icon(), c.icon) << c.result;
        EXPECT_EQ(results.RowCount(), c.rows) << c.result;
        EXPECT_EQ(results.ColumnCount(), c.rows == 0 ? 0 : 8) << c.result;
    }
}

TEST_F(ResultTableTest, EmptyRequestTableEmptiesButKeepsTheIcon) {
    EXPECT_EQ(results.Icon(), std::nullopt);
    Show(Request().Data("1|2").Result(4));
    table.Delete();
    results.RefreshResultTable();
    EXPECT_EQ(results.RowCount(), 0);
    EXPECT_EQ(results.ColumnCount(), 0);
    EXPECT_EQ(results.Icon(), Outcome::Exception);
    EXPECT_EQ(view.changes, 2);
}

TEST_F(ResultTableTest, NamesSkipEmptyEntriesAndLeadingBlanks) {
    const struct {
        const char* names;
        QStringList shown;
    } cases[] = {
        {"Pump| |Valve", {"Pump", "", "Valve"}},
        {"  Pump||Valve", {"Pump", "Valve", ""}},
        // A "|" inside a stored name moves the following names down.
        {"Pump|a|b|Valve", {"Pump", "a", "b"}},
    };
    for (const auto& c : cases) {
        Show(Request().Length(3).Data("1|2|3").Names(c.names));
        EXPECT_EQ(Column(6), c.shown) << c.names;
    }
}

TEST_F(ResultTableTest, NamingARowStoresEveryName) {
    const struct {
        const char* entered;
        const char* stored;
    } cases[] = {
        {"Fan", "Pump|Fan|Valve"},
        {"  Fan", "Pump|Fan|Valve"},
        {"", "Pump| |Valve"},
        {"In|Out", "Pump|In\u00A6Out|Valve"},
    };
    for (const auto& c : cases) {
        Show(Request().Length(3).Data("1|2|3").Names("Pump| |Valve"));
        view.answer = QString::fromUtf8(c.entered);
        view.asked.clear();
        results.ResultRegisterSGridDblClick(2);
        EXPECT_EQ(view.asked, QStringList({"Prompt", "Enter a name", ""}));
        EXPECT_EQ(table.AsString(RequestField::NAME_RESULT), QString::fromUtf8(c.stored));
        results.RefreshResultTable();
        EXPECT_EQ(Column(6).size(), 3) << c.entered;
    }
}

TEST_F(ResultTableTest, NamingAsksWithTheShownNameAndMayBeCancelled) {
    Show(Request().Length(2).Data("1|2").Names("Pump| Fan"));
    results.ResultRegisterSGridDblClick(2);
    EXPECT_EQ(view.asked.value(2), "Fan");
    EXPECT_EQ(table.AsString(RequestField::NAME_RESULT), "Pump| Fan");
    for (const int row : {0, 3}) {
        view.asked.clear();
        results.ResultRegisterSGridDblClick(row);
        EXPECT_TRUE(view.asked.isEmpty()) << row;
    }
}

TEST_F(ResultTableTest, NamingNeedsAValueRowAndAHeader) {
    view.answer = "x";
    Show(Request().Function("WriteNCoil").Names("a"));
    results.ResultRegisterSGridDblClick(1);
    Show(Request().Result(-1).Names("a"));
    results.ResultRegisterSGridDblClick(1);
    EXPECT_TRUE(view.asked.isEmpty());
}

TEST_F(ResultTableTest, UnknownFunctionKeepsThePreviousShape) {
    Show(Request().Function("ReadCoilStatus").Length(3).Data("1|0|1").Names("a|b|c"));
    Show(Request().Function("Bogus").Address(7).Length(1).Names("x|y|z"));
    EXPECT_EQ(Row(0), kBitHeader);
    // Rows without a value empty the bit layout's name cells.
    EXPECT_EQ(Row(1), QStringList({"7", "", "", ""}));
    EXPECT_EQ(Column(0), QStringList({"7", "8", "9"}));
    table.Open();
    results.RefreshResultTable();
    Show(Request().Function("Bogus"));
    EXPECT_EQ(results.RowCount(), 0);
    EXPECT_EQ(results.NameColumn(), -1);
}

TEST_F(ResultTableTest, AnEntryThatIsNoIntegerEndsTheFill) {
    Show(Request().Function("ReadCoilStatus").Length(4).Data("1|0|x|1").Names("a|b|c|d"));
    // The bad entry ends the fill; the names stay.
    EXPECT_EQ(Column(1), QStringList({"1", "0", "", ""}));
    EXPECT_EQ(Column(2), QStringList({"a", "b", "c", "d"}));
}

TEST_F(ResultTableTest, LastChangeShowsReadableStamps) {
    Show(Request().Length(3).Data("1|2|3").Stamps("45418.5|x"));
    EXPECT_EQ(Column(7), QStringList({"06/05/2024 12:00:00", "-", "-"}));
}

TEST_F(ResultTableTest, RowsFollowLengthWithinBounds) {
    const struct {
        int length;
        const char* data;
        int rows;
        const char* lastDWord;
    } cases[] = {
        {-5, "1", 1, "DWord"},
        {100000, "", 2001, ""},
        // More values than rows: the last row still pairs with the next value.
        {2, "1|2|3", 3, "196610"},
    };
    for (const auto& c : cases) {
        Show(Request().Length(c.length).Data(c.data));
        EXPECT_EQ(results.RowCount(), c.rows) << c.length;
        EXPECT_EQ(results.Cell(c.rows - 1, 2), QString::fromLatin1(c.lastDWord)) << c.length;
    }
}

TEST_F(ResultTableTest, AddressLabelIsColumnZero) {
    Show(Request().Address(65535).Length(2));
    EXPECT_EQ(results.AddressLabel(0), "%MW65535");
    EXPECT_EQ(results.AddressLabel(1), "%MW65536");
    EXPECT_EQ(results.AddressLabel(2), "");
}

TEST_F(ResultTableTest, ValueFormatsFollowTheFixedColumns) {
    results.SetValueFormats(ReadValueFormatList(u"float32-abcd,ascii,int64-abcd"));
    const QStringList header = kRegisterHeader + QStringList{"float32-abcd", "ascii", "int64-abcd"};
    const struct {
        const char* data;
        bool swap;
        const char* word;
        QStringList floats;
        QStringList texts;
        QStringList int64s;
    } cases[] = {
        // SWAP swaps every column alike; a value needing registers the answer did not carry
        // (four for int64, two for the last row's float) stays empty.
        {"16256|0|16706",
         true,
         "-32705",
         {"-5.7856363E-39", "2.3767423E-41", ""},
         {".?", "..", "BA"},
         {"", "", ""}},
        // An entry that is no integer ends the fill; a value that would need it stays empty.
        {"16256|0|x", false, "16256", {"1", "", ""}, {"?.", "..", ""}, {"", "", ""}},
    };
    for (const auto& c : cases) {
        Show(Request().Length(3).Data(c.data).Swap(c.swap));
        SCOPED_TRACE(c.data);
        EXPECT_EQ(Row(0), header);
        EXPECT_EQ(Column(8), c.floats);
        EXPECT_EQ(Column(9), c.texts);
        EXPECT_EQ(Column(10), c.int64s);
        EXPECT_EQ(results.Cell(1, 1), QString::fromLatin1(c.word));
    }
    Show(Request().Function("ReadCoilStatus").Length(2).Data("1|0"));
    EXPECT_EQ(Row(0), kBitHeader);
}

TEST_F(ResultTableTest, AFormatTurnedOnGoesLast) {
    Show(Request().Data("1|2"));
    const int refreshes = view.changes;
    const ValueFormat uint16{ValueKind::UInt16};
    const ValueFormat ascii{ValueKind::Ascii};
    results.ShowValueFormat(ascii, true);
    results.ShowValueFormat(uint16, true);
    results.ShowValueFormat(ascii, true);
    EXPECT_EQ(Row(0).mid(8), QStringList({"ascii", "uint16"}));
    results.ShowValueFormat(ascii, false);
    EXPECT_EQ(Row(0).mid(8), QStringList({"uint16"}));
    EXPECT_EQ(Row(1).mid(8), QStringList({"1"}));
    EXPECT_EQ(view.changes, refreshes + 4);
}

TEST_F(ResultTableTest, MapReadingsShowEachValueWhereItStarts) {
    results.SetValueFormats({ValueFormat{ValueKind::UInt16}});
    const Request request =
        Request()
            .Length(9)
            .Names("Pressure|Current|Temperature| |Flows")
            .Readings({"0 uint16 1 0.1 bar", "1 int16 1 0.5 A", "2 float32-abcd 2 - °C",
                       "4 float32-cdab 4 - m³/h", "8 ascii 1 -"});
    // The second flow needs register 7, which this answer did not carry; register 8 neither.
    Show(Request(request).Data("215|65531|16256|0|0|16448|0"));
    EXPECT_EQ(Row(0), kRegisterHeader + QStringList({"uint16", "Map value", "Unit"}));
    EXPECT_EQ(Column(9), QStringList({"21.5", "-2.5", "1", "", "3", "", "", "", ""}));
    EXPECT_EQ(Column(10), QStringList({"bar", "A", "°C", "", "m³/h", "", "", "", ""}));
    EXPECT_EQ(Column(6),
              QStringList({"Pressure", "Current", "Temperature", "", "Flows", "", "", "", ""}));
    // SWAP is a matter of display for these columns too.
    Show(Request(request).Data("55040|65531|16256|0|0|16448|0|16448|16961").Swap(true));
    EXPECT_EQ(results.Cell(1, 9), "21.5");
    EXPECT_EQ(results.Cell(9, 9), "AB");

    Show(Request().Function("ReadCoilStatus").Length(3).Data("1|0").Readings({"1 bit 2 - on"}));
    EXPECT_EQ(Row(0), kBitHeader + QStringList({"Map value", "Unit"}));
    EXPECT_EQ(Column(4), QStringList({"", "0", ""}));
    EXPECT_EQ(Column(5), QStringList({"", "on", ""}));
}
