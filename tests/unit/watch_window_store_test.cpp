#include "app/watch_window_store.h"
#include "requests/request_table.h"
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

const QStringList kPump{"2026-12-15 09:00:00",  "127.0.0.1", "1502", "1",
                        "ReadNHoldingRegister", "100",       "3",    "Pump"};
const QList<WatchWindowPlace> kPlaces{{2, kPump, QRect(10, 20, 300, 200)},
                                      {0, {"", "10.0.0.1"}, QRect(400, 20, 320, 180)}};

} // namespace

TEST_F(WatchWindowStoreTest, EachFileKeepsItsOwnWindowsInTheirOrder) {
    const TWatchWindowStore store(Path());
    EXPECT_TRUE(store.PlacesOf("/plant/a.Req").isEmpty()); // no store yet
    store.Store("/plant/a.Req", kPlaces);
    store.Store("/plant/b.Req", {{5, kPump, QRect(0, 0, 100, 100)}});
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
          QByteArray(R"([{"file":"/a.Req","windows":[{"row":-4},{"x":3},"row"]}])"),
          // A place that does not tell its request, as earlier versions stored them.
          QByteArray(R"([{"file":"/a.Req","windows":[{"row":1,"x":0,"y":0}]}])")}) {
        SCOPED_TRACE(damaged.toStdString());
        QDir().mkpath(dir.filePath("config/Corvanel"));
        fixtures::WriteFile(Path().toStdString(), damaged.toStdString());
        EXPECT_TRUE(store.PlacesOf("/a.Req").isEmpty());
        store.Store("/b.Req", kPlaces);
        EXPECT_EQ(store.PlacesOf("/b.Req"), kPlaces);
    }
}

// A window goes back to its own request wherever the file now holds it, and to none when the
// file holds it no more: deleting, moving or changing requests without saving shifts the rows.
TEST(WatchWindowPlaces, AWindowFindsItsOwnRequestOrNone) {
    TRequestTable table;
    table.Open();
    for (const char* name : {"Pump", "Valve", "Tank"}) {
        table.Append();
        table.Edited().SetString(RequestField::NAME, name);
        table.Edited().SetString(RequestField::FUNCTION, "ReadCoilStatus");
        table.Post();
    }
    const auto placeOf = [&table](int row) {
        return WatchWindowPlace{row, RequestIdentity(table.RecordAt(row)), QRect()};
    };
    const WatchWindowPlace tank = placeOf(2);
    EXPECT_EQ(RowOfPlace(table, tank), 2);
    WatchWindowPlace shifted = tank;
    shifted.row = 1; // stored after "Valve" was deleted, the list then not saved
    EXPECT_EQ(RowOfPlace(table, shifted), 2);
    shifted.row = 7;
    EXPECT_EQ(RowOfPlace(table, shifted), 2);
    WatchWindowPlace changed = tank;
    changed.request[7] = "Tank 2"; // renamed and saved: the file's request is another one
    EXPECT_EQ(RowOfPlace(table, changed), -1);
}
