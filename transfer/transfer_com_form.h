#pragma once

#include "modbus_rtu/tarnel_cport.h"
#include "transfer/transfer_form.h"

class TModBus;

// `TTransfertCOMForm`: the register transfer over the serial line with the session's RTU
// master. Its rows follow the start address and the length as they change.
class TTransfertCOMForm : public TTransferForm {
public:
    explicit TTransfertCOMForm(TModBus& master, QWidget* parent = nullptr);

    // Set while a file is loaded, so that the start and length it sets leave the grid alone.
    bool NoRefresh = false;

private:
    void AddConnectionFields(QGridLayout*) override {}
    void SetConnectionFieldsEnabled(bool) override {}
    std::unique_ptr<TransferDevice> MakeDevice() override;
    void LoadBtnClick() override;
    void StartEditChange();
    void LengthEditChange();

    TModBus& master_;
};
