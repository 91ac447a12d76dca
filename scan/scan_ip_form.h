#pragma once

#include "scan/scan_ip.h"
#include "scan/scan_window_form.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TScanReqForm;

// `TScanIPForm`: the TCP bus scan's window, a view over `TScanIP`. The end address shows the
// start's network as a fixed prefix; only its last octet can be edited.
class TScanIPForm : public TScanWindow {
public:
    TScanIPForm(TModbusTcpClient& client, const TcpTimeouts& timeouts, TScanRequest& custom,
                TScanReqForm& customForm, bool& stopRequested, QWidget* parent = nullptr);

    TScanIP& Scanner() { return scan_; }
    // Shows the range as the scanner holds it (after the settings were put into it).
    void ShowRange();

    QLineEdit* StartIPAdrEdit = nullptr;
    QSpinBox* StartSlaveAdrEdit = nullptr;
    QSpinBox* IPPortEdit = nullptr;
    QSpinBox* EndIPAdrEdit = nullptr;
    QSpinBox* EndSlaveAdrEdit = nullptr;
    QPushButton* ReqBtn = nullptr;
    QCheckBox* GoodResOnlyCBox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildStartGroup();
    QWidget* BuildEndGroup();
    void ConnectControls();
    void ScanOrStop();
    void StartIPAdrEditChange(const QString& text);

    TScanIP scan_;
    TScanReqForm& customForm_;
};
