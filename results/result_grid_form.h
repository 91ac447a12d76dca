#pragma once

#include "platform/repaint_throttle.h"
#include "results/result_table.h"

#include <QIcon>
#include <QTableView>
#include <functional>

class QMenu;
class TResultGridModel;

// `ResultRegisterSGrid`: the result table of the current request, its header row as the
// grid's header, every column as wide as its widest text. A double click names a row; the
// header's context menu turns value format columns on and off; the cells' context menu plots
// the row under the pointer in the trend chart, or writes a value into its cell. The table
// must outlive the
// grid, which is its view until the grid is destroyed.
class TResultGrid : public QTableView, public TResultTableView {
public:
    explicit TResultGrid(TResultTable& table, QWidget* parent = nullptr);
    ~TResultGrid() override;

    // After every refresh that set an icon: the main window puts it on the "Result" tab.
    std::function<void(const QIcon&)> onIconChanged;

    // "Plot" in the cells' context menu: value `row` (from 0) in the format of `column`.
    std::function<void(int row, int column)> onPlot;
    // "Write value...": offered where `canWrite` says the cell takes a value.
    std::function<bool(int row, int column)> canWrite;
    std::function<void(int row, int column)> onWrite;
    // "Expect this value": offered when set.
    std::function<void(int row, int column)> onExpect;
    // A notation chosen in the "Addresses" menu. This grid's own table takes it unless it is
    // set otherwise: the windows hand it to the session, where every text that names an
    // address takes it.
    std::function<void(AddressNotation notation)> onAddressNotation;

    // One checkable action per value format, named by it; the 32- and 64-bit ones in a
    // submenu per kind.
    QMenu* HeaderMenu = nullptr;
    QMenu* CellMenu = nullptr;
    QAction* PlotAction = nullptr;
    QAction* WriteAction = nullptr;
    QAction* ExpectAction = nullptr;

    // What "Plot" does for the cell at `index`.
    void PlotCell(const QModelIndex& index);
    // What "Write value..." does for the cell at `index`.
    void WriteCell(const QModelIndex& index);
    // What "Expect this value" does for the cell at `index`.
    void ExpectCell(const QModelIndex& index);

    // Value rows (from 0) for which `failed` says yes are drawn on a warning background: their
    // check did not find the value expected.
    void SetRowFailed(std::function<bool(int row)> failed);

    // The values shown are those of an earlier run, drawn greyed and slanted.
    void SetStale(bool stale);
    bool Stale() const;

    // While `busy` says yes, refreshes come at most every repaint gap, the last one always.
    void CoalesceWhile(std::function<bool()> busy);
    // A refresh held back, now.
    void FlushRefresh();

    void ResultTableChanged() override;
    std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                      const QString& text) override;

private:
    void BuildHeaderMenu();
    void BuildCellMenu();
    // "Addresses": how the first column names them.
    void BuildAddressMenu();
    void CheckShownFormats();
    void RefreshNow();
    void FitColumns();
    void ShowIcon();

    TResultTable& table_;
    TResultGridModel* model_ = nullptr;
    // The cell the menu opened on, as row and column: a run that reshapes the table while the
    // menu is open (a request of another shape, a loop side by side) must not lose it, as a
    // model index would.
    struct MenuCell {
        int row = -1;
        int column = -1;
    };
    MenuCell menuCell_;
    // The outcome whose icon the tab shows.
    std::optional<Outcome> shownIcon_;
    TRepaintThrottle repaint_{[this] { RefreshNow(); }};
};

// The "Result" tab's icon for an outcome, sharp on every screen; a null icon for one without
// a picture.
QIcon ResultTabIcon(Outcome outcome);
