#pragma once

#include "execution/tcp_timeouts.h"
#include "modbus_tcp/modbus_tcp_client.h"
#include "transfer/transfer_form.h"

class QMenu;
class TModbusTcpClient;

// `TTransfertIPForm`: the register transfer over Modbus TCP, with the device's address, port
// and the connection presets, which also carry the program's TCP time-outs. It runs on the
// session's TCP client.
class TTransfertIPForm : public TTransferForm {
public:
    TTransfertIPForm(TModbusTcpClient& client, TcpTimeouts& timeouts, QWidget* parent = nullptr);

    QLineEdit* IPAdrEdit = nullptr;
    QLabel* IPAdrLabel = nullptr;
    QSpinBox* IPPortEdit = nullptr;
    QMenu* IpPopupMenu = nullptr;

    // The preset menu's items, given the chosen file.
    void LoadPreset(const QString& path);
    void SavePreset(const QString& path);

private:
    void AddConnectionFields(QGridLayout* rows) override;
    void SetConnectionFieldsEnabled(bool enabled) override;
    std::unique_ptr<TransferDevice> MakeDevice() override;
    void IpOpenMenuClick();
    void IpSaveConfigClick();

    TModbusTcpClient& client_;
    TcpTimeouts& timeouts_;
};
