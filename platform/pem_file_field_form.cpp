#include "platform/pem_file_field_form.h"

#include "platform/translation.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Room for the dots and the button's own margins.
constexpr int kButtonPadding = 16;

} // namespace

TPemFileField::TPemFileField(QString title, QWidget* parent)
    : QWidget(parent), title_(std::move(title)) {
    Edit = new QLineEdit(this);
    BrowseBtn = new QPushButton(QStringLiteral("..."), this);
    BrowseBtn->setObjectName("BrowseBtn");
    BrowseBtn->setAutoDefault(false);
    BrowseBtn->setFixedWidth(BrowseBtn->fontMetrics().horizontalAdvance(QStringLiteral("...")) +
                             kButtonPadding);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Edit, 1);
    layout->addWidget(BrowseBtn);
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { Browse(); });
}

void TPemFileField::Browse() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, title_, Edit->text(), Translate("PEM files (*.pem *.crt *.key);;All files (*)"));
    if (chosen.isEmpty())
        return;
    Edit->selectAll();
    Edit->insert(chosen);
}
