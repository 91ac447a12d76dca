#include "execution/setup_ip_form.h"

#include "execution/tls_setup.h"
#include "platform/field_note_form.h"
#include "platform/pem_file_field_form.h"
#include "platform/translation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TSetupIPForm::TSetupIPForm(TcpTimeouts& timeouts, PollInterval& pollInterval, QWidget* parent)
    : QDialog(parent), timeouts_(timeouts), pollInterval_(pollInterval) {
    setObjectName("SetupIPForm");
    setWindowTitle(Translate("Setup"));
    setModal(true);
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ReqTimeoutEdit = TimeoutEdit(Translate("Request timeout"));
    ReqTimeoutEdit->setObjectName("ReqTimeoutEdit");
    ReqTimeoutEdit->setToolTip(Translate("Timeout of a request in milliseconds"));
    int row = AddMillisecondsRow(layout, 0, Translate("Request timeout"), ReqTimeoutEdit);

    ConnectTimeoutEdit = TimeoutEdit(Translate("Connection timeout"));
    ConnectTimeoutEdit->setObjectName("ConnectTimeoutEdit");
    row = AddMillisecondsRow(layout, row, Translate("Connection timeout"), ConnectTimeoutEdit);

    PollIntervalEdit = NewPollIntervalEdit(this);
    row = AddMillisecondsRow(layout, row, Translate("Poll interval"), PollIntervalEdit);

    AnyUnitCB = new QCheckBox(Translate("Accept answers from any unit identifier"), this);
    AnyUnitCB->setObjectName("AnyUnitCB");
    AnyUnitCB->setToolTip(
        Translate("Some gateways answer every request with unit 0 or 255; unchecked, an answer "
                  "from another unit than the one asked is refused"));
    layout->addWidget(AnyUnitCB, row++, 0, 1, 3);

    KeepConnectionCB = new QCheckBox(Translate("Keep connection open"), this);
    KeepConnectionCB->setObjectName("KeepConnectionCB");
    KeepConnectionCB->setToolTip(
        Translate("Consecutive requests to the same IP and port share one connection; it is "
                  "closed after an error or a time-out. Unchecked, each request connects anew"));
    layout->addWidget(KeepConnectionCB, row++, 0, 1, 3);
    IdleCloseEdit = new TSpinField(Translate("Close when unused for"), TcpTimeouts::kMinIdleMs,
                                   TcpTimeouts::kMaxIdleMs, this);
    IdleCloseEdit->setObjectName("IdleCloseEdit");
    IdleCloseEdit->setSingleStep(1000);
    row = AddMillisecondsRow(layout, row, Translate("Close when unused for"), IdleCloseEdit);

    SideBySideCB = new QCheckBox(Translate("Poll devices side by side"), this);
    SideBySideCB->setObjectName("SideBySideCB");
    SideBySideCB->setToolTip(
        Translate("\"Request all\" runs the requests of each IP and port on a connection of their "
                  "own, at the same time as those of the other devices, so that a slow or silent "
                  "device holds back only its own. Unchecked, one request after another"));
    layout->addWidget(SideBySideCB, row++, 0, 1, 3);

    row = AddTlsFields(layout, row);

    OkBtn = new QPushButton(Translate("Ok"), this);
    OkBtn->setObjectName("OkBtn");
    layout->addWidget(OkBtn, row, 0, 1, 3, Qt::AlignRight);

    connect(ReqTimeoutEdit, &QSpinBox::valueChanged, this,
            [this](int ms) { timeouts_.SetRequestTimeout(ms); });
    connect(ConnectTimeoutEdit, &QSpinBox::valueChanged, this,
            [this](int ms) { timeouts_.SetConnectTimeout(ms); });
    connect(PollIntervalEdit, &QSpinBox::valueChanged, this,
            [this](int ms) { pollInterval_.SetMs(ms); });
    connect(AnyUnitCB, &QCheckBox::toggled, this,
            [this](bool on) { timeouts_.SetAcceptAnyUnit(on); });
    connect(KeepConnectionCB, &QCheckBox::toggled, this, [this](bool on) {
        timeouts_.SetKeepConnection(on);
        IdleCloseEdit->setEnabled(on);
    });
    connect(IdleCloseEdit, &QSpinBox::valueChanged, this,
            [this](int ms) { timeouts_.SetIdleCloseMs(ms); });
    connect(SideBySideCB, &QCheckBox::toggled, this,
            [this](bool on) { timeouts_.SetPollSideBySide(on); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    ShowTimeouts();
}

TSpinField* TSetupIPForm::TimeoutEdit(const QString& fieldName) {
    auto* edit = new TSpinField(fieldName, TcpTimeouts::kMinMs, TcpTimeouts::kMaxMs, this);
    edit->setSingleStep(100);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("600000")) + 40);
    return edit;
}

