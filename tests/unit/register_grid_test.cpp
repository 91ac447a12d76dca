// The register grid: shaping rows, the cell limits, editing, and what "Send to plc" accepts.

#include "transfer/register_grid.h"
#include "transfer/register_transfer.h"

#include <gtest/gtest.h>

namespace {

QStringList Column(const TRegisterGrid& grid, int column) {
    QStringList cells;
    for (int row = 1; row < grid.RowCount(); ++row)
        cells << grid.Cell(column, row);
    return cells;
}

TRegisterGrid GridOf(const DataRows& registers) {
    TRegisterGrid grid;
    grid.SetRows(DataRows{{"Num", "Value"}} + registers);
    return grid;
}

TEST(RegisterGridTest, StartsWithHeadersAndOneEmptyRow) {
    const TRegisterGrid grid;
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), "Num");
    EXPECT_EQ(grid.Cell(1, 0), "Value");
    EXPECT_EQ(Column(grid, 0), QStringList{""});
}

TEST(RegisterGridTest, ResetGivesEmptyRows) {
    TRegisterGrid grid = GridOf({{"%MW1", "7"}, {"%MW2", "8"}});
    grid.ResetRegisterRows(4);
    EXPECT_EQ(Column(grid, 0), QStringList({"", "", ""}));
    EXPECT_EQ(Column(grid, 1), QStringList({"", "", ""}));
    grid.ResetRegisterRows(0);
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST(RegisterGridTest, BuildLabelsRowsAndKeepsValuesOnlyWhenAsked) {
    TRegisterGrid grid;
    grid.BuildRegisterRows(100, true, 3);
    EXPECT_EQ(Column(grid, 0), QStringList({"%MW100", "%MW101", "%MW102"}));
    for (int row = 1; row <= 3; ++row)
        grid.SetRegisterCell(row, row);
    grid.BuildRegisterRows(100, false, 5); // a longer length keeps the values
    EXPECT_EQ(Column(grid, 0), QStringList({"%MW100", "%MW101", "%MW102", "%MW103", "%MW104"}));
    EXPECT_EQ(Column(grid, 1), QStringList({"1", "2", "3", "", ""}));
    grid.BuildRegisterRows(7, true, 2); // a new start relabels and empties
    EXPECT_EQ(Column(grid, 0), QStringList({"%MW7", "%MW8"}));
    EXPECT_EQ(Column(grid, 1), QStringList({"", ""}));
    grid.BuildRegisterRows(-1, true, 0);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(Column(grid, 0), QStringList{"%MW7"}); // a negative start leaves the labels
}

// A typed value a register cell cannot hold is refused whole: the cell keeps the value it had,
// nothing is cut, wrapped or dropped key by key.
TEST(RegisterGridTest, LeavingAValueCellKeepsAValueOrRefusesWhatWasTyped) {
    const struct {
        QString typed;
        QString kept;
        QString refusal;
    } cases[] = {
        {"40000", "40000", ""},
        {"65535", "65535", ""},
        {"-1", "-1", ""},
        {"007", "7", ""},
        {"", "", ""},
        {"70000", "5", "\"70000\" is not a value from -32768 to 65535"},
        {"-40000", "5", "\"-40000\" is not a value from -32768 to 65535"},
        {"2.5", "5", "\"2.5\" is not a value from -32768 to 65535"},
        {"1-2", "5", "\"1-2\" is not a value from -32768 to 65535"},
    };
    for (const auto& c : cases) {
        TRegisterGrid grid = GridOf({{"%MW1", "5"}});
        grid.RegistersWordSGridGetEditText(1, 1);
        grid.SetCell(1, 1, c.typed);
        EXPECT_EQ(grid.RegistersWordSGridExitCell(), c.refusal) << c.typed.toStdString();
        EXPECT_EQ(grid.Cell(1, 1), c.kept) << c.typed.toStdString();
    }
}

// The serial transfer shows a word read as a signed number, the TCP transfer as unsigned.
TEST(RegisterGridTest, ReadWordsAreSignedOnlyWhenAsked) {
    const struct {
        std::uint16_t word;
        QString asUnsigned;
        QString asSigned;
    } cases[] = {
        {0, "0", "0"},          {32767, "32767", "32767"}, {32768, "32768", "-32768"},
        {65534, "65534", "-2"}, {65535, "65535", "-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TRegisterGrid::ReadValueText(c.word, false), c.asUnsigned) << c.word;
        EXPECT_EQ(TRegisterGrid::ReadValueText(c.word, true), c.asSigned) << c.word;
    }
}

TEST(RegisterGridTest, RememberedCellOutsideTheGridOrValuesIsLeftAlone) {
    TRegisterGrid grid = GridOf({{"%MW1", "70000"}, {"%MW2", "70000"}});
    grid.RegistersWordSGridGetEditText(1, 2);
    grid.SetRows(DataRows{{"Num", "Value"}, {"%MW1", "70000"}}); // a load made it shorter
    grid.RegistersWordSGridExitCell();
    EXPECT_EQ(grid.Cell(1, 1), "70000");
    grid.RegistersWordSGridGetEditText(0, 1); // labels are not values
    grid.SetCell(0, 1, "99999");
    grid.RegistersWordSGridExitCell();
    EXPECT_EQ(grid.Cell(0, 1), "99999");
}

TEST(RegisterGridTest, LabelAddressDropsEveryMwInAnyCaseAndTakesAWholeInteger) {
    const struct {
        QString label;
        std::optional<int> address;
    } cases[] = {
        {"%MW100", 100}, {"%mw40", 40},
        {"40", 40},      {"%Mw%MW7", 7},
        {"%MW-1", -1},   {"%MW", {}},
        {"MW5", {}},     {"", {}},
        {"%MW1x", {}},   {QString::fromLatin1("%MW1\0", 5), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegisterLabelAddress(c.label), c.address) << c.label.toStdString();
}

TEST(RegisterGridTest, LoadedRowsKeepAtLeastAHeaderAndOneRowAndTheirWidest) {
    TRegisterGrid grid;
    grid.SetRows({});
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), "Num");
    grid.SetRows({{"only"}});
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColumnCount(), 2);
    grid.SetRows({{"a"}, {"b", "c", "d"}});
    EXPECT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.Rows(), DataRows({{"a", "", ""}, {"b", "c", "d"}}));
}

