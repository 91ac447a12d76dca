#include "app/main_settings.h"
#include "tests/fixtures/temp_dir.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MainSettingsTest : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath("Corvanel.ini"); }
    QByteArray Content() const { return fixtures::ReadAll(Path()); }
    void Write(const QByteArray& content) const { fixtures::WriteAll(Path(), content); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MainSettingsTest, FirstStartGivesDefaultsAndCloseWritesEveryKeyInOrder) {
    IniFile file(Path().toStdString());
    const MainSettings settings = LoadMainSettings(file);
    EXPECT_EQ(settings, MainSettings());
    EXPECT_EQ(settings.reqTimeout, 1000);
    EXPECT_EQ(settings.connectTimeout, 1000);
    StoreMainSettings(file, settings);
    const QString text = QString::fromUtf8(Content());
    const char* keys[] = {"IP=127.0.0.1",
                          "Port=502",
                          "Slave=1",
                          "ReqTimeout=1000",
                          "ConnectTimeout=1000",
                          "ScanStartIP=127.0.0.1",
                          "ScanPort=502",
                          "ScanStartSlave=1",
                          "ScanEndSlave=1",
                          "ScanEndIP=127.0.0.1",
                          "ScanCustomReqVarAdr=0",
                          "ScanCustomReqVarLength=1",
                          "ScanCustomReqFunction=0",
                          "ScanCustomReqActive=FALSE"};
    qsizetype at = text.indexOf("[Main]");
    ASSERT_GE(at, 0);
    for (const char* key : keys) {
        const qsizetype next = text.indexOf(QString::fromLatin1(key), at);
        EXPECT_GT(next, at) << key;
        at = next;
    }
}

TEST_F(MainSettingsTest, StoredValuesReadBackAndBooleansReadAsTheyMay) {
    MainSettings stored;
    stored.ip = "10.1.2.3";
    stored.port = 1502;
    stored.scanCustomReqActive = true;
    {
        IniFile file(Path().toStdString());
        StoreMainSettings(file, stored);
    }
    IniFile file(Path().toStdString());
    EXPECT_EQ(LoadMainSettings(file), stored);
    for (const char* truth : {"Y", "yes", "TRUE", "true"}) {
        Write(QByteArray("[Main]\r\nScanCustomReqActive=") + truth + "\r\nPort=abc\r\n");
        IniFile reread(Path().toStdString());
        const MainSettings settings = LoadMainSettings(reread);
        EXPECT_TRUE(settings.scanCustomReqActive) << truth;
        EXPECT_EQ(settings.port, 502);
    }
}

TEST_F(MainSettingsTest, AcceptAnyUnitIsOffUntilTheFileTurnsItOn) {
    Write("[Main]\r\nReqTimeout=2000\r\nScanCustomReqActive=TRUE\r\n"); // from before the key
    IniFile file(Path().toStdString());
    MainSettings settings = LoadMainSettings(file);
    EXPECT_FALSE(settings.acceptAnyUnit);
    settings.acceptAnyUnit = true;
    StoreMainSettings(file, settings);
    const QByteArray content = Content();
    EXPECT_GT(content.indexOf("AcceptAnyUnit=TRUE"), content.indexOf("ScanCustomReqActive=TRUE"));
    EXPECT_TRUE(LoadMainSettings(file).acceptAnyUnit);
}

TEST_F(MainSettingsTest, AnAddressTheFieldsCannotHoldKeepsItsDefault) {
    Write("[Main]\nIP=10.0.0\nScanStartIP=\nScanEndIP=192.168.\n");
    IniFile file(Path().toStdString());
    const MainSettings settings = LoadMainSettings(file);
    EXPECT_EQ(settings.ip, "127.0.0.1");
    EXPECT_EQ(settings.scanStartIP, "127.0.0.1");
    EXPECT_EQ(settings.scanEndIP, "127.0.0.1");
}

