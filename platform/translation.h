#pragma once

#include <QString>
#include <QStringList>

// Texts shown to the user pass through the message catalog of the domain "corvanel"; without
// a catalog they stay English.
inline constexpr const char* kTextDomain = "corvanel";

QString Translate(const char* text);

// Marks a literal that is translated later, where it is shown (a column title in a table, an
// outcome text), so that the extraction into po/corvanel.pot finds it. Returns it unchanged.
constexpr const char* TranslateLater(const char* text) {
    return text;
}

// Loads "<localeDir>/<language>/LC_MESSAGES/corvanel.mo" for the first of `languages` that has
// a usable catalog ("fr_FR" before "fr"). A catalog whose header does not declare UTF-8 is not
// used. Returns whether a catalog was loaded; without one every text stays English.
bool LoadTranslations(const QString& localeDir, const QStringList& languages);

// The language code of the loaded catalog ("fr"); empty without one.
QString LoadedLanguage();

// The languages of the system, most specific first: "fr_FR", "fr".
QStringList SystemLanguages();

// Forgets the loaded catalog.
void UnloadTranslations();
