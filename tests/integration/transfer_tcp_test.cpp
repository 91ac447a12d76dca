// The register transfer over Modbus TCP against the demo device, and the faults only a
// scripted server gives.

#include "execution/tcp_request_executor.h"
#include "requests/function_codes.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/recording_transfer_view.h"
#include "tests/fixtures/refused_port.h"
#include "tests/fixtures/scripted_tcp_server.h"
#include "tests/fixtures/tcp_execution.h"
#include "tests/fixtures/temp_dir.h"
#include "transfer/register_transfer.h"
#include "transfer/tcp_transfer_device.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kShortTimeoutMs = 500;

class TcpTransferTest : public testing::Test {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<fixtures::DemoDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    TcpTransferDevice Device(std::uint16_t port = device_->Port()) {
        TcpTransferTarget target;
        target.host = "127.0.0.1";
        target.port = port;
        target.requestTimeout = kShortTimeoutMs;
        target.connectTimeout = kShortTimeoutMs;
        return TcpTransferDevice(Client(), target);
    }

    TransferOutcome Get(int start, int length) {
        TcpTransferDevice device = Device();
        return transfer.FromPlcBtnClick(device, start, length);
    }

    TransferOutcome Send() {
        TcpTransferDevice device = Device();
        return transfer.ToPlcBtnClick(device);
    }

    // The registers as the request executor reads them, joined by "|".
    static QString Registers(int address, int length) {
        return fixtures::ExecuteOverTcp(device_->Port(),
                                        {mbfcReadNHoldingRegister, address, length})
            .answer;
    }

    static void Fill(int address, int length, int value) {
        fixtures::ExecuteOverTcp(device_->Port(),
                                 {mbfcWriteNRegister, address, length, static_cast<float>(value)});
    }

    void SetGrid(int start, const QStringList& values) {
        grid.BuildRegisterRows(start, true, static_cast<int>(values.size()));
        for (int row = 1; row <= values.size(); ++row)
            grid.SetCell(1, row, values[row - 1]);
    }

    QStringList Column(int column) const {
        QStringList cells;
        for (int row = 1; row < grid.RowCount(); ++row)
            cells << grid.Cell(column, row);
        return cells;
    }

    TRegisterGrid grid;
    fixtures::RecordingTransferView view;
    TRegisterTransfer transfer{grid, view};
    TModbusTcpClient& Client() { return transport_.Client(); }

    static std::unique_ptr<fixtures::DemoDevice> device_;
    TcpTimeouts timeouts_;
    TcpRequestExecutor transport_{timeouts_};
};

std::unique_ptr<fixtures::DemoDevice> TcpTransferTest::device_;

TEST_F(TcpTransferTest, ThreeRegistersAt100) {
    SetGrid(100, {"5", "65535", "300"});
    ASSERT_EQ(Send(), TransferOutcome::Terminated);
    grid.ResetRegisterRows(0);
    view = {};

    EXPECT_EQ(Get(100, 3), TransferOutcome::Terminated);
    EXPECT_EQ(Column(0), QStringList({"%MW100", "%MW101", "%MW102"}));
    EXPECT_EQ(Column(1), QStringList({"5", "65535", "300"}));
    EXPECT_EQ(view.statuses, QStringList({"Connecting to plc...", "Reading address 100",
                                          "Get from plc terminated"}));
    EXPECT_EQ(view.runningChanges, QList<bool>({true, false}));
    EXPECT_FALSE(view.closed);
    EXPECT_FALSE(Client().Connected());
}

TEST_F(TcpTransferTest, EdgeValuesGoAndComeBackUnchanged) {
    SetGrid(300, {"0", "32767", "32768", "65535", "-1", "-32768"});
    ASSERT_EQ(Send(), TransferOutcome::Terminated);
    EXPECT_EQ(Registers(300, 6), "0|32767|32768|65535|65535|32768");
    ASSERT_EQ(Get(300, 6), TransferOutcome::Terminated);
    EXPECT_EQ(Column(1), QStringList({"0", "32767", "32768", "65535", "65535", "32768"}));
    // What was read is sent back as the same words.
    Fill(300, 6, 1);
    ASSERT_EQ(Send(), TransferOutcome::Terminated);
    EXPECT_EQ(Registers(300, 6), "0|32767|32768|65535|65535|32768");
}

