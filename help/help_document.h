#pragma once

#include <QString>

// The help page shown on the "About" tab: a rich-text document carried inside the program, in
// English or in French. The catalog in use decides: one that translates "ENG" to exactly "FRA"
// selects the French page; any other answer, or no catalog, the English one.

enum class HelpLanguage { English, French };

HelpLanguage HelpDocumentLanguage();

// The document of `language` as the toolkit's rich text (an HTML subset).
QString HelpDocument(HelpLanguage language);
