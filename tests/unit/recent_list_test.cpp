#include "platform/file_read.h"
#include "requests/recent_list.h"
#include "tests/fixtures/unreadable_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecentListTest : public testing::Test {
protected:
    QString Store() const { return dir.filePath("config/Corvanel/RecentFiles.json"); }
    QStringList Reopened() const {
        TRecentList list(Store());
        list.Open();
        return list.Paths();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(RecentListTest, MostRecentFirstMovedUpWhenUsedAgainAndTenAtMost) {
    TRecentList list(Store());
    list.Open();
    EXPECT_TRUE(list.Paths().isEmpty()); // no store yet
    for (int i = 1; i <= 10; ++i)
        list.Add(QStringLiteral("/f/%1.Req").arg(i));
    EXPECT_EQ(list.Paths().first(), "/f/10.Req");
    EXPECT_EQ(list.Paths().last(), "/f/1.Req");

    list.Add("/f/3.Req");
    EXPECT_EQ(list.Paths().size(), 10);
    EXPECT_EQ(list.Paths().mid(0, 3), QStringList({"/f/3.Req", "/f/10.Req", "/f/9.Req"}));

    list.Add("/f/11.Req"); // the eleventh pushes the oldest out
    EXPECT_EQ(list.Paths().size(), 10);
    EXPECT_EQ(list.Paths().first(), "/f/11.Req");
    EXPECT_FALSE(list.Paths().contains("/f/1.Req"));
    EXPECT_EQ(Reopened(), list.Paths());
}

TEST_F(RecentListTest, PathsDifferingInCaseAreTwoFilesAndOddCharactersSurvive) {
    TRecentList list(Store());
    const QStringList odd = {"/f/a.Req", "/f/A.Req", "/f/line\nbreak & \"quote\", comma.Req",
                             "/f/\u00e9t\u00e9 \u20ac.Req"};
    for (const QString& path : odd)
        list.Add(path);
    EXPECT_EQ(Reopened(), QStringList({odd[3], odd[2], odd[1], odd[0]}));
}

TEST_F(RecentListTest, ClearEmptiesTheStore) {
    TRecentList list(Store());
    list.Add("/f/a.Req");
    list.Clear();
    EXPECT_TRUE(list.Paths().isEmpty());
    EXPECT_TRUE(Reopened().isEmpty());
}

TEST_F(RecentListTest, DamagedStoreGivesWhatItCanReadAtMostTen) {
    struct Case {
        QByteArray stored;
        QStringList paths;
    };
    const Case cases[] = {
        {"not json at all", {}},
        {"{\"a\": 1}", {}},
        {"[\"/f/a.Req\", 5, \"\", null, \"/f/a.Req\", \"/f/b.Req\"]", {"/f/a.Req", "/f/b.Req"}},
        {"[\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\"]",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    TRecentList(Store()).Clear(); // creates the folder
    for (const Case& c : cases) {
        QFile file(Store());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.stored);
        file.close();
        EXPECT_EQ(Reopened(), c.paths) << c.stored.toStdString();
    }
}

TEST_F(RecentListTest, AStoreThatCannotBeReadGivesAnEmptyListAndWhyAtOnce) {
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const QString store = dir.filePath(QStringLiteral("%1.json").arg(kind.name));
        kind.make(store, kMaxSmallFileBytes);
        TRecentList list(store);
        std::optional<QString> error;
        fixtures::ExpectQuick([&] { error = list.Open(); }, kind.name);
        ASSERT_TRUE(error) << kind.name;
        EXPECT_TRUE(error->startsWith(kind.message(store))) << error->toStdString();
        EXPECT_TRUE(list.Paths().isEmpty());
    }
    EXPECT_FALSE(TRecentList(Store()).Open()); // none yet is no error
}

TEST(RecentMenuTest, EntriesAreAppendedOnceWhateverTheLetterCase) {
    TRecentMenu menu;
    menu.AddPaths({"/f/b.Req", "/f/a.Req"});
    // A load of a new file puts it first in the list, but last in the menu.
    menu.AddPaths({"/f/c.Req", "/f/b.Req", "/f/a.Req"});
    menu.AddPaths({"/F/C.REQ", "", "/f/a.Req"});
    const QList<TRecentMenuEntry> expected = {{"/f/b.Req", 0}, {"/f/a.Req", 1}, {"/f/c.Req", 0}};
    EXPECT_EQ(menu.Entries(), expected);
    menu.Clear();
    EXPECT_TRUE(menu.Entries().isEmpty());
}
