#include "platform/translation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a catalog with msgfmt, the tool that makes the program's own catalogs.
void MakeCatalog(const QString& localeDir, const QString& language, const QByteArray& charset) {
    const QString folder = localeDir + "/" + language + "/LC_MESSAGES";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString po = folder + "/corvanel.po";
    QFile file(po);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset +
               "\\n\"\n\nmsgid \"Request ok\"\nmsgstr \"Requ\xc3\xaate ok\"\n\n"
               "msgid \"Loop\"\nmsgstr \"\"\n");
    file.close();
    ASSERT_EQ(QProcess::execute("msgfmt", {"-o", folder + "/corvanel.mo", po}), 0);
}

class TranslationTest : public ::testing::Test {
protected:
    void TearDown() override { UnloadTranslations(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(TranslationTest, Utf8CatalogTranslatesAndKeepsUntranslatedTexts) {
    MakeCatalog(dir.path(), "fr", "UTF-8");
    ASSERT_TRUE(LoadTranslations(dir.path(), {"fr_FR", "fr"}));
    EXPECT_EQ(Translate("Request ok"), QString::fromUtf8("Requête ok"));
    EXPECT_EQ(Translate("Loop"), "Loop");
    EXPECT_EQ(Translate("Not in the catalog"), "Not in the catalog");
    // The empty text keys the catalog's header ("Content-Type: ..."); it stays empty.
    EXPECT_EQ(Translate(""), "");
}

TEST_F(TranslationTest, CatalogWithoutUtf8IsNotUsed) {
    MakeCatalog(dir.path(), "de", "ISO-8859-1");
    EXPECT_FALSE(LoadTranslations(dir.path(), {"de"}));
    EXPECT_EQ(Translate("Request ok"), "Request ok");
}

TEST_F(TranslationTest, MissingOrDamagedCatalogsLeaveEnglish) {
    EXPECT_FALSE(LoadTranslations(dir.path(), {"fr"}));
    QDir().mkpath(dir.path() + "/xx/LC_MESSAGES");
    QFile bad(dir.path() + "/xx/LC_MESSAGES/corvanel.mo");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("\xde\x12\x04\x95\0\0\0\0\xff\xff\xff\xff", 12));
    bad.close();
    EXPECT_FALSE(LoadTranslations(dir.path(), {"xx"}));
    EXPECT_EQ(Translate("Request ok"), "Request ok");
}
