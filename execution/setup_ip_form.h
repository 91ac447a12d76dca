#pragma once

#include "execution/tcp_timeouts.h"

#include <QDialog>

class QPushButton;
class QSpinBox;

// `TSetupIPForm`: the two TCP time-outs. Every change takes effect as it is typed; there is no
// cancel.
class TSetupIPForm : public QDialog {
public:
    explicit TSetupIPForm(TcpTimeouts& timeouts, QWidget* parent = nullptr);

    QSpinBox* ReqTimeoutEdit = nullptr;
    QSpinBox* ConnectTimeoutEdit = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    // The time-outs may have been loaded from a file since the dialog was last open.
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* TimeoutEdit();
    void ShowTimeouts();

    TcpTimeouts& timeouts_;
};
