#include "app/pass_phrase_form.h"

#include "platform/translation.h"

#include <QApplication>
#include <QInputDialog>
#include <QThread>

std::optional<std::string> AskInDialog(const std::string& keyFile) {
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return std::nullopt;
    bool given = false;
    QString phrase = QInputDialog::getText(
        QApplication::activeWindow(), Translate("Pass phrase"),
        Translate("Pass phrase of the key %1").arg(QString::fromStdString(keyFile)),
        QLineEdit::Password, QString(), &given);
    if (!given)
        return std::nullopt;
    std::string text = phrase.toStdString();
    // The typed text leaves no copy behind in the dialog's string.
    phrase.fill(QChar(u'\0'));
    return text;
}
