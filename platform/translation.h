#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>

// Texts shown to the user pass through the message catalog of the domain "corvanel"; without
// a catalog they stay English.
inline constexpr const char* kTextDomain = "corvanel";

// A text written untranslated where it is known and translated where it is shown (a column
// title in a table, a progress text with an address). Only TranslateLater makes one, so every
// text that reaches Translate through a variable was marked where it was written, where the
// extraction into po/corvanel.pot sees it.
class LaterText {
public:
    constexpr const char* English() const { return text_; }

private:
    template <std::size_t N>
    friend constexpr LaterText TranslateLater(const char (&text)[N]);
    constexpr explicit LaterText(const char* text) : text_(text) {}

    const char* text_;
};

template <std::size_t N>
constexpr LaterText TranslateLater(const char (&text)[N]) {
    return LaterText(text);
}

QString Translate(LaterText text);

// A literal, translated where it is written. A text held in a plain pointer does not compile:
// the extraction would not see it.
template <std::size_t N>
QString Translate(const char (&text)[N]) {
    return Translate(TranslateLater(text));
}

// A marked text that comes back as data, such as an outcome text stored untranslated in a
// request; a text that no catalog holds (a system's reason) stays as it is.
QString TranslateStored(const QString& text);

// The text as written, for what is stored untranslated (a request's outcome text).
inline QString Untranslated(LaterText text) {
    return QString::fromUtf8(text.English());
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
