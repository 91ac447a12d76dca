// The Debian package, packed by CPack from this build as scripts/package packs it from a Release
// build: what it holds, what it depends on, and what lintian says of it where lintian is
// installed.

#include "tests/fixtures/paths.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

Finished Start(const QString& program, const QStringList& arguments, int limitMs = 300000) {
    QProcess process;
    process.start(program, arguments);
    Finished run;
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString Field(const QString& deb, const QString& name) {
    return Start("dpkg-deb", {"--field", deb, name}).out.trimmed();
}

void ExpectContents(const QString& deb) {
    const Finished contents = Start("dpkg-deb", {"--contents", deb});
    ASSERT_EQ(contents.exitCode, 0) << contents.err.toStdString();
    for (const char* path : {
             "./usr/bin/corvanel",
             "./usr/bin/corvanel-cli",
             "./usr/bin/demo-device",
             "./usr/share/applications/org.corvanel.Corvanel.desktop",
             "./usr/share/metainfo/org.corvanel.Corvanel.metainfo.xml",
             "./usr/share/icons/hicolor/scalable/apps/org.corvanel.Corvanel.svg",
             "./usr/share/icons/hicolor/48x48/apps/org.corvanel.Corvanel.png",
             "./usr/share/locale/fr/LC_MESSAGES/corvanel.mo",
             "./usr/share/man/man1/corvanel.1.gz",
             "./usr/share/man/man1/corvanel-cli.1.gz",
             "./usr/share/man/man1/demo-device.1.gz",
             "./usr/share/bash-completion/completions/corvanel-cli",
             "./usr/share/doc/corvanel/copyright",
             "./usr/share/doc/corvanel/changelog.Debian.gz",
         })
        EXPECT_TRUE(contents.out.contains(QStringLiteral(" %1\n").arg(path))) << path;
    // Nothing of the build or its tests comes along.
    for (const char* stray : {"test", "bench", "screenshots", "render-icon", "make-manual"})
        EXPECT_FALSE(contents.out.contains(QStringLiteral("/usr/bin/%1").arg(stray))) << stray;
}

void ExpectDependencies(const QString& deb) {
    EXPECT_EQ(Field(deb, "Package"), "corvanel");
    const QString depends = Field(deb, "Depends");
    for (const char* library : {"libqt6core6", "libqt6widgets6", "libqt6serialport6", "libmodbus5",
                                "libssl3", "libc6", "qt6-qpa-plugins"})
        EXPECT_TRUE(depends.contains(QString::fromLatin1(library)))
            << library << " not in " << depends.toStdString();
}

// One test, as packing takes a while: gzip in place of xz spares most of it.
TEST(Package, HoldsTheProgramsDependsOnTheirLibrariesAndPassesLintian) {
    if (QStandardPaths::findExecutable("dpkg-shlibdeps").isEmpty())
        GTEST_SKIP() << "dpkg-dev is missing (scripts/install-deps)";
    const QTemporaryDir folder;
    const Finished pack =
        Start(QString::fromStdString(fixtures::CPackCommand()),
              {"-G", "DEB", "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=gzip", "--config",
               QString::fromStdString(fixtures::BinaryDir()) + "/CPackConfig.cmake", "-B",
               folder.path()});
    ASSERT_EQ(pack.exitCode, 0) << pack.out.toStdString() << pack.err.toStdString();
    const QStringList debs = QDir(folder.path()).entryList({"corvanel_*.deb"});
    ASSERT_EQ(debs.size(), 1);
    const QString deb = folder.filePath(debs.front());
    ExpectContents(deb);
    ExpectDependencies(deb);
    if (QStandardPaths::findExecutable("lintian").isEmpty())
        return;
    const Finished lintian = Start("lintian", {"--fail-on", "error", deb});
    EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString() << lintian.err.toStdString();
}

} // namespace
