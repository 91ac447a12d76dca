#pragma once

#include "modbus_rtu/serial_settings.h"
#include "results/line_monitor.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// The "Monitor" window: listens to a serial line without sending and shows its exchanges. It
// forwards its controls to TLineMonitor and shows its state.
class TLineMonitorForm : public QWidget {
public:
    // `settings` fill the line controls at first; `masterPort` tells the port the program's
    // master holds open.
    TLineMonitorForm(const SerialSettings& settings, TLineMonitor::MasterPort masterPort,
                     QWidget* parent = nullptr);

    // Where the port list comes from; the system's ports unless a test says otherwise.
    std::function<QStringList()> listPorts;
    // Asks where to save the CSV; a file dialog unless a test says otherwise.
    std::function<QString()> chooseCsvPath;

    void ShowWindow();
    TLineMonitor& Monitor() { return monitor_; }
    // The line the controls describe.
    SerialSettings Settings() const;

    QComboBox* PortCombo = nullptr;
    QComboBox* BaudRateCombo = nullptr;
    QComboBox* DataBitsCombo = nullptr;
    QComboBox* StopBitsCombo = nullptr;
    QComboBox* ParityCombo = nullptr;
    QPushButton* StartBtn = nullptr;
    QPushButton* StopBtn = nullptr;
    QPushButton* PauseBtn = nullptr;
    QPushButton* SaveCsvBtn = nullptr;
    QComboBox* SlaveFilterCombo = nullptr;
    QComboBox* FunctionFilterCombo = nullptr;
    QComboBox* FormatCombo = nullptr;
    QTableView* ExchangeView = nullptr;
    QTableView* SummaryView = nullptr;
    QLabel* CountsText = nullptr;
    QLabel* StatusText = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildLineRow(const SerialSettings& settings);
    QWidget* BuildFilterRow();
    void StartBtnClick();
    void SaveCsv();
    void ShowState();
    void ShowCounts();
    void FillFilter(QComboBox* combo, const std::set<int>& seen);
    void FilterChanged();
    void FollowNewRows();

    TLineMonitor monitor_;
    SerialSettings settings_;
};