TEST_F(TcpTransferTest, LongBlocksGoIn64s) {
    QStringList values;
    for (int i = 0; i < 150; ++i)
        values << QString::number(1000 + i);
    SetGrid(1000, values);
    ASSERT_EQ(Send(), TransferOutcome::Terminated);
    EXPECT_EQ(view.statuses,
              QStringList({"Connecting to plc...", "Writing address 1000", "Writing address 1064",
                           "Writing address 1128", "Send to plc terminated"}));
    EXPECT_EQ(view.progress, QStringList({"0/3", "1/3", "2/3", "3/3"}));
    grid.ResetRegisterRows(0);
    view.statuses.clear();

    ASSERT_EQ(Get(1000, 150), TransferOutcome::Terminated);
    EXPECT_EQ(view.statuses,
              QStringList({"Connecting to plc...", "Reading address 1000", "Reading address 1064",
                           "Reading address 1128", "Get from plc terminated"}));
    EXPECT_EQ(Column(1), values);
    EXPECT_EQ(Column(0).last(), "%MW1149");
}

TEST_F(TcpTransferTest, AFailingSecondBlockKeepsTheFirst) {
    // The demo device holds 10 000 registers: the block at 9964 runs past them.
    ASSERT_EQ(Get(9900, 150), TransferOutcome::Failed);
    EXPECT_EQ(view.statuses.last(), "Error in reading address 9964 !");
    EXPECT_EQ(grid.RowCount(), 151);
    EXPECT_EQ(grid.Cell(0, 64), "%MW9963");
    EXPECT_FALSE(grid.Cell(1, 64).isEmpty());
    EXPECT_EQ(grid.Cell(0, 65), "");
    EXPECT_EQ(grid.Cell(1, 65), "");
    EXPECT_FALSE(Client().Connected());
}

TEST_F(TcpTransferTest, StopEndsAfterTheCurrentBlock) {
    Fill(2000, 100, 9);
    SetGrid(2000, QStringList(150, "4"));
    view.onStatus = [this](const QString& text) {
        if (text == "Writing address 2000")
            transfer.RequestStop();
    };
    EXPECT_EQ(Send(), TransferOutcome::Stopped);
    EXPECT_EQ(view.statuses.last(), "Stopped at address 2064");
    EXPECT_EQ(Registers(2063, 2), "4|9");
    EXPECT_FALSE(transfer.Running());
}

TEST_F(TcpTransferTest, AStoppedGetKeepsAndSavesOnlyTheRowsItRead) {
    // The demo device holds its address in each register no test writes.
    view.onStatus = [this](const QString& text) {
        if (text == "Reading address 3064")
            transfer.RequestStop();
    };
    ASSERT_EQ(Get(3000, 20000), TransferOutcome::Stopped);
    EXPECT_EQ(view.statuses.last(), "Stopped at address 3128");
    EXPECT_EQ(grid.RowCount(), 129);
    EXPECT_EQ(Column(0).last(), "%MW3127");

    fixtures::TempDir dir;
    ASSERT_TRUE(transfer.SaveBtnClick(QString::fromStdString(dir.File("stopped"))));
    std::string expected = "Num;Value\r\n";
    for (int address = 3000; address < 3128; ++address)
        expected += "%MW" + std::to_string(address) + ";" + std::to_string(address) + "\r\n";
    EXPECT_EQ(fixtures::ReadFile(dir.File("stopped.data")), expected);
}

TEST_F(TcpTransferTest, NoConnectionLeavesTheGridAsItWas) {
    SetGrid(5, {"1", "2"});
    const fixtures::RefusedPort nobody;
    TcpTransferDevice refusing = Device(nobody.Port());
    EXPECT_EQ(transfer.FromPlcBtnClick(refusing, 0, 10), TransferOutcome::Failed);
    EXPECT_EQ(view.statuses, QStringList({"Connecting to plc...", "Error !"}));
    EXPECT_EQ(Column(1), QStringList({"1", "2"}));
    EXPECT_EQ(grid.RowCount(), 3);
}

