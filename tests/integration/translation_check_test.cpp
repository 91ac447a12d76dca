// scripts/check-translations, the check behind "translations_complete", on sources it has not
// seen: a text that reaches Translate through a variable is one the catalog must hold.

#include "tests/fixtures/paths.h"
#include "tests/fixtures/qt_application.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(TranslationCheckTest, ATextMarkedWhereWrittenAndMissingFromTheCatalogFailsTheCheck) {
    fixtures::EnsureQtApplication();
    const QString source = QString::fromStdString(fixtures::SourceDir());
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(source + "/scripts/check-translations", {source + "/tests/data/planted_texts"});
    ASSERT_TRUE(check.waitForFinished(60000));
    const QString output = QString::fromUtf8(check.readAll());
    EXPECT_EQ(check.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("po/corvanel.pot lacks texts of the sources:\n"
                                "  msgid \"A status text only a test plants\"\n"))
        << output.toStdString();
}

} // namespace
