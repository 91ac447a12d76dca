#include "scan/scan_ip_form.h"

#include "platform/refusing_validator_form.h"
#include "platform/spin_field_form.h"
#include "platform/translation.h"
#include "requests/ip_address_field.h"
#include "scan/scan_req_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kFormWidth = 420;

QSpinBox* SpinEdit(const char* name, const QString& fieldName, int low, int high, QWidget* parent) {
    auto* edit = new TSpinField(fieldName, low, high, parent);
    edit->setObjectName(name);
    // The range rules act on a finished value, not on each digit of one being typed.
    edit->setKeyboardTracking(false);
    return edit;
}

} // namespace

TScanIPForm::TScanIPForm(TModbusTcpClient& client, const TcpTimeouts& timeouts,
                         TScanRequest& custom, TScanReqForm& customForm, bool& stopRequested,
                         QWidget* parent)
    : TScanWindow([this] { return scan_.Scanning(); }, [this] { ScanOrStop(); }, parent),
      scan_(client, timeouts, custom, stopRequested, *this), customForm_(customForm) {
    setObjectName("ScanIPForm");
    setWindowTitle(Translate("Scan"));
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout();
    groups->addWidget(BuildStartGroup());
    groups->addWidget(BuildEndGroup());
    layout->addLayout(groups);

    auto* buttons = new QHBoxLayout();
    ReqBtn = new QPushButton(Translate("Custom request"), this);
    ReqBtn->setObjectName("ReqBtn");
    ReqBtn->setToolTip(Translate("Custom request to send during the scan "));
    GoodResOnlyCBox = new QCheckBox(Translate("Show only right result"), this);
    GoodResOnlyCBox->setObjectName("GoodResOnlyCBox");
    ReqBtn->setAutoDefault(false);
    buttons->addWidget(ReqBtn);
    buttons->addWidget(GoodResOnlyCBox);
    buttons->addStretch(1);
    buttons->addWidget(ScanBtn);
    layout->addLayout(buttons);

    AddReportArea(layout);

    // Only the height can change; the width is the design width, or what the texts of the
    // window's language need.
    setFixedWidth(std::max(kFormWidth, sizeHint().width()));
    ConnectControls();
    ShowRange();
}

QWidget* TScanIPForm::BuildStartGroup() {
    auto* group = new QGroupBox(Translate("Start parameters"), this);
    auto* grid = new QGridLayout(group);
    StartIPAdrEdit = new QLineEdit(group);
    StartIPAdrEdit->setObjectName("StartIPAdrEdit");
    RefuseAllButIpAddresses(*StartIPAdrEdit, Translate("IP Address"));
    StartSlaveAdrEdit =
        SpinEdit("StartSlaveAdrEdit", Translate("Slave adr"), 1, TScanIP::kMaxStartSlave, group);
    IPPortEdit = SpinEdit("IPPortEdit", Translate("IP Port"), 0, 65535, group);
    grid->addWidget(new QLabel(Translate("IP Address"), group), 0, 0);
    grid->addWidget(StartIPAdrEdit, 0, 1);
    grid->addWidget(new QLabel(Translate("Slave adr"), group), 1, 0);
    grid->addWidget(StartSlaveAdrEdit, 1, 1);
    grid->addWidget(new QLabel(Translate("IP Port"), group), 2, 0);
    grid->addWidget(IPPortEdit, 2, 1);
    return group;
}

QWidget* TScanIPForm::BuildEndGroup() {
    auto* group = new QGroupBox(Translate("End parameters"), this);
    auto* grid = new QGridLayout(group);
    // The first three octets are the start's and cannot be edited: they are the prefix.
    EndIPAdrEdit = SpinEdit("EndIPAdrEdit", Translate("IP Address"), 0, 255, group);
    EndSlaveAdrEdit =
        SpinEdit("EndSlaveAdrEdit", Translate("Slave adr"), 1, TScanIP::kMaxSlave, group);
    grid->addWidget(new QLabel(Translate("IP Address"), group), 0, 0);
    grid->addWidget(EndIPAdrEdit, 0, 1);
    grid->addWidget(new QLabel(Translate("Slave adr"), group), 1, 0);
    grid->addWidget(EndSlaveAdrEdit, 1, 1);
    grid->setRowStretch(2, 1);
    return group;
}

void TScanIPForm::ConnectControls() {
    connect(StartIPAdrEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { StartIPAdrEditChange(text); });
    connect(EndIPAdrEdit, &QSpinBox::valueChanged, this, [this](int octet) {
        scan_.SetEndIP((scan_.StartIP() & 0xFFFFFF00) | static_cast<std::uint32_t>(octet));
    });
    connect(StartSlaveAdrEdit, &QSpinBox::valueChanged, this, [this](int slave) {
        scan_.SetStartSlave(slave);
        ShowRange();
    });
    connect(EndSlaveAdrEdit, &QSpinBox::valueChanged, this, [this](int slave) {
        scan_.SetEndSlave(slave);
        ShowRange();
    });
    connect(IPPortEdit, &QSpinBox::valueChanged, this, [this](int port) { scan_.SetPort(port); });
    connect(GoodResOnlyCBox, &QCheckBox::toggled, this,
            [this](bool checked) { scan_.GoodResOnly = checked; });
    connect(ReqBtn, &QPushButton::clicked, this, [this] { customForm_.exec(); });
}

// A start address still being typed is not scanned: the range would start at the one before.
void TScanIPForm::ScanOrStop() {
    if (!scan_.Scanning() && !IsCompleteIpAddress(StartIPAdrEdit->text())) {
        ShowError(IpAddressRefusal(StartIPAdrEdit->text()));
        StartIPAdrEdit->setFocus();
        return;
    }
    scan_.ScanBtnClick();
}

// A text that is not a whole address yet is being typed; the range follows once it is one.
void TScanIPForm::StartIPAdrEditChange(const QString& text) {
    if (const std::optional<std::uint32_t> address = ParseIPv4(text)) {
        scan_.SetStartIP(*address);
        ShowRange();
    }
}

void TScanIPForm::ShowRange() {
    const QSignalBlocker blockers[] = {QSignalBlocker(EndIPAdrEdit),
                                       QSignalBlocker(StartSlaveAdrEdit),
                                       QSignalBlocker(EndSlaveAdrEdit), QSignalBlocker(IPPortEdit)};
    if (ParseIPv4(StartIPAdrEdit->text()) != scan_.StartIP())
        StartIPAdrEdit->setText(IPv4Text(scan_.StartIP()));
    const QString end = IPv4Text(scan_.EndIP());
    EndIPAdrEdit->setPrefix(end.left(end.lastIndexOf(u'.') + 1));
    EndIPAdrEdit->setMinimum(scan_.LowestEndOctet());
    EndIPAdrEdit->setValue(static_cast<int>(scan_.EndIP() & 0xFF));
    StartSlaveAdrEdit->setValue(scan_.StartSlave());
    EndSlaveAdrEdit->setValue(scan_.EndSlave());
    IPPortEdit->setValue(scan_.Port());
}

void TScanIPForm::showEvent(QShowEvent* event) {
    scan_.FormShow();
    ShowRange();
    QDialog::showEvent(event);
}
