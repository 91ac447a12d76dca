#include "scan/scan_com_form.h"

#include "platform/spin_field_form.h"
#include "platform/translation.h"
#include "scan/scan_req_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kFormWidth = 360;

QSpinBox* SpinEdit(const char* name, const QString& fieldName, int low, int high, int value,
                   QWidget* parent) {
    auto* edit = new TSpinField(fieldName, low, high, parent);
    edit->setObjectName(name);
    edit->setValue(value);
    return edit;
}

} // namespace

TScanCOMForm::TScanCOMForm(TModBus& master, const TScanRequest& custom, TScanReqForm& customForm,
                           bool& stopRequested, QWidget* parent)
    : TScanWindow([this] { return scan_.Scanning(); }, [this] { scan_.ScanBtnClick(); }, parent),
      scan_(master, custom, stopRequested, *this), customForm_(customForm) {
    setObjectName("ScanCOMForm");
    setWindowTitle(Translate("Bus Scan"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildRange());

    TryAllSpeedCB = new QCheckBox(Translate("Try all speed configuration"), this);
    TryAllSpeedCB->setObjectName("TryAllSpeedCB");
    GoodResOnlyCBox = new QCheckBox(Translate("Show only right result"), this);
    GoodResOnlyCBox->setObjectName("GoodResOnlyCBox");
    layout->addWidget(TryAllSpeedCB);
    layout->addWidget(GoodResOnlyCBox);

    auto* buttons = new QHBoxLayout();
    ReqBtn = new QPushButton(Translate("Custom request"), this);
    ReqBtn->setObjectName("ReqBtn");
    ReqBtn->setToolTip(Translate("Custom request to send during the scan "));
    for (QPushButton* button : {ReqBtn, ScanBtn}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    AddReportArea(layout);

    // Only the height can change; the width is the design width, or what the texts of the
    // window's language need.
    setFixedWidth(std::max(kFormWidth, sizeHint().width()));
    ConnectControls();
}

QWidget* TScanCOMForm::BuildRange() {
    auto* range = new QWidget(this);
    auto* grid = new QGridLayout(range);
    grid->setContentsMargins(0, 0, 0, 0);
    StartAdrEdit = SpinEdit("StartAdrEdit", Translate("Start adr"), 1, TScanCOM::kMaxAddress,
                            scan_.StartAdr(), range);
    EndAdrEdit = SpinEdit("EndAdrEdit", Translate("End adr"), 1, TScanCOM::kMaxAddress,
                          scan_.EndAdr(), range);
    AnswerTimeoutEdit = SpinEdit("AnswerTimeoutEdit", Translate("Answer time-out"), 0,
                                 TScanCOM::kMaxAnswerTimeoutMs, 0, range);
    AnswerTimeoutEdit->setSingleStep(TScanCOM::kMinAnswerTimeoutMs);
    AnswerTimeoutEdit->setSpecialValueText(Translate("Default"));
    AnswerTimeoutEdit->setSuffix(Translate(" ms"));
    AnswerTimeoutEdit->setToolTip(
        Translate("How long to wait for each slave; Default uses the port's read time-outs"));
    grid->addWidget(new QLabel(Translate("Start adr"), range), 0, 0);
    grid->addWidget(StartAdrEdit, 0, 1);
    grid->addWidget(new QLabel(Translate("End adr"), range), 1, 0);
    grid->addWidget(EndAdrEdit, 1, 1);
    grid->addWidget(new QLabel(Translate("Answer time-out"), range), 2, 0);
    grid->addWidget(AnswerTimeoutEdit, 2, 1);
    return range;
}

void TScanCOMForm::ConnectControls() {
    connect(StartAdrEdit, &QSpinBox::valueChanged, this,
            [this](int address) { scan_.SetStartAdr(address); });
    connect(EndAdrEdit, &QSpinBox::valueChanged, this,
            [this](int address) { scan_.SetEndAdr(address); });
    // A time typed below the lowest is raised to it once the typing is done.
    AnswerTimeoutEdit->setKeyboardTracking(false);
    connect(AnswerTimeoutEdit, &QSpinBox::valueChanged, this, [this](int ms) {
        scan_.SetAnswerTimeout(ms);
        AnswerTimeoutEdit->setValue(scan_.AnswerTimeout());
    });
    connect(TryAllSpeedCB, &QCheckBox::toggled, this,
            [this](bool checked) { scan_.TryAllSpeed = checked; });
    connect(GoodResOnlyCBox, &QCheckBox::toggled, this,
            [this](bool checked) { scan_.GoodResOnly = checked; });
    connect(ReqBtn, &QPushButton::clicked, this, [this] { customForm_.exec(); });
}

void TScanCOMForm::showEvent(QShowEvent* event) {
    ScanBtn->setEnabled(true);
    scan_.FormShow();
    QDialog::showEvent(event);
}
