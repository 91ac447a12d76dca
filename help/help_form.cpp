#include "help/help_form.h"

#include "help/help_document.h"
#include "platform/translation.h"

#include <QTextBrowser>
#include <QVBoxLayout>

THelpForm::THelpForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HelpForm");
    setWindowTitle(Translate("Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    HelpPanel = new QWidget(this);
    HelpPanel->setObjectName("HelpPanel");
    auto* panelLayout = new QVBoxLayout(HelpPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    RichEdit = new QTextBrowser(HelpPanel);
    RichEdit->setObjectName("RichEdit");
    RichEdit->setOpenExternalLinks(true);
    RichEdit->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    panelLayout->addWidget(RichEdit);
    layout->addWidget(HelpPanel);
    RichEdit->clear();
    RichEdit->setHtml(HelpDocument(HelpDocumentLanguage()));
}
