#include "app/program_paths.h"
#include "tests/fixtures/paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Width and height from a PNG file's header; (0, 0) for anything that is not a PNG.
QSize PngSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    return {int(qFromBigEndian<quint32>(bytes + 16)), int(qFromBigEndian<quint32>(bytes + 20))};
}

// `cmake --install` of the build tree into a prefix of its own.
class InstallTest : public testing::Test {
protected:
    void SetUp() override {
        QProcess install;
        install.start(QString::fromStdString(fixtures::CMakeCommand()),
                      {"--install", QString::fromStdString(fixtures::BinaryDir()), "--prefix",
                       prefix.path()});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    }

    QString Installed(const QString& path) const { return prefix.filePath(path); }

    QTemporaryDir prefix;
};

TEST_F(InstallTest, PutsWhatADesktopNeedsWhereItLooks) {
    for (const char* path : {
             "bin/corvanel",
             "bin/corvanel-cli",
             "share/locale/fr/LC_MESSAGES/corvanel.mo",
             "share/applications/org.corvanel.Corvanel.desktop",
             "share/metainfo/org.corvanel.Corvanel.metainfo.xml",
             "share/icons/hicolor/scalable/apps/org.corvanel.Corvanel.svg",
         })
        EXPECT_TRUE(QFile::exists(Installed(path))) << path;
    for (int size : {48, 256}) {
        EXPECT_EQ(
            PngSize(Installed(
                QString("share/icons/hicolor/%1x%1/apps/org.corvanel.Corvanel.png").arg(size))),
            QSize(size, size));
    }
    EXPECT_TRUE(QFileInfo(Installed("bin/corvanel")).isExecutable());
}

TEST_F(InstallTest, InstalledProgramKnowsItIsInstalledAndFindsItsCatalog) {
    EXPECT_TRUE(RunsInstalled(Installed("bin")));
    const QStringList folders = LocaleFolders(Installed("bin"));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_TRUE(QFile::exists(folders[1] + "/fr/LC_MESSAGES/corvanel.mo"));
    QFile built(QString::fromStdString(fixtures::BinaryDir()) +
                "/locale/fr/LC_MESSAGES/corvanel.mo");
    QFile installed(folders[1] + "/fr/LC_MESSAGES/corvanel.mo");
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(built.readAll(), installed.readAll());
}

} // namespace
