#include "help/help_document.h"
#include "platform/translation.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/catalog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct LanguageCase {
    const char* name;
    // The translation of "ENG" in the catalog; null for no catalog at all.
    const char* eng;
    HelpLanguage expected;
};

class HelpLanguageTest : public testing::TestWithParam<LanguageCase> {
protected:
    void TearDown() override { UnloadTranslations(); }
    QTemporaryDir dir;
};

TEST_P(HelpLanguageTest, OnlyExactlyFraSelectsTheFrenchPage) {
    const LanguageCase& row = GetParam();
    if (row.eng) {
        fixtures::MakeCatalog(dir.path(), "fr", {{"ENG", row.eng}, {"Help", "Aide"}});
        ASSERT_TRUE(LoadTranslations(dir.path(), {"fr"}));
    }
    EXPECT_EQ(HelpDocumentLanguage(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogs, HelpLanguageTest,
    testing::Values(LanguageCase{"NoCatalog", nullptr, HelpLanguage::English},
                    LanguageCase{"Fra", "FRA", HelpLanguage::French},
                    LanguageCase{"TrailingBlank", "FRA ", HelpLanguage::English},
                    LanguageCase{"LowerCase", "fra", HelpLanguage::English},
                    LanguageCase{"OtherLanguage", "DEU", HelpLanguage::English},
                    LanguageCase{"Untranslated", "", HelpLanguage::English}),
    fixtures::CaseName<LanguageCase>);

// Both pages are carried inside the program and share their structure: a title, a description,
// the features and a credits line.
TEST(HelpDocumentTest, BothPagesHaveTheirStructureInTheirLanguage) {
    const QString english = HelpDocument(HelpLanguage::English);
    const QString french = HelpDocument(HelpLanguage::French);
    for (const QString& page : {english, french}) {
        EXPECT_TRUE(page.contains("<h1")) << page.left(80).toStdString();
        EXPECT_TRUE(page.contains("Corvanel"));
        EXPECT_TRUE(page.contains("Modbus TCP/IP"));
        EXPECT_EQ(page.count("<ul>"), 1);
    }
    EXPECT_TRUE(english.contains("<h2>Features</h2>"));
    EXPECT_TRUE(english.contains("Register transfer"));
    // Read as UTF-8: the accents come through whole.
    EXPECT_TRUE(french.contains(QString::fromUtf8("<h2>Fonctionnalités</h2>")));
    EXPECT_TRUE(french.contains(QString::fromUtf8("requêtes")));
    EXPECT_FALSE(french.contains(QChar::ReplacementCharacter));
}

} // namespace
