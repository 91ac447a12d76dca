// The serial tab over a serial device server: a tcp://HOST:PORT name typed in the port setup
// dialog carries the window's requests, scans and transfers as RTU frames over TCP, and the
// settings keep it for the next start.

#include "app/main_form.h"
#include "execution/port_setup_form.h"
#include "execution/serial_request_executor.h"
#include "execution/setup_com_form.h"
#include "requests/function_codes.h"
#include "scan/scan_com_form.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/ui/demo_window.h"
#include "tests/ui/modal.h"
#include "transfer/transfer_com_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using uitest::WhenModalAppears;

class SerialTcpPortTest : public uitest::DemoWindowTest {
protected:
    QString SerialSettingsFile() const { return dir.filePath("serial.ini"); }

    // "Setup" on the serial tab, "Serial com port", the name typed, "OK", then "Ok".
    static void TypePortName(TMainForm& main, const QString& name) {
        WhenModalAppears<TSetupCOMForm>([name](TSetupCOMForm& setup) {
            WhenModalAppears<TPortSetupForm>([name](TPortSetupForm& port) {
                port.PortCombo->lineEdit()->selectAll();
                QTest::keyClicks(port.PortCombo->lineEdit(), name);
                port.OkBtn->click();
            });
            setup.ComPortBtn->click();
            setup.OkBtn->click();
        });
        QTest::mouseClick(main.SetupBtn, Qt::LeftButton);
    }

    fixtures::DemoDevice server{fixtures::DemoDevice::RtuOverTcp{}};
};

} // namespace

TEST_F(SerialTcpPortTest, ATypedTcpPortNameCarriesRequestsScansAndTransfersAndIsKept) {
    const QString name = QString::fromStdString(server.TcpPortName());
    {
        auto main = OpenWindow(WindowTransports(SerialSettingsFile().toStdString()));
        AppendRequest(*main, mbfcReadNHoldingRegister, 100, 3, 0);
        main->MainTabControl->setCurrentIndex(1);
        TypePortName(*main, name);

        RunOnce(*main);
        EXPECT_EQ(main->StatusText->text(), "Request ok");
        EXPECT_EQ(main->Session().Database.AsInteger(RequestField::RESULT),
                  OutcomeCode(Outcome::Success));
        EXPECT_EQ(main->Session().Database.AsString(RequestField::DATA), "100|101|102");

        WhenModalAppears<TScanCOMForm>([](TScanCOMForm& scan) {
            scan.EndAdrEdit->setValue(1);
            scan.StartAdrEdit->setValue(1);
            QTest::mouseClick(scan.ScanBtn, Qt::LeftButton);
            EXPECT_TRUE(scan.ResultMemo->toPlainText().contains("Address 1 -> Request ok"))
                << scan.ResultMemo->toPlainText().toStdString();
        });
        QTest::mouseClick(main->BusScanBtn, Qt::LeftButton);

        auto* transfer = main->findChild<TTransfertCOMForm*>("TransfertCOMForm");
        ASSERT_NE(transfer, nullptr);
        transfer->StatusPauseMs = 0;
        WhenModalAppears<TTransfertCOMForm>([](TTransfertCOMForm& window) {
            window.StartEdit->setValue(100);
            window.LengthEdit->setValue(2);
            QTest::mouseClick(window.FromPlcBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main->TransferBtn, Qt::LeftButton);
        EXPECT_EQ(transfer->StatusText(), "Get from plc terminated");
    }

    // Stored like any port name, and in force again at the next start.
    EXPECT_TRUE(QString::fromStdString(fixtures::ReadFile(SerialSettingsFile().toStdString()))
                    .contains("Port=" + name));
    SerialRequestExecutor nextStart({}, SerialSettingsFile().toStdString());
    EXPECT_EQ(QString::fromStdString(nextStart.Master().Settings().Port), name);
}
