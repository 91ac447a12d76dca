#include "transfer/transfer_ip_form.h"

#include "platform/ini_file.h"
#include "platform/refusing_validator_form.h"
#include "platform/translation.h"
#include "requests/connection_preset.h"
#include "requests/ip_address_field.h"
#include "requests/preset_dialog_form.h"
#include "transfer/tcp_transfer_device.h"
#include "transfer/transfer_preset.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>

TTransfertIPForm::TTransfertIPForm(TModbusTcpClient& client, TcpTimeouts& timeouts, QWidget* parent)
    : TTransferForm(parent), client_(client), timeouts_(timeouts) {
    setObjectName("TransfertIPForm");
    FormCreate();
}

void TTransfertIPForm::AddConnectionFields(QGridLayout* rows) {
    IPAdrEdit = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    IPAdrEdit->setObjectName("IPAdrEdit");
    RefuseAllButIpAddresses(*IPAdrEdit, Translate("IP Address"));
    IPAdrLabel = new QLabel(Translate("IP Address"), this);
    IPPortEdit = SpinEdit(Translate("IP Port"), 0, 65535, 502, "IPPortEdit");
    rows->addWidget(IPAdrLabel, 0, 0);
    rows->addWidget(IPAdrEdit, 0, 1);
    rows->addWidget(new QLabel(Translate("IP Port"), this), 1, 0);
    rows->addWidget(IPPortEdit, 1, 1);

    IpPopupMenu = BuildPresetMenu(
        this, {IPAdrEdit, IPAdrLabel}, [this] { IpOpenMenuClick(); },
        [this] { IpSaveConfigClick(); });
}

void TTransfertIPForm::SetConnectionFieldsEnabled(bool enabled) {
    IPAdrEdit->setEnabled(enabled);
    IPAdrLabel->setEnabled(enabled);
    IPPortEdit->setEnabled(enabled);
}

std::unique_ptr<TransferDevice> TTransfertIPForm::MakeDevice() {
    // An address still being typed ("10.0") would reach another host than the one shown.
    if (!IsCompleteIpAddress(IPAdrEdit->text())) {
        ShowMessage(IpAddressRefusal(IPAdrEdit->text()));
        IPAdrEdit->setFocus();
        return nullptr;
    }
    TcpTransferTarget target;
    target.host = IPAdrEdit->text();
    target.port = IPPortEdit->value();
    target.slave = SlaveAdrEdit->value();
    target.requestTimeout = timeouts_.RequestTimeout();
    target.connectTimeout = timeouts_.ConnectTimeout();
    target.acceptAnyUnit = timeouts_.AcceptAnyUnit();
    return std::make_unique<TcpTransferDevice>(client_, target);
}

void TTransfertIPForm::IpOpenMenuClick() {
    if (const QString path = ChoosePresetFile(this, false); !path.isEmpty())
        LoadPreset(path);
}

void TTransfertIPForm::IpSaveConfigClick() {
    if (const QString path = ChoosePresetFile(this, true); !path.isEmpty())
        SavePreset(path);
}

void TTransfertIPForm::LoadPreset(const QString& path) {
    TransferPreset preset;
    try {
        preset = LoadTransferPreset(path);
    } catch (const PresetConversionError& error) {
        ShowMessage(QString::fromStdString(error.what()));
        return;
    }
    IPAdrEdit->setText(preset.ip);
    IPPortEdit->setValue(preset.port);
    SlaveAdrEdit->setValue(preset.slave);
    if (preset.requestTimeout)
        timeouts_.SetRequestTimeout(*preset.requestTimeout);
    if (preset.connectTimeout)
        timeouts_.SetConnectTimeout(*preset.connectTimeout);
}

void TTransfertIPForm::SavePreset(const QString& path) {
    TransferPreset preset;
    preset.ip = IPAdrEdit->text();
    preset.port = IPPortEdit->value();
    preset.slave = SlaveAdrEdit->value();
    preset.requestTimeout = timeouts_.RequestTimeout();
    preset.connectTimeout = timeouts_.ConnectTimeout();
    try {
        SaveTransferPreset(path, preset);
    } catch (const IniFileError&) {
        ShowMessage(Translate("Cannot write the file %1").arg(path));
    }
}