TEST_F(MainSettingsTest, PlacementPrefersTheKeysOfTheDesktopSize) {
    IniFile file(Path().toStdString());
    EXPECT_FALSE(LoadWindowPlacement(file, QSize(1920, 1080)));
    WindowPlacement placement;
    placement.showCmd = 3;
    placement.normal = QRect(10, 20, 708, 598);
    StoreWindowPlacement(file, placement, QSize(1920, 1080));
    EXPECT_TRUE(Content().contains("NormPos=10,20,718,618"));
    EXPECT_TRUE(Content().contains("NormPos(1920x1080)=10,20,718,618"));
    EXPECT_TRUE(Content().contains("MinMaxPos=-1,-1,-1,-1"));
    EXPECT_EQ(LoadWindowPlacement(file, QSize(1920, 1080)), placement);

    WindowPlacement small = placement;
    small.normal = QRect(0, 0, 600, 500);
    StoreWindowPlacement(file, small, QSize(1024, 768));
    EXPECT_EQ(LoadWindowPlacement(file, QSize(1920, 1080))->normal, placement.normal);
    EXPECT_EQ(LoadWindowPlacement(file, QSize(1024, 768))->normal, small.normal);
    EXPECT_EQ(LoadWindowPlacement(file, QSize(800, 600))->normal, small.normal); // plain keys
}

