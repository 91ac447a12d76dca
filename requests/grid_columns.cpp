#include "requests/grid_columns.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr int kColumnMargin = 5;
}

QList<int> FitColumnWidths(const QList<int>& columns, int rowCount,
                           const std::function<int(int column)>& titleWidth,
                           const std::function<int(int row, int column)>& cellWidth) {
    QList<int> widths;
    for (const int column : columns) {
        int width = titleWidth(column) + kColumnMargin;
        for (int row = 0; row < rowCount; ++row)
            width = std::max(width, cellWidth(row, column) + kColumnMargin);
        widths.append(width);
    }
    return widths;
}

QList<int> StretchColumnWidths(const QList<int>& widths, int availableWidth) {
    const long long sum = std::accumulate(widths.begin(), widths.end(), 0LL);
    if (widths.isEmpty() || sum <= 0 || sum == availableWidth)
        return widths;
    const double factor = double(availableWidth) / double(sum);
    QList<int> stretched;
    int used = 0;
    for (qsizetype i = 0; i + 1 < widths.size(); ++i) {
        const int width = std::max(1, int(std::lround(widths[i] * factor)));
        stretched.append(width);
        used += width;
    }
    // A grid narrower than its columns could leave nothing for the last one; it keeps a pixel.
    stretched.append(std::max(1, availableWidth - used));
    return stretched;
}
