#include "app/program_paths.h"
#include "tests/fixtures/case_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TreeCase {
    const char* name;
    const char* programFolder;
    // A desktop entry written at this place under the tree, or none.
    const char* desktopEntry;
    bool installed;
};

class RunsInstalledTest : public testing::TestWithParam<TreeCase> {};

TEST_P(RunsInstalledTest, OnlyBinBesideTheDesktopEntryCountsAsInstalled) {
    const TreeCase& row = GetParam();
    QTemporaryDir tree;
    const QDir root(tree.path());
    ASSERT_TRUE(root.mkpath(row.programFolder));
    if (row.desktopEntry) {
        const QString entry = root.filePath(row.desktopEntry);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).path()));
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(RunsInstalled(root.filePath(row.programFolder)), row.installed);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, RunsInstalledTest,
    testing::Values(TreeCase{"Installed", "usr/bin",
                             "usr/share/applications/org.corvanel.Corvanel.desktop", true},
                    TreeCase{"BinWithoutEntry", "usr/bin", nullptr, false},
                    TreeCase{"OtherProgramsEntry", "usr/bin",
                             "usr/share/applications/other.desktop", false},
                    TreeCase{"BuildFolder", "build",
                             "share/applications/org.corvanel.Corvanel.desktop", false}),
    fixtures::CaseName<TreeCase>);

TEST(LocaleFoldersTest, BesideTheProgramFirstThenTheInstalledShare) {
    EXPECT_EQ(LocaleFolders("/opt/corvanel/bin"),
              QStringList({"/opt/corvanel/bin/locale", "/opt/corvanel/share/locale"}));
}

} // namespace
