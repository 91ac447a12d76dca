#pragma once

#include "modbus_rtu/serial_settings.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QComboBox;
class QPushButton;

// The port setup dialog: the six line parameters of the serial port, each list on the value
// in force. The port name can also be typed, for a port the system does not list or for a
// serial device server, "tcp://HOST:PORT"; "OK" refuses a "tcp://" name without HOST:PORT.
class TPortSetupForm : public QDialog {
public:
    TPortSetupForm(const SerialSettings& settings, const QStringList& systemPorts,
                   QWidget* parent = nullptr);

    // The settings chosen, on the ones given; a custom rate and the rest stay.
    SerialSettings Settings() const;

    void accept() override;

    QComboBox* PortCombo = nullptr;
    QComboBox* BaudRateCombo = nullptr;
    QComboBox* DataBitsCombo = nullptr;
    QComboBox* StopBitsCombo = nullptr;
    QComboBox* ParityCombo = nullptr;
    QComboBox* FlowControlCombo = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    QWidget* BuildSettingsGroup(const QStringList& systemPorts);
    // The list of ports, whose name can also be typed.
    QComboBox* BuildPortCombo(QWidget* group, const QStringList& systemPorts);

    SerialSettings settings_;
};

// Shows the port setup dialog on `settings`; the settings chosen, or nothing on "Cancel".
std::optional<SerialSettings> ShowSetupDialog(const SerialSettings& settings,
                                              const QStringList& systemPorts, QWidget* parent);
