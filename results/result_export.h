#pragma once

#include "results/result_table.h"

#include <QByteArray>
#include <QString>

// A cell as an export writes it: enclosed in double quotes, inner double quotes doubled, when
// it holds ";", a double quote, CR or LF, so that a spreadsheet reads back the cells as
// written; every other cell as it stands.
QString ExportCell(const QString& cell);

// The result table from its title row to its last row: cells joined by ";", every line
// ending in CR LF, in the code page.
QByteArray FormatResultExport(const TResultTable& table);
