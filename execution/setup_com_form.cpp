#include "execution/setup_com_form.h"

#include "execution/port_setup_form.h"
#include "execution/setup_ip_form.h"
#include "platform/serial_port_names.h"
#include "platform/translation.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

TSetupCOMForm::TSetupCOMForm(TModBus& master, PollInterval& pollInterval, QWidget* parent)
    : QDialog(parent), listPorts(&SystemSerialPortNames), master_(master),
      pollInterval_(pollInterval) {
    setObjectName("SetupCOMForm");
    setWindowTitle(Translate("Setup"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ComPortBtn = new QPushButton(Translate("Serial com port"), this);
    ComPortBtn->setObjectName("ComPortBtn");
    // The one thing to do here: a large button, the dialog wide enough for its caption.
    ComPortBtn->setMinimumSize(ComPortBtn->sizeHint().width() * 2,
                               ComPortBtn->sizeHint().height() * 3 / 2);
    PollIntervalEdit = NewPollIntervalEdit(this);
    auto* pollRow = new QGridLayout();
    layout->addWidget(ComPortBtn);
    layout->addLayout(pollRow);
    pollRow->setColumnStretch(1, 1);
    AddMillisecondsRow(pollRow, 0, Translate("Poll interval"), PollIntervalEdit);
    OkBtn = new QPushButton(Translate("Ok"), this);
    OkBtn->setObjectName("OkBtn");
    layout->addWidget(OkBtn, 0, Qt::AlignRight);
    connect(ComPortBtn, &QPushButton::clicked, this, [this] { ComPortBtnClick(); });
    connect(PollIntervalEdit, &QSpinBox::valueChanged, this,
            [this](int ms) { pollInterval_.SetMs(ms); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TSetupCOMForm::showEvent(QShowEvent* event) {
    PollIntervalEdit->setValue(pollInterval_.Ms());
    QDialog::showEvent(event);
}

void TSetupCOMForm::ComPortBtnClick() {
    const SerialSettings before = master_.Settings();
    const std::optional<SerialSettings> chosen = ShowSetupDialog(before, listPorts(), this);
    if (!chosen)
        return;
    try {
        // An open port takes the new line parameters at once; a new name reopens it.
        master_.SetSettings(*chosen);
    } catch (const std::exception&) {
        RestoreSettings(before);
        QMessageBox::critical(this, Translate("Error"), Translate("Error: No com port available ?"),
                              QMessageBox::Ok);
    }
}

void TSetupCOMForm::RestoreSettings(const SerialSettings& settings) {
    try {
        master_.SetSettings(settings);
    } catch (const std::exception&) {
        // A closed port takes any settings; it is opened again when next needed.
        master_.Close();
        master_.SetSettings(settings);
    }
}
