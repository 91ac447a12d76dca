#pragma once

#include "results/request_watch.h"

#include <QWidget>
#include <functional>

class QLabel;
class TResultGrid;

// The window of a watched request: its result grid, with the grid's menus, under a line that
// says when the values were read or why they are old. The watch must outlive the window.
class TRequestWatchForm : public QWidget {
public:
    TRequestWatchForm(TRequestWatch& watch, QWidget* parent);

    // The user closed the window.
    std::function<void()> onClosed;

    // Shows the watch as it stands, titled `title`.
    void ShowWatch(const QString& title);

    TRequestWatch& Watch() { return watch_; }
    TResultGrid* Grid = nullptr;
    QLabel* StatusLine = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TRequestWatch& watch_;
};
