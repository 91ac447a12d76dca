#include "help/help_document.h"
#include "platform/translation.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/catalog.h"
#include "tests/fixtures/paths.h"

#include <QTemporaryDir>
#include <array>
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

// A section written in one language only would leave the other page without it.
TEST(HelpDocumentTest, BothPagesHaveTheSameSections) {
    const QString english = HelpDocument(HelpLanguage::English);
    const QString french = HelpDocument(HelpLanguage::French);
    EXPECT_EQ(english.count("<h2>"), french.count("<h2>"));
}

class HelpCaptionTest : public testing::Test {
protected:
    void TearDown() override { UnloadTranslations(); }
};

// The pages name buttons, boxes, columns and windows in italics, as the program shows them:
// the English page by their own text, the French page by the translation the program's French
// catalog gives them. A caption renamed in the program or its catalog leaves the page naming a
// control the user cannot find.
TEST_F(HelpCaptionTest, ThePagesNameTheControlsAsTheWindowShowsThem) {
    static constexpr std::array kCaptions{
        TranslateLater("Modbus IP"),
        TranslateLater("Modbus Serial"),
        TranslateLater("Add"),
        TranslateLater("Ok"),
        TranslateLater("Request"),
        TranslateLater("Request all"),
        TranslateLater("Loop"),
        TranslateLater("Stop"),
        TranslateLater("Load"),
        TranslateLater("Clear all"),
        TranslateLater("Setup"),
        TranslateLater("Serial com port"),
        TranslateLater("Port"),
        TranslateLater("OK"),
        TranslateLater("Byte swap"),
        TranslateLater("Swap"),
        TranslateLater("Value to write"),
        TranslateLater("Result"),
        TranslateLater("Debug"),
        TranslateLater("Address"),
        TranslateLater("Name"),
        TranslateLater("Last change"),
        TranslateLater("Bit"),
        TranslateLater("Word"),
        TranslateLater("DWord"),
        TranslateLater("Float"),
        TranslateLater("Hex"),
        TranslateLater("Binary"),
        TranslateLater("Statistics"),
        TranslateLater("Reset"),
        TranslateLater("Sent"),
        TranslateLater("Success"),
        TranslateLater("Exception"),
        TranslateLater("No answer"),
        TranslateLater("Connection failure"),
        TranslateLater("Other error"),
        TranslateLater("Last ms"),
        TranslateLater("Minimum ms"),
        TranslateLater("Mean ms"),
        TranslateLater("Maximum ms"),
        TranslateLater("Record..."),
        TranslateLater("Plot"),
        TranslateLater("Trend"),
        TranslateLater("Pause"),
        TranslateLater("Follow"),
        TranslateLater("Reset zoom"),
        TranslateLater("Clear"),
        TranslateLater("Save as PNG..."),
        TranslateLater("Save as CSV..."),
    };
    const QString english = HelpDocument(HelpLanguage::English);
    const QString french = HelpDocument(HelpLanguage::French);
    ASSERT_TRUE(
        LoadTranslations(QString::fromStdString(fixtures::BinaryDir()) + "/locale", {"fr"}));
    for (const LaterText caption : kCaptions) {
        const QString original = QString::fromUtf8(caption.English());
        const QString translated = Translate(caption);
        EXPECT_TRUE(english.contains("<i>" + original + "</i>")) << original.toStdString();
        EXPECT_TRUE(french.contains("<i>" + translated + "</i>"))
            << original.toStdString() << " -> " << translated.toStdString();
    }
}

} // namespace
