// The two register transfer windows: their grid editing, locking while a transfer runs, Stop,
// the serial window's rows, presets, and the main window's "Transfer" button.

#include "app/main_form.h"
#include "app/session.h"
#include "platform/qt_serial_link.h"
#include "platform/spin_field_form.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/ui/modal.h"
#include "transfer/transfer_com_form.h"
#include "transfer/transfer_ip_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using uitest::WhenModal;

QStringList Column(TTransferForm& form, int column) {
    QStringList cells;
    const QAbstractItemModel& model = *form.RegistersWordSGrid->model();
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.index(row, column).data().toString();
    return cells;
}

// Types into the value cell of `row` (counted from 0 below the headers), then Enter.
void TypeIntoValue(TTransferForm& form, int row, const QString& keys) {
    QTableView& grid = *form.RegistersWordSGrid;
    const QModelIndex cell = grid.model()->index(row, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits and closes the editor in a queued call.
    QCoreApplication::processEvents();
}

class TcpTransferFormTest : public testing::Test {
protected:
    TcpTransferFormTest() {
        form.StatusPauseMs = 0;
        form.IPPortEdit->setValue(device.Port());
        timeouts.SetRequestTimeout(1000);
    }

    void Get(int start, int length) {
        form.StartEdit->setValue(start);
        form.LengthEdit->setValue(length);
        QTest::mouseClick(form.FromPlcBtn, Qt::LeftButton);
    }

    fixtures::DemoDevice device;
    TcpTimeouts timeouts;
    TTransports transports{TcpTransport(), timeouts};
    TTransfertIPForm form{transports.TcpClient(), timeouts};
};

TEST_F(TcpTransferFormTest, GetFillsTheGridAndTheWindowStays) {
    form.show();
    Get(100, 3);
    EXPECT_EQ(form.StatusText(), "Get from plc terminated");
    EXPECT_EQ(Column(form, 0), QStringList({"%MW100", "%MW101", "%MW102"}));
    EXPECT_EQ(Column(form, 1), QStringList({"100", "101", "102"})); // the demo device's values
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ProgressBar->value(), form.ProgressBar->maximum());
    EXPECT_EQ(form.windowTitle(), "Data transfer");
}

TEST_F(TcpTransferFormTest, InputsAreLockedWhileItRunsAndStopEndsIt) {
    form.show();
    QStringList lockedWhileRunning;
    QString caption;
    // Runs at the first status, while the transfer is connecting.
    QTimer::singleShot(0, &form, [&] {
        for (QWidget* input : std::initializer_list<QWidget*>{
                 form.FileEdit, form.LoadBtn, form.SaveBtn, form.RegistersWordSGrid, form.StartEdit,
                 form.LengthEdit, form.SlaveAdrEdit, form.ToPlcBtn, form.IPAdrEdit,
                 form.IPPortEdit})
            if (!input->isEnabled())
                lockedWhileRunning << input->objectName();
        caption = form.FromPlcBtn->text();
        QTest::mouseClick(form.FromPlcBtn, Qt::LeftButton);
    });
    Get(0, 150);
    EXPECT_EQ(lockedWhileRunning.size(), 10) << lockedWhileRunning.join(' ').toStdString();
    EXPECT_EQ(caption, "Stop");
    EXPECT_EQ(form.StatusText(), "Stopped at address 64");
    EXPECT_EQ(Column(form, 0).size(), 64); // the rows read, none for the block never asked for
    EXPECT_EQ(form.FromPlcBtn->text(), "Get from plc");
    EXPECT_TRUE(form.LoadBtn->isEnabled());
    EXPECT_TRUE(form.ToPlcBtn->isEnabled());
}

// An address still being typed reaches no host, and a number outside its field's range is
// refused, not brought into it; each says why.
TEST_F(TcpTransferFormTest, RefusedEntriesSayWhyAndReachNoHost) {
    form.show();
    form.IPAdrEdit->setFocus();
    form.IPAdrEdit->selectAll();
    QTest::keyClicks(form.IPAdrEdit, "127.0");
    QString message;
    WhenModal<QMessageBox>([&message](QMessageBox& box) { message = box.text(); });
    Get(0, 3);
    EXPECT_EQ(message, "\"127.0\" is not an IP address: four numbers from 0 to 255 joined by "
                       "dots, such as 192.168.0.10");
    EXPECT_EQ(form.StatusText(), "Ready"); // nothing was sent
    EXPECT_EQ(form.FromPlcBtn->text(), "Get from plc");

    form.SlaveAdrEdit->setFocus();
    form.SlaveAdrEdit->selectAll();
    QTest::keyClicks(form.SlaveAdrEdit, "300");
    QCoreApplication::processEvents();
    EXPECT_EQ(form.SlaveAdrEdit->text(), "30");
    EXPECT_EQ(static_cast<TSpinField*>(form.SlaveAdrEdit)->Refusal(),
              "Slave adr 300 out of range (1 to 255)");
    form.LengthEdit->setFocus();
    form.LengthEdit->selectAll();
    QTest::keyClick(form.LengthEdit, Qt::Key_Delete);
    QTest::keyClick(form.LengthEdit, Qt::Key_Return); // left empty: the length before it stays
    QCoreApplication::processEvents();
    EXPECT_EQ(form.LengthEdit->value(), 3);
    EXPECT_EQ(static_cast<TSpinField*>(form.LengthEdit)->Refusal(),
              "Length needs a whole number from 1 to 32768");
}

