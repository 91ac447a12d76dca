#include "scan/scan_req_form.h"

#include "platform/spin_field_form.h"
#include "platform/translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TScanReqForm::TScanReqForm(TScanRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Tool), request_(request) {
    setObjectName("ScanReqForm");
    setWindowTitle(Translate("Custom scan request"));
    setModal(true);
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    VarAdrEdit = new TSpinField(Translate("Var Address"), 0, TScanRequest::kMaxAddress, this);
    VarAdrEdit->setObjectName("VarAdrEdit");
    VarLengthEdit = new TSpinField(Translate("Var Length"), 1, TScanRequest::kMaxLength, this);
    VarLengthEdit->setObjectName("VarLengthEdit");
    FunctionCBox = new QComboBox(this);
    FunctionCBox->setObjectName("FunctionCBox");
    FunctionCBox->addItems(ScanRequestFunctionItems());
    CustomReqActiveyCBox = new QCheckBox(Translate("Active"), this);
    CustomReqActiveyCBox->setObjectName("CustomReqActiveyCBox");
    OkBtn = new QPushButton(Translate("Ok"), this);
    OkBtn->setObjectName("OkBtn");

    layout->addWidget(new QLabel(Translate("Var Address"), this), 0, 0);
    layout->addWidget(VarAdrEdit, 0, 1);
    layout->addWidget(new QLabel(Translate("Var Length"), this), 1, 0);
    layout->addWidget(VarLengthEdit, 1, 1);
    layout->addWidget(new QLabel(Translate("Function Code"), this), 2, 0);
    layout->addWidget(FunctionCBox, 2, 1);
    layout->addWidget(CustomReqActiveyCBox, 3, 0, 1, 2);
    layout->addWidget(OkBtn, 4, 0, 1, 2, Qt::AlignRight);

    connect(VarAdrEdit, &QSpinBox::valueChanged, this,
            [this](int value) { request_.SetAddress(value); });
    connect(VarLengthEdit, &QSpinBox::valueChanged, this,
            [this](int value) { request_.SetLength(value); });
    connect(FunctionCBox, &QComboBox::currentIndexChanged, this,
            [this](int item) { request_.SetFunction(item); });
    connect(CustomReqActiveyCBox, &QCheckBox::toggled, this,
            [this](bool active) { request_.active = active; });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    ShowRequest();
}

void TScanReqForm::ShowRequest() {
    VarAdrEdit->setValue(request_.address);
    VarLengthEdit->setValue(request_.length);
    FunctionCBox->setCurrentIndex(request_.function);
    CustomReqActiveyCBox->setChecked(request_.active);
}

void TScanReqForm::showEvent(QShowEvent* event) {
    ShowRequest();
    QDialog::showEvent(event);
}
