#include "transfer/transfer_com_form.h"

#include "execution/modbus_com.h"
#include "platform/translation.h"
#include "transfer/serial_transfer_device.h"

#include <QCoreApplication>
#include <QSpinBox>

TTransfertCOMForm::TTransfertCOMForm(QWidget* parent) : TTransferForm(parent) {
    setObjectName("TransfertCOMForm");
    FormCreate();
    Grid().BuildRegisterRows(StartEdit->value(), true, LengthEdit->value());
    RefreshGrid();
    connect(StartEdit, &QSpinBox::valueChanged, this, [this] { StartEditChange(); });
    connect(LengthEdit, &QSpinBox::valueChanged, this, [this] { LengthEditChange(); });
}

std::unique_ptr<TransferDevice> TTransfertCOMForm::MakeDevice() {
    if (!SerialMaster()) {
        ShowMessage(Translate("Error: No com port available ?"));
        return nullptr;
    }
    return std::make_unique<SerialTransferDevice>(*SerialMaster(), SlaveAdrEdit->value());
}

// A new start address relabels every row and empties the values; a new length keeps the values
// of the rows that remain.
void TTransfertCOMForm::StartEditChange() {
    if (NoRefresh)
        return;
    Grid().BuildRegisterRows(StartEdit->value(), true, LengthEdit->value());
    RefreshGrid();
}

void TTransfertCOMForm::LengthEditChange() {
    if (NoRefresh)
        return;
    Grid().BuildRegisterRows(StartEdit->value(), false, LengthEdit->value());
    RefreshGrid();
}

void TTransfertCOMForm::LoadBtnClick() {
    NoRefresh = true;
    TTransferForm::LoadBtnClick();
    NoRefresh = false;
}
