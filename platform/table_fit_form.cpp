#include "platform/table_fit_form.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

void WidenToColumns(QWidget& window, const QTableView& table) {
    const QScrollBar* bar = table.verticalScrollBar();
    const int columns =
        table.horizontalHeader()->length() + (bar->isVisible() ? 0 : bar->sizeHint().width());
    const int needed = window.width() - table.viewport()->width() + columns;
    const int available = window.screen() ? window.screen()->availableGeometry().width() : needed;
    if (needed > window.width())
        window.resize(std::min(needed, available), window.height());
}
