#pragma once

#include <QList>
#include <functional>

// `FitGridColumns`: every column as wide as its title or its widest value, plus 5 pixels.
// `titleWidth(column)` and `cellWidth(row, column)` measure in the grid's font.
QList<int> FitColumnWidths(const QList<int>& columns, int rowCount,
                           const std::function<int(int column)>& titleWidth,
                           const std::function<int(int row, int column)>& cellWidth);

// The grid fills its width: every column but the last scaled by available / sum (rounded, at
// least 1), the last takes what remains. Widths already filling it stay as they are.
QList<int> StretchColumnWidths(const QList<int>& widths, int availableWidth);
