#include "results/cell_write_form.h"

#include "platform/translation.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCellWriteDialog::TCellWriteDialog(const QString& subject, const QString& range,
                                   const QString& text, Write write, QWidget* parent)
    : QDialog(parent), write_(std::move(write)) {
    setObjectName("CellWriteDialog");
    setWindowTitle(Translate("Write value"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(subject, this));
    auto* form = new QFormLayout;
    ValueEdit = new QLineEdit(text, this);
    ValueEdit->setObjectName("ValueEdit");
    ValueEdit->selectAll();
    form->addRow(Translate("Value"), ValueEdit);
    RangeLabel = new QLabel(range, this);
    RangeLabel->setObjectName("RangeLabel");
    form->addRow(QString(), RangeLabel);
    layout->addLayout(form);
    OutcomeLabel = new QLabel(this);
    OutcomeLabel->setObjectName("OutcomeLabel");
    OutcomeLabel->setWordWrap(true);
    layout->addWidget(OutcomeLabel);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* writeButton = Buttons->addButton(Translate("Write"), QDialogButtonBox::AcceptRole);
    writeButton->setObjectName("WriteBtn");
    writeButton->setDefault(true);
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] { WriteValue(); });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(Buttons);
}

void TCellWriteDialog::WriteValue() {
    // The window's events run while the link waits: no second write, no closing meanwhile.
    setEnabled(false);
    const std::optional<QString> failure = write_(ValueEdit->text());
    setEnabled(true);
    if (!failure) {
        accept();
        return;
    }
    OutcomeLabel->setText(*failure);
    ValueEdit->setFocus();
}