TEST(SendGridTest, PlansTheCheckedValuesFromTheFirstLabel) {
    const TRegisterGrid grid = GridOf({{"%mw40", "0"},
                                       {"%MW41", "32767"},
                                       {"%MW42", "32768"},
                                       {"%MW43", "65535"},
                                       {"%MW44", "-1"}});
    const auto checked = CheckSendGrid(grid);
    ASSERT_TRUE(std::holds_alternative<SendPlan>(checked));
    const SendPlan& plan = std::get<SendPlan>(checked);
    EXPECT_EQ(plan.start, 40);
    EXPECT_EQ(plan.values, (std::vector<std::uint16_t>{0, 32767, 32768, 65535, 65535}));
}

// Lines counted as in the grid's data file, the header row being line 1.
TEST(SendGridTest, RefusesTheWholeGridNamingTheLine) {
    const struct {
        const char* name;
        DataRows registers;
        QString message;
    } cases[] = {
        {"no label", {{"", "1"}}, "Line 2: \"\" is not a register label such as %MW100"},
        {"label text", {{"%MWx", "1"}}, "Line 2: \"%MWx\" is not a register label such as %MW100"},
        {"negative start", {{"%MW-1", "1"}}, "Line 2: The start address -1 is not from 0 to 65535"},
        {"wraps",
         {{"%MW65535", "1"}, {"%MW65536", "2"}},
         "Line 2: 2 registers from address 65535 run past address 65535"},
        {"label not following",
         {{"%MW1", "1"}, {"", "2"}},
         "Line 3: \"\" is not a register label such as %MW100"},
        {"empty value",
         {{"%MW1", "1"}, {"%MW2", ""}},
         "Line 3: \"\" is not a value from -32768 to 65535"},
        {"two numbers", {{"%MW1", "1-2"}}, "Line 2: \"1-2\" is not a value from -32768 to 65535"},
        {"too large",
         {{"%MW1", "1"}, {"%MW2", "2"}, {"%MW3", "70000"}},
         "Line 4: \"70000\" is not a value from -32768 to 65535"},
        {"too small",
         {{"%MW1", "-32769"}},
         "Line 2: \"-32769\" is not a value from -32768 to 65535"},
    };
    for (const auto& c : cases) {
        const auto checked = CheckSendGrid(GridOf(c.registers));
        ASSERT_TRUE(std::holds_alternative<QString>(checked)) << c.name;
        EXPECT_EQ(std::get<QString>(checked), c.message) << c.name;
    }
}

TEST(SendGridTest, TheLastAddressMayBeFilled) {
    DataRows registers;
    for (int address = 65500; address <= 65535; ++address)
        registers.append(QStringList{TRegisterGrid::RegisterLabel(address), "1"});
    const auto checked = CheckSendGrid(GridOf(registers));
    ASSERT_TRUE(std::holds_alternative<SendPlan>(checked));
    EXPECT_EQ(std::get<SendPlan>(checked).values.size(), 36u);
}

} // namespace
