#include "transfer/transfer_com_form.h"

#include "transfer/serial_transfer_device.h"

#include <QCoreApplication>
#include <QSpinBox>

TTransfertCOMForm::TTransfertCOMForm(TModBus& master, QWidget* parent)
    : TTransferForm(parent), master_(master) {
    setObjectName("TransfertCOMForm");
    FormCreate();
    Grid().BuildRegisterRows(StartEdit->value(), true, LengthEdit->value());
    RefreshGrid();
    connect(StartEdit, &QSpinBox::valueChanged, this, [this] { StartEditChange(); });
    connect(LengthEdit, &QSpinBox::valueChanged, this, [this] { LengthEditChange(); });
}

std::unique_ptr<TransferDevice> TTransfertCOMForm::MakeDevice() {
    return std::make_unique<SerialTransferDevice>(master_, SlaveAdrEdit->value());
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
