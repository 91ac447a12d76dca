// The bus scan windows: the range rules as the user types, a scan shown in the window, the
// answer time-out, and the main window's "Scan" button with the settings of the TCP scan.

#include "app/main_form.h"
#include "modbus_rtu/tarnel_cport.h"
#include "modbus_tcp/modbus_tcp_client.h"
#include "platform/refusing_validator_form.h"
#include "platform/spin_field_form.h"
#include "platform/tcp_socket_link.h"
#include "requests/request_form.h"
#include "scan/scan_com_form.h"
#include "scan/scan_ip_form.h"
#include "scan/scan_req_form.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/fake_serial_link.h"
#include "tests/ui/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using uitest::WhenModal;

void Retype(QAbstractSpinBox* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QStringList MemoLines(const QPlainTextEdit* memo) {
    return memo->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

class ScanIPFormTest : public testing::Test {
protected:
    ScanIPFormTest() { form.show(); }

    TModbusTcpClient client{std::make_unique<TcpSocketLink>()};
    TcpTimeouts timeouts;
    TScanRequest custom;
    TScanReqForm customForm{custom};
    bool stopRequested = false;
    TScanIPForm form{client, timeouts, custom, customForm, stopRequested};
};

TEST_F(ScanIPFormTest, TheEndAddressFollowsTheStartAsItIsTyped) {
    Retype(form.StartIPAdrEdit, "10.0.0.5");
    EXPECT_EQ(form.EndIPAdrEdit->text(), "10.0.0.5");
    Retype(form.EndIPAdrEdit, "9");
    EXPECT_EQ(IPv4Text(form.Scanner().EndIP()), "10.0.0.9");
    // Below the start's last octet, and the locked prefix, cannot be typed.
    Retype(form.EndIPAdrEdit, "4");
    EXPECT_EQ(IPv4Text(form.Scanner().EndIP()), "10.0.0.9");
    EXPECT_EQ(form.EndIPAdrEdit->minimum(), 5);
    Retype(form.StartIPAdrEdit, "192.168.1.20");
    EXPECT_EQ(form.EndIPAdrEdit->text(), "192.168.1.20");
}

TEST_F(ScanIPFormTest, TheSlavesFollowEachOtherAndTheStartStopsAt63) {
    Retype(form.StartSlaveAdrEdit, "100");
    EXPECT_LE(form.StartSlaveAdrEdit->value(), 63);
    Retype(form.StartSlaveAdrEdit, "40");
    EXPECT_EQ(form.EndSlaveAdrEdit->value(), 40);
    Retype(form.EndSlaveAdrEdit, "30");
    EXPECT_EQ(form.StartSlaveAdrEdit->value(), 30);
}

TEST_F(ScanIPFormTest, ShowingWarnsOfTheLowTimeoutAndAScanReplacesTheNote) {
    EXPECT_EQ(MemoLines(form.ResultMemo),
              QStringList{"Note: a low time-out can give wrong scan results."});
    EXPECT_EQ(form.ScanBtn->text(), "Scan");
    const fixtures::DemoDevice device;
    Retype(form.StartIPAdrEdit, "127.0.0.1");
    form.Scanner().SetPort(device.Port());
    form.ShowRange();
    QTest::mouseClick(form.ScanBtn, Qt::LeftButton);
    EXPECT_EQ(MemoLines(form.ResultMemo),
              QStringList{"Address 127.0.0.1/1 -> Connected and request ok"});
    EXPECT_EQ(form.StatusBar->text(), "Scanning terminated");
    EXPECT_EQ(form.ScanBtn->text(), "Scan");
    EXPECT_EQ(form.Progress->value(), form.Progress->maximum());
}

// A start address still being typed is not scanned, and the window says why; a refused key
// and a refused number say why too.
TEST_F(ScanIPFormTest, RefusedEntriesSayWhyAndAnUnfinishedAddressIsNotScanned) {
    Retype(form.StartIPAdrEdit, "10.0.0.5");
    Retype(form.StartIPAdrEdit, "10.0");
    QString message;
    uitest::WhenModal<QMessageBox>([&message](QMessageBox& box) { message = box.text(); });
    QTest::mouseClick(form.ScanBtn, Qt::LeftButton);
    EXPECT_EQ(message, "\"10.0\" is not an IP address: four numbers from 0 to 255 joined by dots, "
                       "such as 192.168.0.10");
    EXPECT_TRUE(form.ResultMemo->toPlainText().startsWith("Note:")); // nothing was scanned

    Retype(form.StartIPAdrEdit, "10.0.0.x");
    QCoreApplication::processEvents();
    EXPECT_EQ(form.StartIPAdrEdit->text(), "10.0.0.");
    const auto* validator =
        dynamic_cast<const TRefusingValidator*>(form.StartIPAdrEdit->validator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->Refusal(), "IP Address takes four numbers from 0 to 255 joined by dots, "
                                    "such as 192.168.0.10");

    Retype(form.IPPortEdit, "70000");
    QCoreApplication::processEvents();
    EXPECT_EQ(form.IPPortEdit->text(), "7000");
    EXPECT_EQ(static_cast<TSpinField*>(form.IPPortEdit)->Refusal(),
              "IP Port 70000 out of range (0 to 65535)");
}

TEST(ScanReqFormTest, EditsTheCustomRequestAsItChanges) {
    TScanRequest custom;
    TScanReqForm form(custom);
    form.show();
    Retype(form.VarAdrEdit, "70000");
    Retype(form.VarLengthEdit, "200");
    form.FunctionCBox->setCurrentIndex(2);
    form.CustomReqActiveyCBox->click();
    EXPECT_EQ(custom.address, 70000);
    EXPECT_EQ(custom.length, 200);
    EXPECT_EQ(custom.function, 2);
    EXPECT_TRUE(custom.active);
    EXPECT_EQ(form.FunctionCBox->count(), 4);
}

TEST(ScanCOMFormTest, TheAnswerTimeOutIsTheMastersOrAtLeast50ms) {
    TModBus master(std::make_unique<fixtures::FakeSerialLink>());
    TScanRequest custom;
    TScanReqForm customForm(custom);
    bool stopRequested = false;
    TScanCOMForm form(master, custom, customForm, stopRequested);
    form.show();
    EXPECT_EQ(form.AnswerTimeoutEdit->text(), "Default");
    EXPECT_EQ(form.StartAdrEdit->value(), 1);
    EXPECT_EQ(form.EndAdrEdit->value(), 2);
    Retype(form.AnswerTimeoutEdit, "20");
    EXPECT_EQ(form.Scanner().AnswerTimeout(), 50);
    EXPECT_EQ(form.AnswerTimeoutEdit->value(), 50);
    form.GoodResOnlyCBox->click();
    QTest::mouseClick(form.ScanBtn, Qt::LeftButton);
    EXPECT_EQ(MemoLines(form.ResultMemo), QStringList{"Using baudrate: 9600 bps"});
    EXPECT_EQ(form.StatusBar->text(), "Scanning terminated");
}

class MainWindowScanTest : public testing::Test {
protected:
    std::unique_ptr<TMainForm> OpenWindow() {
        TransportSetup transports;
        transports.serialLink = std::make_unique<fixtures::FakeSerialLink>();
        auto main =
            std::make_unique<TMainForm>(dir.filePath("Corvanel.ini"), std::move(transports));
        // The main window owns the editor, as a child.
        auto* form = new TRequestForm(main.get());
        main->AttachRequestForm(*form);
        main->show();
        return main;
    }

    void WriteSettings(const QString& text) {
        QFile file(dir.filePath("Corvanel.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QTemporaryDir dir;
};

TEST_F(MainWindowScanTest, ScanOpensTheWindowOfTheTransportWithTheStoredRange) {
    WriteSettings("[Main]\nScanStartIP=10.0.0.5\nScanEndIP=10.0.0.9\nScanPort=1502\n"
                  "ScanStartSlave=3\nScanEndSlave=4\nScanCustomReqVarAdr=100\n"
                  "ScanCustomReqActive=yes\n");
    {
        auto main = OpenWindow();
        EXPECT_EQ(main->ScanCustomRequest.address, 100);
        EXPECT_TRUE(main->ScanCustomRequest.active);
        WhenModal<TScanIPForm>([](TScanIPForm& scan) {
            EXPECT_EQ(scan.StartIPAdrEdit->text(), "10.0.0.5");
            EXPECT_EQ(scan.EndIPAdrEdit->text(), "10.0.0.9");
            EXPECT_EQ(scan.IPPortEdit->value(), 1502);
            EXPECT_EQ(scan.StartSlaveAdrEdit->value(), 3);
            EXPECT_EQ(scan.EndSlaveAdrEdit->value(), 4);
            Retype(scan.StartIPAdrEdit, "10.0.0.7");
        });
        QTest::mouseClick(main->BusScanBtn, Qt::LeftButton);
        main->MainTabControl->setCurrentIndex(1);
        WhenModal<TScanCOMForm>(
            [](TScanCOMForm& scan) { EXPECT_EQ(scan.windowTitle(), "Bus Scan"); });
        QTest::mouseClick(main->BusScanBtn, Qt::LeftButton);
        EXPECT_TRUE(main->close());
    }
    QFile file(dir.filePath("Corvanel.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char* key : {"ScanStartIP=10.0.0.7", "ScanEndIP=10.0.0.9", "ScanPort=1502",
                            "ScanCustomReqVarAdr=100", "ScanCustomReqActive=TRUE"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(key))) << key;
}

} // namespace
