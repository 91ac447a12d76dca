#pragma once

#include "requests/request_grid_model.h"

#include <QTableView>
#include <functional>

// `RequestDBGrid`: the request list, one row per request, the current one selected as a whole
// row, the outcome as an icon. Its columns fit their contents and stretch to its width.
class TRequestGrid : public QTableView {
public:
    explicit TRequestGrid(TRequestGridModel& model, QWidget* parent = nullptr);

    std::function<void(int)> onDoubleClick; // the row double-clicked
    std::function<void()> onDeleteKey;      // Ctrl+Delete
    std::function<void(int)> onRowChosen;   // the user selected another row

    // Selects the row of the table's current record.
    void ShowCurrentRecord(int index);
    // `FitGridColumns`: every visible column as wide as its contents, then stretched.
    void FitGridColumns();

protected:
    // Every click or key on a row selects that whole row and nothing else; a click beside the
    // rows, a Ctrl+click or Ctrl+Space on the selected row change nothing: the highlighted row
    // is always the current record, which the list's commands act on.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QList<int> VisibleColumns() const;
    int CellWidth(int row, int column) const;
    void StretchColumns();

    TRequestGridModel& model_;
    bool stretching_ = false;
};
