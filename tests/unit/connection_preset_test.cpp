#include "platform/ini_file.h"
#include "requests/connection_preset.h"
#include "tests/fixtures/temp_dir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using fixtures::ReadFile;
using fixtures::WriteFile;

class ConnectionPresetTest : public testing::Test {
protected:
    QString Path() const { return QString::fromStdString(path); }

    fixtures::TempDir dir;
    std::string path = dir.File("plc.Ip");
    TRequestEditor editor;
};

} // namespace

TEST_F(ConnectionPresetTest, ANewFileHoldsTheThreeKeysInOrder) {
    editor.IPAdrEdit.SetAddress("192.168.1.10");
    editor.IPPortEdit.SetText("1502");
    editor.SlaveAdrEdit.SetText("300");
    SaveConnectionPreset(Path(), editor);
    EXPECT_EQ(ReadFile(path), "[Main]\nIP=192.168.1.10\nPort=1502\nSlave=255\n");
}

TEST_F(ConnectionPresetTest, SavingKeepsTheOtherKeysOfTheFile) {
    WriteFile(path, "[Main]\nIP=10.0.0.1\nPort=502\nSlave=3\nReqTimeout=1500\n"
                    "ConnectTimeout=2500\n\n[Other]\nX=1\n");
    editor.IPAdrEdit.SetAddress("10.0.0.2");
    SaveConnectionPreset(Path(), editor);
    EXPECT_EQ(QString::fromStdString(ReadFile(path)).split('\n', Qt::SkipEmptyParts),
              QStringList({"[Main]", "IP=10.0.0.2", "Port=502", "Slave=1", "ReqTimeout=1500",
                           "ConnectTimeout=2500", "[Other]", "X=1"}));
}

TEST_F(ConnectionPresetTest, SavingIntoAMissingFolderCreatesIt) {
    path = dir.File("new/folder/plc.Ip");
    SaveConnectionPreset(Path(), editor);
    EXPECT_EQ(ReadFile(path), "[Main]\nIP=127.0.0.1\nPort=502\nSlave=1\n");
}

TEST_F(ConnectionPresetTest, AFolderThatCannotBeCreatedIsReported) {
    WriteFile(dir.File("plain-file"), "x");
    path = dir.File("plain-file/plc.Ip");
    EXPECT_THROW(SaveConnectionPreset(Path(), editor), IniFileError);
}

TEST_F(ConnectionPresetTest, LoadingTakesTheKeysWithDefaults) {
    struct Case {
        const char* text; // nullptr: no file
        const char* ip;
        int port;
        int slave;
    };
    const Case cases[] = {
        {nullptr, "127.0.0.1", 502, 1},
        {"[Main]\nIP=10.1.2.3\n", "10.1.2.3", 502, 1},
        {"[Main]\nIP=10.1.2.3\nPort=65535\nSlave=255\nReqTimeout=5\n", "10.1.2.3", 65535, 255},
        {"[Main]\nPort=\nSlave=7\n", "127.0.0.1", 0, 7},
        {"[main]\nip=10.4.5.6\nport=1502\nslave=17\n", "10.4.5.6", 1502, 17},
    };
    for (const Case& c : cases) {
        QFile::remove(Path());
        if (c.text)
            WriteFile(path, c.text);
        editor.IPAdrEdit.SetAddress("10.9.9.9");
        editor.IPPortEdit.SetValue(9);
        editor.SlaveAdrEdit.SetValue(9);
        LoadConnectionPreset(Path(), editor);
        EXPECT_EQ(editor.IPAdrEdit.Address(), c.ip);
        EXPECT_EQ(editor.IPPortEdit.Value(), c.port);
        EXPECT_EQ(editor.SlaveAdrEdit.Value(), c.slave);
    }
}

