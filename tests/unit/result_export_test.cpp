#include "requests/function_codes.h"
#include "results/result_export.h"
#include "tests/fixtures/records.h"

#include <gtest/gtest.h>

TEST(ResultExportTest, CellsThatWouldSplitOrJoinAreQuoted) {
    struct Case {
        QString cell;
        QString written;
    };
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a;b", "\"a;b\""},
        {"\"Pump", "\"\"\"Pump\""},
        {"say \"hi\"; go", "\"say \"\"hi\"\"; go\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"comma, stays", "comma, stays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportCell(c.cell), c.written) << c.cell.toStdString();
}

TEST(ResultExportTest, EveryRowFromTheTitleRowInTheCodePage) {
    TRequestTable table;
    TResultTable results(table, QLocale::c());
    TRequestRecord record =
        fixtures::RequestRecord({.created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))});
    record.SetString(RequestField::FUNCTION, RequestFunctionText(mbfcReadNHoldingRegister));
    record.SetInteger(RequestField::LENGTH, 2);
    record.SetInteger(RequestField::RESULT, 1);
    record.SetString(RequestField::DATA, "1|65535");
    record.SetString(RequestField::NAME_RESULT, "caf\u00e9;1|\"Pump");
    table.Assign({record});
    results.RefreshResultTable();
    ASSERT_EQ(results.RowCount(), 3);

    // Every cell as the table holds it; only the name cells need quotes.
    QByteArray expected;
    const int nameColumn = results.NameColumn();
    const QByteArray quotedNames[] = {"Name", "\"caf\xe9;1\"", "\"\"\"Pump\""};
    for (int row = 0; row < results.RowCount(); ++row) {
        QList<QByteArray> cells;
        for (int column = 0; column < results.ColumnCount(); ++column)
            cells << (column == nameColumn ? quotedNames[row]
                                           : results.Cell(row, column).toLatin1());
        expected += cells.join(';') + "\r\n";
    }
    EXPECT_EQ(FormatResultExport(results), expected);
    EXPECT_TRUE(expected.startsWith("Address;Word;"));
}
