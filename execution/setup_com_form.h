#pragma once

#include "modbus_rtu/tarnel_cport.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QPushButton;

// `TSetupCOMForm`: opens the port setup dialog of the RTU master. It holds no state of its
// own; a port setup that cannot be applied is reported and leaves the settings as they were.
class TSetupCOMForm : public QDialog {
public:
    explicit TSetupCOMForm(TModBus& master, QWidget* parent = nullptr);

    // Where the port list comes from; the system's ports unless a test says otherwise.
    std::function<QStringList()> listPorts;

    QPushButton* ComPortBtn = nullptr;
    QPushButton* OkBtn = nullptr;

private:
    void ComPortBtnClick();
    void RestoreSettings(const SerialSettings& settings);

    TModBus& master_;
};
