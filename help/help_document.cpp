#include "help/help_document.h"

#include "platform/translation.h"

#include <QFile>

HelpLanguage HelpDocumentLanguage() {
    return Translate("ENG") == QStringLiteral("FRA") ? HelpLanguage::French : HelpLanguage::English;
}

QString HelpDocument(HelpLanguage language) {
    // `HelpEngData` and `HelpFraData`, compiled into the program.
    QFile data(language == HelpLanguage::French ? QStringLiteral(":/help/help_fra.html")
                                                : QStringLiteral(":/help/help_eng.html"));
    if (!data.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(data.readAll());
}