TEST(WindowPlacementTest, AStoredPlacementIsFittedToTheScreens) {
    const QRect desktop(0, 0, 1920, 1040);
    const QRect right(1920, 0, 1280, 1024);
    const struct {
        const char* name;
        QRect stored;
        QList<QRect> screens;
        QRect opened;
    } cases[] = {
        {"fits", QRect(10, 20, 708, 598), {desktop}, QRect(10, 20, 708, 598)},
        {"huge", QRect(0, 0, 90000, 90000), {desktop}, desktop},
        {"huge and far", QRect(-50000, 70000, 90000, 90000), {desktop}, desktop},
        {"off to the right", QRect(5000, 100, 708, 598), {desktop}, QRect(1212, 100, 708, 598)},
        {"off to the top left", QRect(-800, -900, 708, 598), {desktop}, QRect(0, 0, 708, 598)},
        {"over the bottom edge", QRect(100, 900, 708, 598), {desktop}, QRect(100, 442, 708, 598)},
        {"mostly on the second screen",
         QRect(3000, 500, 708, 598),
         {desktop, right},
         QRect(2492, 426, 708, 598)},
        {"on no screen takes the first",
         QRect(9000, 9000, 708, 598),
         {right, desktop},
         QRect(2492, 426, 708, 598)},
        {"taller than the second screen",
         QRect(2000, 0, 800, 2000),
         {desktop, right},
         QRect(2000, 0, 800, 1024)},
        {"no screen", QRect(0, 0, 90000, 90000), {}, QRect(0, 0, 90000, 90000)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitPlacementToScreens(c.stored, c.screens), c.opened) << c.name;
}

TEST_F(MainSettingsTest, ResultFormatsAreWrittenOnlyOnceChosen) {
    IniFile file(Path().toStdString());
    StoreResultFormats(file, {});
    EXPECT_FALSE(Content().contains("ResultGrid"));
    StoreResultFormats(file, ReadValueFormatList(u"float32-abcd,ascii"));
    EXPECT_TRUE(Content().contains("[ResultGrid]\nFormats=float32-abcd,ascii"));
    EXPECT_EQ(LoadResultFormats(file), ReadValueFormatList(u"float32-abcd,ascii"));
    // Turned off again, the choice of none is kept too.
    StoreResultFormats(file, {});
    EXPECT_TRUE(LoadResultFormats(file).empty());
    EXPECT_TRUE(Content().contains("Formats="));
    Write("[ResultGrid]\nFormats=bogus,UINT16\n");
    EXPECT_EQ(LoadResultFormats(file), ReadValueFormatList(u"uint16"));
}

TEST_F(MainSettingsTest, TheAddressNotationIsWrittenOnceChosen) {
    IniFile file(Path().toStdString());
    StoreAddressNotation(file, AddressNotation::Protocol);
    EXPECT_FALSE(Content().contains("ResultGrid"));
    StoreAddressNotation(file, AddressNotation::Modicon);
    EXPECT_TRUE(Content().contains("[ResultGrid]\nAddresses=modicon"));
    EXPECT_EQ(LoadAddressNotation(file), AddressNotation::Modicon);
    StoreAddressNotation(file, AddressNotation::Protocol);
    EXPECT_TRUE(Content().contains("Addresses=protocol"));
    Write("[ResultGrid]\nAddresses=sideways\n");
    EXPECT_EQ(LoadAddressNotation(file), AddressNotation::Protocol);
}

TEST_F(MainSettingsTest, KeptConnectionAndSelectionSettingsAreWrittenOnceChanged) {
    IniFile file(Path().toStdString());
    EXPECT_EQ(LoadTcpConnectionSettings(file), TcpConnectionSettings{});
    EXPECT_FALSE(LoadKeepSelection(file));
    StoreTcpConnectionSettings(file, {});
    StoreKeepSelection(file, false);
    EXPECT_FALSE(Content().contains("TcpConnection")) << Content().toStdString();
    EXPECT_FALSE(Content().contains("Cycle")) << Content().toStdString();
    StoreTcpConnectionSettings(file, {true, 10000});
    StoreKeepSelection(file, true);
    EXPECT_TRUE(Content().contains("[TcpConnection]\nKeepConnection=")) << Content().toStdString();
    EXPECT_FALSE(Content().contains("IdleCloseMs"));
    StoreTcpConnectionSettings(file, {false, 2500});
    EXPECT_EQ(LoadTcpConnectionSettings(file), (TcpConnectionSettings{false, 2500}));
    EXPECT_FALSE(Content().contains("SideBySide"));
    StoreTcpConnectionSettings(file, {false, 2500, true});
    EXPECT_EQ(LoadTcpConnectionSettings(file), (TcpConnectionSettings{false, 2500, true}));
    EXPECT_TRUE(LoadKeepSelection(file));
}

// The paths of the TLS files are kept, and only once TLS was on.
TEST_F(MainSettingsTest, TlsFilesAreWrittenOnceTlsWasOn) {
    IniFile file(Path().toStdString());
    EXPECT_EQ(LoadTlsSettings(file), std::nullopt);
    StoreTlsSettings(file, std::nullopt);
    EXPECT_FALSE(Content().contains("Tls")) << Content().toStdString();
    const TlsSettings tls{"/pki/ca.pem", "", "/pki/me.pem", "/pki/me.key"};
    StoreTlsSettings(file, tls);
    EXPECT_EQ(LoadTlsSettings(file), tls);
    StoreTlsSettings(file, std::nullopt);
    EXPECT_EQ(LoadTlsSettings(file), std::nullopt);
    EXPECT_TRUE(Content().contains("[Tls]\nOn=FALSE")) << Content().toStdString();
}

TEST_F(MainSettingsTest, PollIntervalsAreWrittenOnceChanged) {
    IniFile file(Path().toStdString());
    EXPECT_EQ(LoadPollIntervals(file), PollIntervals{});
    StorePollIntervals(file, {});
    EXPECT_FALSE(Content().contains("PollInterval"));
    StorePollIntervals(file, {100, 0});
    EXPECT_TRUE(Content().contains("[PollInterval]\nSerial=0"));
    EXPECT_FALSE(Content().contains("Tcp="));
    StorePollIntervals(file, {500, 100});
    EXPECT_EQ(LoadPollIntervals(file), (PollIntervals{500, 100}));
    Write("[PollInterval]\nTcp=fast\nSerial=20\n");
    EXPECT_EQ(LoadPollIntervals(file), (PollIntervals{100, 20}));
}