QLineEdit* TSetupIPForm::FileEdit(QGridLayout* layout, const char* objectName, const QString& label,
                                  int row) {
    auto* field = new TPemFileField(label, this);
    QLineEdit* edit = field->Edit;
    edit->setObjectName(objectName);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    layout->addWidget(new QLabel(label, this), row, 0);
    layout->addWidget(field, row, 1, 1, 2);
    connect(edit, &QLineEdit::textChanged, this, [this] { ApplyTls(); });
    return edit;
}

int TSetupIPForm::AddTlsFields(QGridLayout* layout, int row) {
    TlsCB = new QCheckBox(Translate("Connect over TLS"), this);
    TlsCB->setObjectName("TlsCB");
    TlsCB->setToolTip(
        Translate("Modbus over TLS, as secured devices take it on port 802: the device's "
                  "certificate must be signed by the CA file and made out to the address "
                  "connected to, or be the pinned certificate; the client shows its own "
                  "certificate and key (PEM files). An encrypted key asks for its pass phrase, "
                  "which is kept nowhere"));
    layout->addWidget(TlsCB, row, 0, 1, 3);
    CaFileEdit = FileEdit(layout, "CaFileEdit", Translate("CA file"), row + 1);
    PinnedFileEdit = FileEdit(layout, "PinnedFileEdit", Translate("Pinned certificate"), row + 2);
    CertFileEdit = FileEdit(layout, "CertFileEdit", Translate("Client certificate"), row + 3);
    KeyFileEdit = FileEdit(layout, "KeyFileEdit", Translate("Client key"), row + 4);
    RoleLabel = new QLabel(this);
    RoleLabel->setObjectName("RoleLabel");
    layout->addWidget(RoleLabel, row + 5, 1, 1, 2);
    connect(TlsCB, &QCheckBox::toggled, this, [this] { ApplyTls(); });
    return row + 6;
}

void TSetupIPForm::ApplyTls() {
    const bool on = TlsCB->isChecked();
    // Each path with its "..." button.
    for (QLineEdit* edit : {CaFileEdit, PinnedFileEdit, CertFileEdit, KeyFileEdit})
        edit->parentWidget()->setEnabled(on);
    timeouts_.SetTls(
        on ? std::optional<TlsSettings>(
                 TlsSettings{CaFileEdit->text().toStdString(), PinnedFileEdit->text().toStdString(),
                             CertFileEdit->text().toStdString(), KeyFileEdit->text().toStdString()})
           : std::nullopt);
    RoleLabel->setText(CertificateRoleText(CertFileEdit->text()));
}

void TSetupIPForm::ShowTls() {
    const std::optional<TlsSettings> tls = timeouts_.Tls();
    // Paths stay in the fields while TLS is off, for the next time it is on.
    if (tls) {
        CaFileEdit->setText(QString::fromStdString(tls->caFile));
        PinnedFileEdit->setText(QString::fromStdString(tls->pinnedFile));
        CertFileEdit->setText(QString::fromStdString(tls->certFile));
        KeyFileEdit->setText(QString::fromStdString(tls->keyFile));
    }
    TlsCB->setChecked(tls.has_value());
    ApplyTls();
}

void TSetupIPForm::ShowTimeouts() {
    ReqTimeoutEdit->setValue(timeouts_.RequestTimeout());
    ConnectTimeoutEdit->setValue(timeouts_.ConnectTimeout());
    PollIntervalEdit->setValue(pollInterval_.Ms());
    AnyUnitCB->setChecked(timeouts_.AcceptAnyUnit());
    KeepConnectionCB->setChecked(timeouts_.KeepConnection());
    IdleCloseEdit->setValue(timeouts_.IdleCloseMs());
    IdleCloseEdit->setEnabled(timeouts_.KeepConnection());
    SideBySideCB->setChecked(timeouts_.PollSideBySide());
    ShowTls();
}

TSpinField* NewPollIntervalEdit(QWidget* parent) {
    auto* edit = new TSpinField(Translate("Poll interval"), PollInterval::kMinMs,
                                PollInterval::kMaxMs, parent);
    edit->setObjectName("PollIntervalEdit");
    edit->setSingleStep(100);
    edit->setToolTip(Translate("Wait between two requests of a running cycle, in milliseconds"));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("3600000")) + 40);
    return edit;
}

void TSetupIPForm::showEvent(QShowEvent* event) {
    ShowTimeouts();
    QDialog::showEvent(event);
}

int AddMillisecondsRow(QGridLayout* layout, int row, const QString& label, TSpinField* edit) {
    QWidget* dialog = layout->parentWidget();
    layout->addWidget(new QLabel(label, dialog), row, 0);
    layout->addWidget(edit, row, 1);
    layout->addWidget(new QLabel(Translate("ms"), dialog), row, 2);
    auto* note = new TFieldNote(*edit);
    edit->SayRefusalsIn(*note);
    layout->addWidget(note, row + 1, 1, 1, 2);
    return row + 2;
}
