#pragma once

#include "scan/scan_req.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// `TScanReqForm`: the custom probe of the bus scans. Its values take effect as they change;
// there is no cancel.
class TScanReqForm : public QDialog {
public:
    explicit TScanReqForm(TScanRequest& request, QWidget* parent = nullptr);

    QSpinBox* VarAdrEdit = nullptr;
    QSpinBox* VarLengthEdit = nullptr;
    QComboBox* FunctionCBox = nullptr;
    QCheckBox* CustomReqActiveyCBox = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    // The request may have been loaded from the settings since the dialog was last open.
    void showEvent(QShowEvent* event) override;

private:
    void ShowRequest();

    TScanRequest& request_;
};
