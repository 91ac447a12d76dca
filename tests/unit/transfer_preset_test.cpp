// Connection presets as the TCP transfer window reads and writes them.

#include "platform/file_read.h"
#include "requests/connection_preset.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"
#include "transfer/transfer_preset.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferPresetTest, ReadsEveryKeyAndLeavesAbsentTimeoutsUnset) {
    fixtures::TempDir dir;
    const std::string full = dir.File("full.Ip");
    fixtures::WriteFile(full, "[Main]\r\nIP=10.0.0.7\r\nPort=1502\r\nSlave=9\r\nReqTimeout=700\r\n"
                              "ConnectTimeout=3000\r\n");
    const TransferPreset preset = LoadTransferPreset(QString::fromStdString(full));
    EXPECT_EQ(preset.ip, "10.0.0.7");
    EXPECT_EQ(preset.port, 1502);
    EXPECT_EQ(preset.slave, 9);
    EXPECT_EQ(preset.requestTimeout, 700);
    EXPECT_EQ(preset.connectTimeout, 3000);

    // As the request editor saves it.
    const std::string editor = dir.File("editor.Ip");
    fixtures::WriteFile(editor, "[Main]\r\nIP=10.0.0.8\r\n");
    const TransferPreset short_ = LoadTransferPreset(QString::fromStdString(editor));
    EXPECT_EQ(short_.ip, "10.0.0.8");
    EXPECT_EQ(short_.port, 502);
    EXPECT_EQ(short_.slave, 1);
    EXPECT_FALSE(short_.requestTimeout);
    EXPECT_FALSE(short_.connectTimeout);

    const TransferPreset none = LoadTransferPreset(QString::fromStdString(dir.File("none.Ip")));
    EXPECT_EQ(none.ip, "127.0.0.1");
}

TEST(TransferPresetTest, ATimeoutThatIsNoNumberIsAConversionError) {
    fixtures::TempDir dir;
    const std::string path = dir.File("bad.Ip");
    fixtures::WriteFile(path, "[Main]\r\nReqTimeout=fast\r\n");
    EXPECT_THROW(LoadTransferPreset(QString::fromStdString(path)), PresetConversionError);
}

TEST(TransferPresetTest, ANumberOutOfRangeIsAConversionErrorNamingTheKey) {
    fixtures::TempDir dir;
    const std::string path = dir.File("bad.Ip");
    const std::pair<const char*, const char*> cases[] = {
        {"[Main]\r\nReqTimeout=100\r\n", "ReqTimeout 100 out of range (500 to 60000)"},
        {"[Main]\r\nConnectTimeout=0\r\n", "ConnectTimeout 0 out of range (500 to 60000)"},
        {"[Main]\r\nPort=65536\r\n", "Port 65536 out of range (0 to 65535)"},
        {"[Main]\r\nSlave=300\r\n", "Slave 300 out of range (1 to 255)"},
    };
    for (const auto& [text, message] : cases) {
        fixtures::WriteFile(path, text);
        try {
            LoadTransferPreset(QString::fromStdString(path));
            ADD_FAILURE() << "no error for " << text;
        } catch (const PresetConversionError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

// Both readers of presets, the editor's and the transfer window's, refuse at once what cannot
// be read, and the editor keeps its device.
TEST(TransferPresetTest, APresetThatCannotBeReadIsRefusedAtOnce) {
    fixtures::TempDir dir;
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const QString path = QString::fromStdString(dir.File(kind.name)) + ".Ip";
        kind.make(path, kMaxSmallFileBytes);
        TRequestEditor editor;
        editor.SlaveAdrEdit.SetValue(9);
        fixtures::ExpectQuick(
            [&] {
                EXPECT_THROW(LoadTransferPreset(path), PresetConversionError) << kind.name;
                EXPECT_THROW(LoadConnectionPreset(path, editor), PresetConversionError)
                    << kind.name;
            },
            kind.name);
        EXPECT_EQ(editor.SlaveAdrEdit.Value(), 9);
        try {
            LoadTransferPreset(path);
        } catch (const PresetConversionError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(kind.message(path)))
                << error.what();
        }
    }
}

TEST(TransferPresetTest, SavesFiveKeysInOrderAndKeepsOthers) {
    fixtures::TempDir dir;
    const std::string path = dir.File("p.Ip");
    fixtures::WriteFile(path, "[Main]\r\nNote=kept\r\n");
    TransferPreset preset;
    preset.ip = "192.168.1.2";
    preset.port = 503;
    preset.slave = 4;
    preset.requestTimeout = 700;
    preset.connectTimeout = 900;
    SaveTransferPreset(QString::fromStdString(path), preset);
    const std::string text = fixtures::ReadFile(path);
    const std::size_t ip = text.find("IP=192.168.1.2");
    const std::size_t port = text.find("Port=503");
    const std::size_t slave = text.find("Slave=4");
    const std::size_t request = text.find("ReqTimeout=700");
    const std::size_t connect = text.find("ConnectTimeout=900");
    EXPECT_NE(text.find("Note=kept"), std::string::npos);
    ASSERT_NE(connect, std::string::npos);
    EXPECT_TRUE(ip < port && port < slave && slave < request && request < connect) << text;
}

} // namespace
