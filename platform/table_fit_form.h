#pragma once

class QTableView;
class QWidget;

// Widens `window` so that `table` shows every column whole, as far as the screen allows,
// leaving room for a vertical scroll bar that more rows would bring. Never narrows it.
void WidenToColumns(QWidget& window, const QTableView& table);
