#pragma once

#include "platform/repaint_throttle.h"
#include "requests/request_table.h"
#include "results/request_statistics.h"

#include <QWidget>
#include <functional>

class QPushButton;
class QTableWidget;

// "Statistics": one row per request of the list, named by its name or its function and
// address, with the figures of its runs in this session, and "Reset". A tool window like the
// tracker, shown and hidden by its check box in the main window.
class TStatisticsForm : public QWidget {
public:
    TStatisticsForm(TRequestStatistics& statistics, const TRequestTable& table,
                    QWidget* parent = nullptr);

    void ShowWindow(bool shown);
    // Rebuilds the rows from the list and the figures; only while the window is shown.
    void Refresh();
    // A run changed the figures: a refresh now or at the end of the repaint gap while `busy`
    // says yes.
    void RefreshSoon();
    void CoalesceWhile(std::function<bool()> busy);
    void FlushRefresh();

    // The user closed the window; the main window clears its check box.
    std::function<void()> onClosed;

    QTableWidget* StatisticsGrid = nullptr;
    QPushButton* ResetBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TRequestStatistics& statistics_;
    const TRequestTable& table_;
    TRepaintThrottle repaint_{[this] { Refresh(); }};
};
