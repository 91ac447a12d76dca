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
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The width of the port box in characters at the least: "/dev/ttyUSB0", "tcp://plc-12:502".
constexpr int kPortNameChars = 20;

// Widens the editable `combo` so that it shows `name` whole, as far as two thirds of the screen
// (where Qt stops a window's own size): beyond, the tool tip shows it.
void WidenToName(QComboBox& combo, const QString& name) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = true;
    // A character of slack for the margins of the entry inside the box.
    const QFontMetrics metrics = combo.fontMetrics();
    const QSize text(metrics.horizontalAdvance(name + QLatin1Char('x')), metrics.height());
    const int needed =
        combo.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &combo).width();
    const int widest =
        combo.screen() ? combo.screen()->availableGeometry().width() * 2 / 3 : needed;
    combo.setMinimumWidth(std::min(needed, widest));
}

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

    PortCombo = BuildPortCombo(group, systemPorts);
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

QComboBox* TPortSetupForm::BuildPortCombo(QWidget* group, const QStringList& systemPorts) {
    const QString current = QString::fromStdString(settings_.Port);
    auto* combo = new QComboBox(group);
    combo->setObjectName("PortCombo");
    // Ports the system does not list (a pty, a serial device server) are typed in.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(PortChoices(systemPorts, current));
    combo->setCurrentText(current);
    // A path under /dev/serial/by-id, pasted in, runs to some sixty characters: the box widens
    // to the longest name listed or typed, and its tool tip shows the name as it stands.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumContentsLength(kPortNameChars);
    combo->setToolTip(current);
    connect(combo, &QComboBox::currentTextChanged, this, [combo](const QString& name) {
        combo->setToolTip(name);
        WidenToName(*combo, name);
    });
    return combo;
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