TEST_F(TcpTransferFormTest, ValueCellsKeepWhatADeviceHoldsAndLabelsCannotBeTyped) {
    form.show();
    Get(200, 4);
    // A value no register holds is refused whole: the cell keeps what was read.
    const struct {
        QString keys;
        QString shown;
    } cases[] = {{"40000", "40000"}, {"70000", "201"}, {"-1", "-1"}, {"1a2b", "203"}};
    for (int row = 0; row < 4; ++row)
        TypeIntoValue(form, row, cases[row].keys);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Column(form, 1)[row], cases[row].shown) << cases[row].keys.toStdString();
    const QModelIndex label = form.RegistersWordSGrid->model()->index(0, 0);
    EXPECT_FALSE(form.RegistersWordSGrid->model()->flags(label) & Qt::ItemIsEditable);

    // What was shown is what is written.
    QTest::mouseClick(form.ToPlcBtn, Qt::LeftButton);
    EXPECT_EQ(form.StatusText(), "Send to plc terminated");
    Get(200, 4);
    EXPECT_EQ(Column(form, 1), QStringList({"40000", "201", "65535", "203"}));
}

TEST_F(TcpTransferFormTest, ATypedValueThatIsNoRegisterValueIsRefusedSayingWhy) {
    form.show();
    Get(300, 2);
    TypeIntoValue(form, 1, "2.5");
    EXPECT_EQ(Column(form, 1), QStringList({"300", "301"}));
    EXPECT_EQ(form.StatusText(), "\"2.5\" is not a value from -32768 to 65535");
}

TEST_F(TcpTransferFormTest, ARefusedFileKeepsTheGridAndAFileWithoutHeaderSaysSo) {
    fixtures::TempDir dir;
    form.show();
    Get(300, 2);
    const QStringList labels = Column(form, 0);
    fixtures::WriteFile(dir.File("jump.data"), "Num;Value\r\n%MW100;1\r\n%MW200;2\r\n");
    form.FileEdit->setText(QString::fromStdString(dir.File("jump.data")));
    QString message;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        message = box.text();
        box.accept();
    });
    QTest::mouseClick(form.LoadBtn, Qt::LeftButton);
    EXPECT_EQ(message, QString::fromStdString(dir.File("jump.data")) +
                           ": Line 3: %MW200 does not follow the line before it (%MW101 expected)");
    EXPECT_EQ(Column(form, 0), labels);

    fixtures::WriteFile(dir.File("bare.data"), "%MW100;1\r\n%MW101;2\r\n");
    form.FileEdit->setText(QString::fromStdString(dir.File("bare.data")));
    QTest::mouseClick(form.LoadBtn, Qt::LeftButton);
    EXPECT_EQ(Column(form, 0), QStringList{"%MW101"});
    EXPECT_EQ(form.StatusText(), "The first line is a register, not the header row: it was read "
                                 "as the titles and is not sent: %MW100;1");
}

TEST_F(TcpTransferFormTest, PresetsCarryTheTimeoutsWhenTheyHoldThem) {
    fixtures::TempDir dir;
    const QString editorPreset = QString::fromStdString(dir.File("editor.Ip"));
    fixtures::WriteFile(editorPreset.toStdString(), "[Main]\r\nIP=127.0.0.9\r\nPort=1503\r\n");
    timeouts.SetRequestTimeout(4000);
    timeouts.SetConnectTimeout(3000);
    form.LoadPreset(editorPreset);
    EXPECT_EQ(form.IPAdrEdit->text(), "127.0.0.9");
    EXPECT_EQ(form.IPPortEdit->value(), 1503);
    EXPECT_EQ(form.SlaveAdrEdit->value(), 1);
    EXPECT_EQ(timeouts.RequestTimeout(), 4000);
    EXPECT_EQ(timeouts.ConnectTimeout(), 3000);

    const QString transferPreset = QString::fromStdString(dir.File("transfer.Ip"));
    fixtures::WriteFile(transferPreset.toStdString(),
                        "[Main]\r\nSlave=3\r\nReqTimeout=600\r\nConnectTimeout=60000\r\n");
    form.LoadPreset(transferPreset);
    EXPECT_EQ(form.SlaveAdrEdit->value(), 3);
    EXPECT_EQ(timeouts.RequestTimeout(), 600);
    EXPECT_EQ(timeouts.ConnectTimeout(), 60000);

    const QString saved = QString::fromStdString(dir.File("saved.Ip"));
    form.SavePreset(saved);
    QString text = QString::fromStdString(fixtures::ReadFile(saved.toStdString()));
    EXPECT_EQ(text.remove(u'\r'), "[Main]\nIP=127.0.0.1\nPort=502\nSlave=3\nReqTimeout=600\n"
                                  "ConnectTimeout=60000\n");
}