TEST_F(ConnectionPresetTest, ANumberThatIsNoIntegerStopsTheLoadWhereItStands) {
    WriteFile(path, "[Main]\nIP=10.1.2.3\nPort=abc\nSlave=5\n");
    editor.SlaveAdrEdit.SetValue(9);
    try {
        LoadConnectionPreset(Path(), editor);
        FAIL() << "no conversion error";
    } catch (const PresetConversionError& error) {
        EXPECT_STREQ(error.what(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(editor.IPAdrEdit.Address(), "10.1.2.3");
    EXPECT_EQ(editor.IPPortEdit.Value(), 502);
    EXPECT_EQ(editor.SlaveAdrEdit.Value(), 9);
}

// A number outside its range is refused, never brought into it; the fields before it are set.
TEST_F(ConnectionPresetTest, ANumberOutOfRangeStopsTheLoadNamingItsRange) {
    const std::pair<const char*, const char*> cases[] = {
        {"[Main]\nPort=70000\n", "Port 70000 out of range (0 to 65535)"},
        {"[Main]\nPort=-1\n", "Port -1 out of range (0 to 65535)"},
        {"[Main]\nSlave=0\n", "Slave 0 out of range (1 to 255)"},
        {"[Main]\nSlave=\n", "Slave 0 out of range (1 to 255)"},
        {"[Main]\nSlave=256\n", "Slave 256 out of range (1 to 255)"},
    };
    for (const auto& [text, message] : cases) {
        WriteFile(path, text);
        editor.SlaveAdrEdit.SetValue(9);
        try {
            LoadConnectionPreset(Path(), editor);
            ADD_FAILURE() << "no error for " << text;
        } catch (const PresetConversionError& error) {
            EXPECT_STREQ(error.what(), message);
        }
        EXPECT_EQ(editor.SlaveAdrEdit.Value(), 9) << text;
    }
}

TEST_F(ConnectionPresetTest, AnIncompleteIpAddressIsReportedAndChangesNothing) {
    for (const char* address : {"10.0.0", "", "192.168.", "not an address"}) {
        WriteFile(path, std::string("[Main]\nIP=") + address + "\nPort=1502\nSlave=5\n");
        editor.IPAdrEdit.SetAddress("10.9.9.9");
        editor.IPPortEdit.SetValue(9);
        editor.SlaveAdrEdit.SetValue(9);
        try {
            LoadConnectionPreset(Path(), editor);
            ADD_FAILURE() << "no error for " << address;
        } catch (const PresetConversionError& error) {
            EXPECT_EQ(error.what(), "'" + std::string(address) + "' is not a valid IP address");
        }
        EXPECT_EQ(editor.IPAdrEdit.Text(), "10.9.9.9");
        EXPECT_EQ(editor.IPPortEdit.Value(), 9);
        EXPECT_EQ(editor.SlaveAdrEdit.Value(), 9);
    }
}

TEST_F(ConnectionPresetTest, ARequestsOwnTlsGoesThroughThePresetAndItsAbsenceAddsNoKey) {
    editor.SelectSecurity(DeviceSecurity::Tls);
    editor.TlsFiles = {"/etc/plant/ca.pem", "", "/home/me/client.pem", "/home/me/client.key"};
    SaveConnectionPreset(Path(), editor);
    EXPECT_EQ(ReadFile(path), "[Main]\nIP=127.0.0.1\nPort=802\nSlave=1\nTls=1\n"
                              "TlsCaFile=/etc/plant/ca.pem\nTlsPinnedFile=\n"
                              "TlsCertFile=/home/me/client.pem\nTlsKeyFile=/home/me/client.key\n");
    TRequestEditor loaded;
    LoadConnectionPreset(Path(), loaded);
    EXPECT_EQ(loaded.Connection(), editor.Connection());
    EXPECT_EQ(loaded.IPPortEdit.Value(), 802);

    // Back to the setup's choice: the key says so, the paths stay as they were written.
    editor.SelectSecurity(DeviceSecurity::AsSetup);
    SaveConnectionPreset(Path(), editor);
    LoadConnectionPreset(Path(), loaded);
    EXPECT_EQ(loaded.Connection().security, DeviceSecurity::AsSetup);

    const std::string plainPath = dir.File("plain.Ip");
    TRequestEditor plain;
    SaveConnectionPreset(QString::fromStdString(plainPath), plain);
    EXPECT_EQ(ReadFile(plainPath), "[Main]\nIP=127.0.0.1\nPort=502\nSlave=1\n");
}

TEST_F(ConnectionPresetTest, ATlsChoiceThatIsNeitherZeroNorOneIsRefused) {
    WriteFile(path, "[Main]\nIP=10.0.0.1\nTls=yes\n");
    try {
        LoadConnectionPreset(Path(), editor);
        FAIL() << "no refusal";
    } catch (const PresetConversionError& error) {
        EXPECT_STREQ(error.what(), "'yes' is not a valid TLS choice (0 or 1)");
    }
}

TEST_F(ConnectionPresetTest, APresetsChoiceReplacesAnUnreadableOneAndIsReadAsARequestFileReadsIt) {
    TRequestRecord record;
    record.SetExtraText(kTlsDeclaration, QStringLiteral("yes"));
    editor.LoadFromRecord(record);
    ASSERT_TRUE(editor.ConnectionRefusal());
    WriteFile(path, "[Main]\nIP=10.0.0.1\nTls= 0\n");
    LoadConnectionPreset(Path(), editor);
    EXPECT_EQ(editor.Connection().security, DeviceSecurity::Plain);
    EXPECT_TRUE(editor.Connection().unreadable.isEmpty());
    EXPECT_FALSE(editor.ConnectionRefusal());
}