TEST_F(TcpTransferTest, RefusedGridsWriteNothing) {
    Fill(60, 3, 7);
    const struct {
        const char* name;
        int start;
        QStringList values;
    } cases[] = {
        {"bad cell", 60, {"1", "1-2", "3"}},
        {"empty cell", 60, {"1", "", "3"}},
        {"too large", 60, {"1", "2", "70000"}},
    };
    for (const auto& c : cases) {
        SetGrid(c.start, c.values);
        view.statuses.clear();
        EXPECT_EQ(Send(), TransferOutcome::Refused) << c.name;
        EXPECT_TRUE(view.statuses.isEmpty()) << c.name;
        EXPECT_EQ(Registers(60, 3), "7|7|7") << c.name;
    }
    // 65500 + 100 registers would wrap to address 28.
    Fill(0, 40, 7);
    SetGrid(65500, QStringList(100, "1"));
    EXPECT_EQ(Send(), TransferOutcome::Refused);
    EXPECT_EQ(view.messages.last(),
              "Line 2: 100 registers from address 65500 run past address 65535");
    EXPECT_EQ(Registers(0, 40), QStringList(40, "7").join('|'));
    EXPECT_EQ(Get(65500, 100), TransferOutcome::Refused);
}

TEST_F(TcpTransferTest, ElevenLineFileWrites40To49InOneRequest) {
    fixtures::TempDir dir;
    const std::string file = dir.File("block.data");
    std::string text = "Num;Value\r\n%mw40;40\r\n";
    for (int i = 41; i < 50; ++i)
        text += "%MW" + std::to_string(i) + ";" + std::to_string(i) + "\n";
    fixtures::WriteFile(file, text);
    ASSERT_TRUE(transfer.LoadBtnClick(QString::fromStdString(file)));
    EXPECT_EQ(transfer.LoadedStart(), 40);
    EXPECT_EQ(grid.RowCount() - 1, 10);
    ASSERT_EQ(Send(), TransferOutcome::Terminated);
    EXPECT_EQ(view.statuses.filter("Writing").size(), 1);
    EXPECT_EQ(Registers(40, 10), "40|41|42|43|44|45|46|47|48|49");
}

TEST_F(TcpTransferTest, ThePartsExampleFileIsWrittenAndReadBack) {
    SetGrid(100, {"5", "65535", "300"});
    fixtures::TempDir dir;
    ASSERT_TRUE(transfer.SaveBtnClick(QString::fromStdString(dir.File("regs.txt"))));
    EXPECT_EQ(view.statuses.last(), "Save terminated");
    EXPECT_EQ(fixtures::ReadFile(dir.File("regs.data")),
              "Num;Value\r\n%MW100;5\r\n%MW101;65535\r\n%MW102;300\r\n");
    grid.ResetRegisterRows(0);
    ASSERT_TRUE(transfer.LoadBtnClick(QString::fromStdString(dir.File("regs.data"))));
    EXPECT_EQ(view.statuses.last(), "Load terminated");
    EXPECT_EQ(Column(0), QStringList({"%MW100", "%MW101", "%MW102"}));
    EXPECT_EQ(Column(1), QStringList({"5", "65535", "300"}));
}

TEST_F(TcpTransferTest, OverLongFileIsRefusedAndTheGridKept) {
    fixtures::TempDir dir;
    const std::string file = dir.File("long.data");
    std::string text = "Num;Value\r\n";
    for (int i = 0; i < 65537; ++i)
        text += "%MW0;1\r\n";
    fixtures::WriteFile(file, text);
    SetGrid(3, {"9"});
    EXPECT_FALSE(transfer.LoadBtnClick(QString::fromStdString(file)));
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_TRUE(view.messages.first().endsWith("has more than 65537 lines"));
    EXPECT_EQ(Column(1), QStringList{"9"});
}

TEST_F(TcpTransferTest, AnswerWithFewerRegistersIsThatBlocksError) {
    const fixtures::ScriptedTcpServer server("fewer_registers");
    TcpTransferDevice device = Device(server.Port());
    EXPECT_EQ(transfer.FromPlcBtnClick(device, 10, 3), TransferOutcome::Failed);
    EXPECT_EQ(view.statuses.last(), "Error in reading address 10 !");
    EXPECT_EQ(Column(1), QStringList({"", "", ""}));
}

TEST_F(TcpTransferTest, SendDisconnectsALeftOpenConnectionFirst) {
    const fixtures::ScriptedTcpServer other("silent");
    Client().SetHost("127.0.0.1");
    Client().SetPort(other.Port());
    Client().SetConnectTimeout(kShortTimeoutMs);
    Client().Connect();
    ASSERT_TRUE(Client().Connected());
    SetGrid(80, {"81"});
    ASSERT_EQ(Send(), TransferOutcome::Terminated); // the silent server would never answer
    EXPECT_EQ(Registers(80, 1), "81");
}

} // namespace
