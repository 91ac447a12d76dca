#include "execution/port_setup_form.h"

#include "platform/serial_choices_form.h"
#include "platform/serial_port_names.h"
#include "platform/translation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <typename Enum>
Enum Chosen(const QComboBox* combo) {
    return static_cast<Enum>(combo->currentIndex());
}

} // namespace

TPortSetupForm::TPortSetupForm(const SerialSettings& settings, const QStringList& systemPorts,
                               QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName("PortSetupForm");
    setWindowTitle(Translate("Setup"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(BuildSettingsGroup(systemPorts));

    OkBtn = new QPushButton(Translate("OK"), this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(Translate("Cancel"), this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OkBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelBtn, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QWidget* TPortSetupForm::BuildSettingsGroup(const QStringList& systemPorts) {
    auto* group = new QGroupBox(Translate(" Settings "), this);
    auto* rows = new QFormLayout(group);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    const QString current = QString::fromStdString(settings_.Port);
    PortCombo = new QComboBox(group);
    PortCombo->setObjectName("PortCombo");
    // Ports the system does not list (a pty, a serial device server) are typed in.
    PortCombo->setEditable(true);
    PortCombo->setInsertPolicy(QComboBox::NoInsert);
    PortCombo->addItems(PortChoices(systemPorts, current));
    PortCombo->setCurrentText(current);
    BaudRateCombo = SerialChoiceCombo(BaudRateTexts(), settings_.BaudRate, this);
    BaudRateCombo->setObjectName("BaudRateCombo");
    DataBitsCombo = SerialChoiceCombo(DataBitsTexts(), settings_.DataBits, this);
    DataBitsCombo->setObjectName("DataBitsCombo");
    StopBitsCombo = SerialChoiceCombo(StopBitsTexts(), settings_.StopBits, this);
    StopBitsCombo->setObjectName("StopBitsCombo");
    ParityCombo = SerialChoiceCombo(ParityTexts(), settings_.Parity, this);
    ParityCombo->setObjectName("ParityCombo");
    FlowControlCombo = SerialChoiceCombo(FlowControlTexts(), settings_.FlowControl, this);
    FlowControlCombo->setObjectName("FlowControlCombo");

    rows->addRow(Translate("Port"), PortCombo);
    rows->addRow(Translate("Baud rate"), BaudRateCombo);
    rows->addRow(Translate("Data bits"), DataBitsCombo);
    rows->addRow(Translate("Stop bits"), StopBitsCombo);
    rows->addRow(Translate("Parity"), ParityCombo);
    rows->addRow(Translate("Flow control"), FlowControlCombo);
    return group;
}

SerialSettings TPortSetupForm::Settings() const {
    SerialSettings chosen = settings_;
    chosen.Port = PortCombo->currentText().trimmed().toStdString();
    chosen.BaudRate = Chosen<TBaudRate>(BaudRateCombo);
    chosen.DataBits = Chosen<TDataBits>(DataBitsCombo);
    chosen.StopBits = Chosen<TStopBits>(StopBitsCombo);
    chosen.Parity = Chosen<TParityBits>(ParityCombo);
    chosen.FlowControl = Chosen<TFlowControl>(FlowControlCombo);
    return chosen;
}

void TPortSetupForm::accept() {
    const QString port = PortCombo->currentText().trimmed();
    if (!UsablePortName(port)) {
        // Left as typed, the name would be taken for a serial device and fail at the first run.
        QMessageBox box(QMessageBox::Warning, Translate("Error"),
                        Translate("Port \"%1\": a TCP port is written tcp://HOST:PORT, with PORT "
                                  "from 1 to 65535")
                            .arg(port),
                        QMessageBox::Ok, this);
        box.setObjectName("PortNameBox");
        box.exec();
        PortCombo->setFocus();
        return;
    }
    QDialog::accept();
}

std::optional<SerialSettings> ShowSetupDialog(const SerialSettings& settings,
                                              const QStringList& systemPorts, QWidget* parent) {
    TPortSetupForm dialog(settings, systemPorts, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Settings();
}
