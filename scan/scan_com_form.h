#pragma once

#include "scan/scan_com.h"
#include "scan/scan_window_form.h"

class QCheckBox;
class QSpinBox;
class TScanReqForm;

// `TScanCOMForm`: the serial bus scan's window, a view over `TScanCOM`.
class TScanCOMForm : public TScanWindow {
public:
    TScanCOMForm(TModBus& master, const TScanRequest& custom, TScanReqForm& customForm,
                 bool& stopRequested, QWidget* parent = nullptr);

    TScanCOM& Scanner() { return scan_; }

    QSpinBox* StartAdrEdit = nullptr;
    QSpinBox* EndAdrEdit = nullptr;
    // Beyond the master's read time-outs: how long to wait for each slave; "Default" keeps them.
    QSpinBox* AnswerTimeoutEdit = nullptr;
    QPushButton* ReqBtn = nullptr;
    QCheckBox* TryAllSpeedCB = nullptr;
    QCheckBox* GoodResOnlyCBox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildRange();
    void ConnectControls();

    TScanCOM scan_;
    TScanReqForm& customForm_;
};
