#include "app/watch_window_store.h"
#include "tests/fixtures/temp_dir.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class WatchWindowStoreTest : public testing::Test {
protected:
    QString Path() const { return dir.filePath("config/Corvanel/WatchWindows.json"); }
    QTemporaryDir dir;
};

const QList<WatchWindowPlace> kPlaces{{2, QRect(10, 20, 300, 200)}, {0, QRect(400, 20, 320, 180)}};

} // namespace

TEST_F(WatchWindowStoreTest, EachFileKeepsItsOwnWindowsInTheirOrder) {
    const TWatchWindowStore store(Path());
    EXPECT_TRUE(store.PlacesOf("/plant/a.Req").isEmpty()); // no store yet
    store.Store("/plant/a.Req", kPlaces);
    store.Store("/plant/b.Req", {{5, QRect(0, 0, 100, 100)}});
    EXPECT_EQ(TWatchWindowStore(Path()).PlacesOf("/plant/a.Req"), kPlaces);
    EXPECT_EQ(store.PlacesOf("/plant/b.Req").size(), 1);
    EXPECT_TRUE(store.PlacesOf("/plant/A.Req").isEmpty()) << "paths are compared exactly";

    store.Store("/plant/a.Req", {}); // no window open any more: the file is forgotten
    EXPECT_TRUE(store.PlacesOf("/plant/a.Req").isEmpty());
    EXPECT_EQ(store.PlacesOf("/plant/b.Req").size(), 1);
}

TEST_F(WatchWindowStoreTest, TheFilesStoredLastAreKeptUpToTheLimit) {
    const TWatchWindowStore store(Path());
    for (int file = 0; file <= TWatchWindowStore::kMaxFiles; ++file)
        store.Store(QStringLiteral("/f/%1.Req").arg(file), kPlaces);
    EXPECT_TRUE(store.PlacesOf("/f/0.Req").isEmpty());
    EXPECT_EQ(store.PlacesOf("/f/1.Req"), kPlaces);
    EXPECT_EQ(store.PlacesOf(QStringLiteral("/f/%1.Req").arg(TWatchWindowStore::kMaxFiles)),
              kPlaces);
}

TEST_F(WatchWindowStoreTest, ADamagedStoreOpensNoWindowAndIsReplacedOnTheNextStore) {
    const TWatchWindowStore store(Path());
    for (const QByteArray& damaged :
         {QByteArray("{not json"), QByteArray(R"({"file":"/a.Req"})"),
          QByteArray(R"([{"file":"/a.Req","windows":[{"row":-4},{"x":3},"row"]}])")}) {
        SCOPED_TRACE(damaged.toStdString());
        QDir().mkpath(dir.filePath("config/Corvanel"));
        fixtures::WriteFile(Path().toStdString(), damaged.toStdString());
        EXPECT_TRUE(store.PlacesOf("/a.Req").isEmpty());
        store.Store("/b.Req", kPlaces);
        EXPECT_EQ(store.PlacesOf("/b.Req"), kPlaces);
    }
}