class ComTransferFormTest : public testing::Test {
protected:
    ComTransferFormTest() : device(pty.Second(), 115200) { form.StatusPauseMs = 0; }

    // The window's serial port on the first end of the pair.
    static TransportSetup PtyLine(const std::string& port) {
        TransportSetup setup;
        setup.tcp = false;
        setup.serialLink = std::make_unique<QtSerialLink>();
        setup.serialSettings.emplace();
        setup.serialSettings->Port = port;
        setup.serialSettings->BaudRate = br115200;
        return setup;
    }

    fixtures::PtyPair pty;
    fixtures::DemoDevice device;
    TTransports transports{PtyLine(pty.First())};
    TTransfertCOMForm form{transports.SerialMaster()};
};

TEST_F(ComTransferFormTest, RowsFollowStartAndLength) {
    EXPECT_EQ(Column(form, 0), QStringList{"%MW0"});
    form.StartEdit->setValue(100);
    form.LengthEdit->setValue(3);
    for (int row = 0; row < 3; ++row)
        TypeIntoValue(form, row, QString::number(row + 5));
    form.LengthEdit->setValue(5);
    EXPECT_EQ(Column(form, 0), QStringList({"%MW100", "%MW101", "%MW102", "%MW103", "%MW104"}));
    EXPECT_EQ(Column(form, 1), QStringList({"5", "6", "7", "", ""}));
    form.StartEdit->setValue(10);
    EXPECT_EQ(Column(form, 0), QStringList({"%MW10", "%MW11", "%MW12", "%MW13", "%MW14"}));
    EXPECT_EQ(Column(form, 1), QStringList({"", "", "", "", ""}));
}

TEST_F(ComTransferFormTest, LoadSetsStartAndLengthWithoutRebuildingTheGrid) {
    fixtures::TempDir dir;
    std::string text = "Num;Value\r\n%MW40;1\r\n";
    for (int i = 2; i <= 10; ++i)
        text += "%mw" + std::to_string(39 + i) + ";" + std::to_string(i) + "\r\n";
    fixtures::WriteFile(dir.File("ten.data"), text);
    form.FileEdit->setText(QString::fromStdString(dir.File("ten.txt")));
    QTest::mouseClick(form.LoadBtn, Qt::LeftButton);
    EXPECT_EQ(form.StatusText(), "Load terminated");
    EXPECT_EQ(form.StartEdit->value(), 40);
    EXPECT_EQ(form.LengthEdit->value(), 10);
    EXPECT_EQ(Column(form, 0)[1], "%mw41");
    EXPECT_FALSE(form.NoRefresh);
}

TEST_F(ComTransferFormTest, ACompleteGetClosesTheWindow) {
    form.StartEdit->setValue(100);
    form.LengthEdit->setValue(3);
    WhenModal<TTransfertCOMForm>(
        [](TTransfertCOMForm& window) { QTest::mouseClick(window.FromPlcBtn, Qt::LeftButton); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.StatusText(), "Get from plc terminated");
    EXPECT_EQ(Column(form, 1), QStringList({"100", "101", "102"}));
}

// Over the serial line a register is shown signed, and saved as shown; over TCP (above) the same
// words read back unsigned.
TEST_F(ComTransferFormTest, ReadRegistersAreSignedOnTheGridAndInTheFile) {
    form.StartEdit->setValue(700);
    form.LengthEdit->setValue(3);
    const QStringList typed{"65535", "-2", "32768"};
    for (int row = 0; row < 3; ++row)
        TypeIntoValue(form, row, typed[row]);
    QTest::mouseClick(form.ToPlcBtn, Qt::LeftButton);
    ASSERT_EQ(form.StatusText(), "Send to plc terminated");
    QTest::mouseClick(form.FromPlcBtn, Qt::LeftButton);
    ASSERT_EQ(form.StatusText(), "Get from plc terminated");
    EXPECT_EQ(Column(form, 1), QStringList({"-1", "-2", "-32768"}));

    fixtures::TempDir dir;
    form.FileEdit->setText(QString::fromStdString(dir.File("signed.data")));
    QTest::mouseClick(form.SaveBtn, Qt::LeftButton);
    EXPECT_EQ(fixtures::ReadFile(dir.File("signed.data")),
              "Num;Value\r\n%MW700;-1\r\n%MW701;-2\r\n%MW702;-32768\r\n");
}

TEST(MainWindowTransferTest, TransferOpensTheWindowOfTheActiveTab) {
    QTemporaryDir dir;
    TMainForm main(dir.filePath("Corvanel.ini"));
    main.show();
    QString opened;
    for (int tab : {0, 1}) {
        main.MainTabControl->setCurrentIndex(tab);
        WhenModal<QDialog>([&](QDialog& window) {
            opened += window.objectName() + u' ';
            window.reject();
        });
        QTest::mouseClick(main.TransferBtn, Qt::LeftButton);
    }
    EXPECT_EQ(opened, "TransfertIPForm TransfertCOMForm ");
}

} // namespace
