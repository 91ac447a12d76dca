#pragma once

#include "results/result_table.h"

#include <QIcon>
#include <QTableView>
#include <functional>

class TResultGridModel;

// `ResultRegisterSGrid`: the result table of the current request, its header row as the
// grid's header, every column as wide as its widest text. A double click names a row. The
// table must outlive the grid, which is its view until the grid is destroyed.
class TResultGrid : public QTableView, public TResultTableView {
public:
    explicit TResultGrid(TResultTable& table, QWidget* parent = nullptr);
    ~TResultGrid() override;

    // After every refresh that set an icon: the main window puts it on the "Result" tab.
    std::function<void(const QIcon&)> onIconChanged;

    void ResultTableChanged() override;
    std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                      const QString& text) override;

private:
    void FitColumns();
    void ShowIcon();

    TResultTable& table_;
    TResultGridModel* model_ = nullptr;
};

// The "Result" tab's icon for an outcome, sharp on every screen; a null icon for one without
// a picture.
QIcon ResultTabIcon(Outcome outcome);
