#pragma once

#include "execution/poll_interval.h"
#include "execution/tcp_timeouts.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

// `TSetupIPForm`: the two TCP time-outs, whether answers from any unit identifier are taken,
// whether requests keep their connection open, and the wait between two runs of a cycle over
// TCP. Every change takes effect as it is made;
// there is no cancel.
class TSetupIPForm : public QDialog {
public:
    TSetupIPForm(TcpTimeouts& timeouts, PollInterval& pollInterval, QWidget* parent = nullptr);

    QSpinBox* ReqTimeoutEdit = nullptr;
    QSpinBox* ConnectTimeoutEdit = nullptr;
    QSpinBox* PollIntervalEdit = nullptr;
    QCheckBox* AnyUnitCB = nullptr;
    // "Keep connection open", and after how long unused it closes.
    QCheckBox* SideBySideCB = nullptr;
    QCheckBox* KeepConnectionCB = nullptr;
    QSpinBox* IdleCloseEdit = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    // The time-outs may have been loaded from a file since the dialog was last open.
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* TimeoutEdit(const QString& fieldName);
    void ShowTimeouts();

    TcpTimeouts& timeouts_;
    PollInterval& pollInterval_;
};

// The "Poll interval" field of both setup dialogs, 0 to 3 600 000 ms.
QSpinBox* NewPollIntervalEdit(QWidget* parent);
