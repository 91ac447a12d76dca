#include "results/result_export.h"

#include "requests/code_page.h"

#include <QStringList>

QString ExportCell(const QString& cell) {
    const bool quoted =
        cell.contains(u';') || cell.contains(u'"') || cell.contains(u'\r') || cell.contains(u'\n');
    if (!quoted)
        return cell;
    QString inner = cell;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QByteArray FormatResultExport(const TResultTable& table) {
    QString text;
    for (int row = 0; row < table.RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.ColumnCount(); ++column)
            cells << ExportCell(table.Cell(row, column));
        text += cells.join(u';') + QStringLiteral("\r\n");
    }
    return ToCodePage(text);
}
