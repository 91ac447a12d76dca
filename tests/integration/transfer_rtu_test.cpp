// The register transfer over the serial line: the demo device on a pty pair, and a scripted
// peer for answers a real slave does not give.

#include "execution/serial_request_executor.h"
#include "platform/qt_serial_link.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/recording_transfer_view.h"
#include "tests/fixtures/scripted_rtu_peer.h"
#include "transfer/register_transfer.h"
#include "transfer/serial_transfer_device.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

constexpr int kBaud = 115200;

// The serial transport on `port`, at the tests' rate.
std::unique_ptr<SerialRequestExecutor> TransportOn(const std::string& port) {
    fixtures::EnsureQtApplication();
    SerialSettings settings;
    settings.Port = port;
    settings.BaudRate = br115200;
    settings.CustomBaudRate = kBaud;
    auto transport = std::make_unique<SerialRequestExecutor>(std::make_unique<QtSerialLink>());
    transport->Master().SetSettings(settings);
    return transport;
}

class RtuTransferTest : public testing::Test {
protected:
    RtuTransferTest() : device_(pty_.Second(), kBaud), transport_(TransportOn(pty_.First())) {}

    TransferOutcome Get(int start, int length) {
        SerialTransferDevice device(transport_->Master(), 1);
        return transfer.FromPlcBtnClick(device, start, length);
    }

    TransferOutcome Send() {
        SerialTransferDevice device(transport_->Master(), 1);
        return transfer.ToPlcBtnClick(device);
    }

    void SetGrid(int start, const QStringList& values) {
        grid.BuildRegisterRows(start, true, static_cast<int>(values.size()));
        for (int row = 1; row <= values.size(); ++row)
            grid.SetCell(1, row, values[row - 1]);
    }

    QStringList Values() const {
        QStringList cells;
        for (int row = 1; row < grid.RowCount(); ++row)
            cells << grid.Cell(1, row);
        return cells;
    }

    fixtures::PtyPair pty_;
    fixtures::DemoDevice device_;
    std::unique_ptr<SerialRequestExecutor> transport_;
    TRegisterGrid grid;
    fixtures::RecordingTransferView view;
    TRegisterTransfer transfer{grid, view};
};

TEST_F(RtuTransferTest, ThreeHundredRegistersInBlocksDevicesAccept) {
    QStringList values;
    QStringList readBack; // signed, as the serial transfer shows a register
    for (int i = 0; i < 300; ++i) {
        values << QString::number(i * 200); // up to 59 800: above 32 767 too
        readBack << QString::number(static_cast<std::int16_t>(i * 200));
    }
    SetGrid(500, values);
    ASSERT_EQ(Send(), TransferOutcome::Terminated);
    EXPECT_EQ(view.statuses, QStringList({"Writing address 500", "Writing address 623",
                                          "Writing address 746", "Send to plc terminated"}));
    EXPECT_TRUE(view.closed);
    EXPECT_TRUE(transport_->Master().Connected()); // the port stays open
    grid.BuildRegisterRows(0, true, 1);
    view = {};

    ASSERT_EQ(Get(500, 300), TransferOutcome::Terminated);
    EXPECT_EQ(view.statuses, QStringList({"Reading address 500", "Reading address 625",
                                          "Reading address 750", "Get from plc terminated"}));
    EXPECT_EQ(Values(), readBack);
    EXPECT_EQ(grid.Cell(0, 300), "%MW799");
    EXPECT_TRUE(view.closed);
}

TEST_F(RtuTransferTest, EdgeValuesGoAndComeBackSigned) {
    SetGrid(100, {"0", "32767", "32768", "65535", "-1"});
    ASSERT_EQ(Send(), TransferOutcome::Terminated);
    grid.BuildRegisterRows(100, true, 5);
    ASSERT_EQ(Get(100, 5), TransferOutcome::Terminated);
    EXPECT_EQ(Values(), QStringList({"0", "32767", "-32768", "-1", "-1"}));
}

TEST_F(RtuTransferTest, AStopAfterTheFirstBlockKeepsTheRowsItRead) {
    view.onStatus = [this](const QString& text) {
        if (text == "Reading address 0")
            transfer.RequestStop();
    };
    EXPECT_EQ(Get(0, 300), TransferOutcome::Stopped);
    EXPECT_EQ(view.statuses.last(), "Stopped at address 125");
    EXPECT_EQ(grid.RowCount(), 126);
    EXPECT_EQ(grid.Cell(0, 125), "%MW124");
    EXPECT_FALSE(grid.Cell(1, 125).isEmpty());
    EXPECT_FALSE(view.closed);
}

TEST(RtuTransferPortTest, NoPortLeavesTheGridAsItWas) {
    const auto transport = TransportOn("/nonexistent/ttyCorvanel");
    TRegisterGrid grid;
    grid.BuildRegisterRows(7, true, 2);
    grid.SetCell(1, 1, "3");
    fixtures::RecordingTransferView view;
    TRegisterTransfer transfer(grid, view);
    SerialTransferDevice device(transport->Master(), 1);
    EXPECT_EQ(transfer.FromPlcBtnClick(device, 0, 10), TransferOutcome::Failed);
    EXPECT_EQ(view.messages, QStringList{"Error: No com port available ?"});
    EXPECT_TRUE(view.statuses.isEmpty());
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(1, 1), "3");
}

TEST(RtuTransferPeerTest, AnswersFromAnotherSlaveOrFunctionAreBlockErrors) {
    const struct {
        const char* name;
        std::string answer;
        bool get;
    } cases[] = {
        {"read answered by slave 2", "02 03 02 00 05", true},
        {"read answered as input registers", "01 04 02 00 05", true},
        {"write answered by slave 2", "02 10 00 07 00 01", false},
        {"write answered for another address", "01 10 00 08 00 01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PtyPair pty;
        fixtures::ScriptedRtuPeer peer(
            pty.Second(),
            fixtures::faults::Answer({{fixtures::WithCrc(fixtures::Bytes(c.answer))}}));
        const auto transport = TransportOn(pty.First());
        TRegisterGrid grid;
        grid.BuildRegisterRows(7, true, 1);
        grid.SetCell(1, 1, "5");
        fixtures::RecordingTransferView view;
        TRegisterTransfer transfer(grid, view);
        SerialTransferDevice device(transport->Master(), 1);
        const TransferOutcome outcome =
            c.get ? transfer.FromPlcBtnClick(device, 7, 1) : transfer.ToPlcBtnClick(device);
        EXPECT_EQ(outcome, TransferOutcome::Failed);
        EXPECT_EQ(view.statuses.last(),
                  c.get ? "Error in reading address 7 !" : "Error in writing address 7 !");
        EXPECT_EQ(grid.Cell(1, 1), c.get ? "" : "5");
    }
}

} // namespace
