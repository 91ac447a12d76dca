#pragma once

#include "execution/poll_interval.h"
#include "modbus_rtu/tarnel_cport.h"
#include "platform/spin_field_form.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QPushButton;

// `TSetupCOMForm`: opens the port setup dialog of the RTU master, and edits the wait between
// two runs of a cycle over the serial line as it is typed. It holds no state of its own; a
// port setup that cannot be applied is reported and leaves the settings as they were.
class TSetupCOMForm : public QDialog {
public:
    TSetupCOMForm(TModBus& master, PollInterval& pollInterval, QWidget* parent = nullptr);

    // Where the port list comes from; the system's ports unless a test says otherwise.
    std::function<QStringList()> listPorts;

    QPushButton* ComPortBtn = nullptr;
    TSpinField* PollIntervalEdit = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    // The interval may have been loaded from a file since the dialog was last open.
    void showEvent(QShowEvent* event) override;

private:
    void ComPortBtnClick();
    void RestoreSettings(const SerialSettings& settings);

    TModBus& master_;
    PollInterval& pollInterval_;
};
