#include "requests/grid_columns.h"
#include "requests/request_grid_model.h"
#include "tests/fixtures/records.h"

#include <gtest/gtest.h>

TEST(FitColumnWidthsTest, TitleOrWidestValuePlusFive) {
    const QList<QList<int>> cells = {{10, 40, 3}, {60, 2, 3}};
    const QList<int> titles = {20, 20, 20};
    const auto widths = FitColumnWidths(
        {0, 1, 2}, 2, [&](int column) { return titles[column]; },
        [&](int row, int column) { return cells[row][column]; });
    EXPECT_EQ(widths, QList<int>({65, 45, 25}));
}

TEST(FitColumnWidthsTest, OnlyTheGivenColumnsAreMeasured) {
    const auto widths = FitColumnWidths(
        {2}, 0, [](int column) { return column * 10; }, [](int, int) { return 0; });
    EXPECT_EQ(widths, QList<int>({25}));
}

TEST(StretchColumnWidthsTest, FillsTheAvailableWidth) {
    struct Case {
        QList<int> widths;
        int available;
        QList<int> stretched;
    };
    const Case cases[] = {
        {{100, 100}, 200, {100, 100}},      // already filling: unchanged
        {{100, 100}, 300, {150, 150}},      // wider grid
        {{100, 50, 50}, 100, {50, 25, 25}}, // narrower grid
        {{10, 10, 10}, 100, {33, 33, 34}},  // the last takes the rest
        {{100, 100, 100}, 2, {1, 1, 1}},    // never below one pixel
        {{}, 100, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StretchColumnWidths(c.widths, c.available), c.stretched) << c.available;
}

TEST(RequestGridModelTest, ColumnsTitlesAndCells) {
    TRequestTable table;
    table.Open();
    table.Append();
    table.Edited().SetString(RequestField::IP, "1.2.3.4");
    table.Edited().SetBoolean(RequestField::SWAP, true);
    table.Edited().SetFloat(RequestField::VALUE, 2.5);
    table.Edited().SetInteger(RequestField::RESULT, 3);
    table.Post();
    TRequestGridModel model(table);
    ASSERT_EQ(model.rowCount(), 1);
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, QStringList({"Ip", "Port", "Slave", "Function", "Address", "Length", "Swap",
                                   "Value to write", "Result", "Response time", "Name", "Check"}));
    const auto cell = [&](RequestField field, int role = Qt::DisplayRole) {
        return model.data(model.index(0, TRequestGridModel::FieldColumn(field)), role);
    };
    EXPECT_EQ(cell(RequestField::IP).toString(), "1.2.3.4");
    EXPECT_EQ(cell(RequestField::SWAP).toString(), "True");
    EXPECT_EQ(cell(RequestField::VALUE).toString(), "2.5");
    EXPECT_EQ(cell(RequestField::PORT).toString(), "");
    EXPECT_EQ(cell(RequestField::RESULT).toString(), "");
    EXPECT_EQ(cell(RequestField::RESULT, TRequestGridModel::ResultIconRole).toInt(), 3);
    EXPECT_EQ(cell(RequestField::RESULT, Qt::AccessibleTextRole).toString(),
              "no connection or no answer");
    EXPECT_FALSE(cell(RequestField::NAME, TRequestGridModel::ResultIconRole).isValid());
}

TEST(RequestGridModel, AFieldOutOfRangeIsMarkedWithWhyAndTheOthersAreNot) {
    TRequestTable table;
    TRequestRecord record = fixtures::RequestRecord({.function = mbfcReadNHoldingRegister});
    record.SetText(RequestField::SLAVE, "300");
    record.SetText(RequestField::LENGTH, "126");
    table.Assign({record});
    TRequestGridModel model(table);
    const auto cell = [&](RequestField field, int role) {
        return model.data(model.index(0, TRequestGridModel::FieldColumn(field)), role);
    };
    EXPECT_EQ(cell(RequestField::SLAVE, Qt::DisplayRole).toString(), "300"); // as stored
    EXPECT_EQ(cell(RequestField::SLAVE, TRequestGridModel::FieldErrorRole).toString(),
              "Slave 300 out of range (1 to 255)");
    EXPECT_EQ(cell(RequestField::LENGTH, Qt::ToolTipRole).toString(),
              "Length 126 out of range (1 to 125)");
    EXPECT_FALSE(cell(RequestField::ADDRESS, TRequestGridModel::FieldErrorRole).isValid());
    EXPECT_FALSE(cell(RequestField::PORT, Qt::ToolTipRole).isValid());
}
