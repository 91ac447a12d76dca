#include "execution/port_setup_form.h"
#include "execution/setup_com_form.h"
#include "execution/setup_ip_form.h"
#include "platform/spin_field_form.h"
#include "tests/fixtures/fake_serial_link.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/tls_certificates.h"
#include "tests/ui/field_notes.h"
#include "tests/ui/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using uitest::WhenModal;
using uitest::WhenModalAppears;

void Retype(QSpinBox* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

TEST(SetupIPFormTest, ShowsTheTimeoutsInForce) {
    TcpTimeouts timeouts;
    PollInterval pollInterval;
    TSetupIPForm form(timeouts, pollInterval);
    timeouts.SetRequestTimeout(1000);
    timeouts.SetConnectTimeout(3000);
    WhenModal<TSetupIPForm>([](TSetupIPForm& dialog) {
        EXPECT_EQ(dialog.ReqTimeoutEdit->value(), 1000);
        EXPECT_EQ(dialog.ConnectTimeoutEdit->value(), 3000);
        EXPECT_EQ(dialog.ReqTimeoutEdit->minimum(), 500);
        EXPECT_EQ(dialog.ReqTimeoutEdit->maximum(), 60000);
        EXPECT_EQ(dialog.ConnectTimeoutEdit->minimum(), 500);
        EXPECT_EQ(dialog.ConnectTimeoutEdit->maximum(), 60000);
        dialog.OkBtn->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
}

// A number outside the range is refused, never brought into it, and the field says why.
TEST(SetupIPFormTest, TypedValuesTakeEffectAtOnceWithinTheRange) {
    struct Case {
        const char* typed;
        int whileTyped; // before the typing is finished
        int afterwards;
        QString refusal;
    };
    const Case cases[] = {
        {"1500", 1500, 1500, ""},
        {"60000", 60000, 60000, ""},
        {"500", 500, 500, ""},
        // The sixth digit is refused.
        {"70000", 7000, 7000, "Connection timeout 70000 out of range (500 to 60000)"},
        // Left unfinished: the value before it stays.
        {"100", 2000, 2000, "Connection timeout 100 out of range (500 to 60000)"},
        {"", 2000, 2000, "Connection timeout needs a whole number from 500 to 60000"},
    };
    for (const Case& c : cases) {
        TcpTimeouts timeouts;
        PollInterval pollInterval;
        TSetupIPForm form(timeouts, pollInterval);
        WhenModal<TSetupIPForm>([&](TSetupIPForm& dialog) {
            Retype(dialog.ConnectTimeoutEdit, c.typed);
            EXPECT_EQ(timeouts.ConnectTimeout(), c.whileTyped) << c.typed;
            QTest::keyClick(dialog.ConnectTimeoutEdit, Qt::Key_Return);
            EXPECT_EQ(timeouts.ConnectTimeout(), c.afterwards) << c.typed;
            EXPECT_EQ(dialog.ConnectTimeoutEdit->value(), c.afterwards) << c.typed;
            QCoreApplication::processEvents();
            EXPECT_EQ(static_cast<TSpinField*>(dialog.ConnectTimeoutEdit)->Refusal(), c.refusal);
        });
        form.exec();
    }
}

TEST(SetupIPFormTest, ClosingWithoutOkKeepsTheChange) {
    TcpTimeouts timeouts;
    PollInterval pollInterval;
    TSetupIPForm form(timeouts, pollInterval);
    WhenModal<TSetupIPForm>([](TSetupIPForm& dialog) {
        Retype(dialog.ReqTimeoutEdit, "2500");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    form.exec();
    EXPECT_EQ(timeouts.RequestTimeout(), 2500);
}

// The TLS files take effect as they are typed, TLS only while its box is checked; the role of
// the client certificate shows beneath them.
TEST(SetupIPFormTest, TlsFilesTakeEffectAndTheClientRoleShows) {
    const fixtures::TlsCertificates& files = fixtures::TlsCertificates::Get();
    TcpTimeouts timeouts;
    PollInterval pollInterval;
    TSetupIPForm form(timeouts, pollInterval);
    WhenModal<TSetupIPForm>([&files](TSetupIPForm& dialog) {
        EXPECT_FALSE(dialog.TlsCB->isChecked());
        EXPECT_FALSE(dialog.CaFileEdit->isEnabled());
        dialog.TlsCB->click();
        dialog.CaFileEdit->setText(QString::fromStdString(files.Certificate("ca")));
        dialog.KeyFileEdit->setText(QString::fromStdString(files.Key("client")));
        const struct {
            std::string certificate;
            QString role;
        } roles[] = {
            {files.Certificate("client"), "Role: Operator"},
            {files.Certificate("device"), "The certificate carries no role"},
            {files.Certificate("nothing here"), "The certificate cannot be read"},
            {"", ""},
            {files.Certificate("client"), "Role: Operator"},
        };
        for (const auto& row : roles) {
            dialog.CertFileEdit->setText(QString::fromStdString(row.certificate));
            EXPECT_EQ(dialog.RoleLabel->text(), row.role) << row.certificate;
        }
        dialog.OkBtn->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    const TlsSettings expected{files.Certificate("ca"), "", files.Certificate("client"),
                               files.Key("client")};
    EXPECT_EQ(timeouts.Tls(), expected);

    // Opened again, the dialog shows them; unchecked, connections go in the clear.
    WhenModal<TSetupIPForm>([&files](TSetupIPForm& dialog) {
        EXPECT_TRUE(dialog.TlsCB->isChecked());
        EXPECT_EQ(dialog.CertFileEdit->text().toStdString(), files.Certificate("client"));
        dialog.TlsCB->click();
        EXPECT_FALSE(dialog.KeyFileEdit->isEnabled());
        dialog.OkBtn->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(timeouts.Tls(), std::nullopt);
}

// Each TLS file has its "..." button, open while TLS is on, which puts the file picked in the
// field and the setup.
TEST(SetupIPFormTest, TheBrowseButtonsPickTheTlsFiles) {
    fixtures::TempDir dir;
    const std::pair<QLineEdit * TSetupIPForm::*, const char*> files[] = {
        {&TSetupIPForm::CaFileEdit, "ca.pem"},
        {&TSetupIPForm::PinnedFileEdit, "device.crt"},
        {&TSetupIPForm::CertFileEdit, "client.crt"},
        {&TSetupIPForm::KeyFileEdit, "client.key"},
    };
    for (const auto& [edit, name] : files)
        fixtures::WriteFile(dir.File(name), "PEM");
    TcpTimeouts timeouts;
    PollInterval pollInterval;
    TSetupIPForm form(timeouts, pollInterval);
    WhenModal<TSetupIPForm>([&](TSetupIPForm& dialog) {
        auto* browse = dialog.CaFileEdit->parentWidget()->findChild<QPushButton*>("BrowseBtn");
        ASSERT_NE(browse, nullptr);
        EXPECT_FALSE(browse->isEnabled());
        dialog.TlsCB->click();
        EXPECT_TRUE(browse->isEnabled());
        for (const auto& [edit, name] : files) {
            const QString path = QString::fromStdString(dir.File(name));
            uitest::BrowseTo(*(dialog.*edit), path);
            EXPECT_EQ((dialog.*edit)->text(), path);
        }
        dialog.OkBtn->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(timeouts.Tls(), (TlsSettings{dir.File("ca.pem"), dir.File("device.crt"),
                                           dir.File("client.crt"), dir.File("client.key")}));
}

// Shown as the setting stands when the dialog opens, the setting as the box is left on "Ok".
TEST(SetupIPFormTest, EachCheckShowsAndChangesItsSetting) {
    struct Check {
        const char* name;
        const char* text;
        bool (TcpTimeouts::*get)() const;
        void (TcpTimeouts::*set)(bool);
    };
    const Check checks[] = {
        {"AnyUnitCB", "Accept answers from any unit identifier", &TcpTimeouts::AcceptAnyUnit,
         &TcpTimeouts::SetAcceptAnyUnit},
        {"SideBySideCB", "Poll devices side by side", &TcpTimeouts::PollSideBySide,
         &TcpTimeouts::SetPollSideBySide},
    };
    TcpTimeouts timeouts;
    PollInterval pollInterval;
    TSetupIPForm form(timeouts, pollInterval);
    for (const Check& check : checks) {
        for (const bool before : {false, true}) {
            SCOPED_TRACE(std::string(check.name) + (before ? " on" : " off"));
            (timeouts.*check.set)(before);
            WhenModal<TSetupIPForm>([&check, before](TSetupIPForm& dialog) {
                auto* box = dialog.findChild<QCheckBox*>(check.name);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->text(), check.text);
                EXPECT_EQ(box->isChecked(), before);
                box->click();
                dialog.OkBtn->click();
            });
            EXPECT_EQ(form.exec(), QDialog::Accepted);
            EXPECT_EQ((timeouts.*check.get)(), !before);
        }
    }
}

class SetupCOMFormTest : public testing::Test {
protected:
    SetupCOMFormTest() {
        auto owned = std::make_unique<fixtures::FakeSerialLink>();
        link = owned.get();
        master = std::make_unique<TModBus>(std::move(owned));
        form = std::make_unique<TSetupCOMForm>(*master, pollInterval);
        form->listPorts = [this] { return systemPorts; };
    }

    // Clicks "Serial com port"; `user` acts in the port setup dialog.
    void SetUpPort(std::function<void(TPortSetupForm&)> user) {
        WhenModal<TPortSetupForm>(std::move(user));
        form->ComPortBtn->click();
    }

    fixtures::FakeSerialLink* link = nullptr;
    std::unique_ptr<TModBus> master;
    PollInterval pollInterval;
    std::unique_ptr<TSetupCOMForm> form;
    QStringList systemPorts = {"ttyUSB0", "ttyS10", "ttyS2"};
};

TEST_F(SetupCOMFormTest, ListsStartOnTheSettingsInForce) {
    SerialSettings settings;
    settings.Port = "pts/4";
    settings.BaudRate = br19200;
    settings.StopBits = sbOne5StopBits;
    settings.Parity = prEven;
    settings.FlowControl = fcHardware;
    master->SetSettings(settings);
    SetUpPort([](TPortSetupForm& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Setup");
        EXPECT_EQ(Items(*dialog.PortCombo), (QStringList{"pts/4", "ttyS2", "ttyS10", "ttyUSB0"}));
        EXPECT_EQ(dialog.PortCombo->currentText(), "pts/4");
        EXPECT_EQ(dialog.BaudRateCombo->currentText(), "19200");
        EXPECT_EQ(dialog.DataBitsCombo->currentText(), "8");
        EXPECT_EQ(dialog.StopBitsCombo->currentText(), "1.5");
        EXPECT_EQ(dialog.ParityCombo->currentText(), "Even");
        EXPECT_EQ(dialog.FlowControlCombo->currentText(), "Hardware");
        EXPECT_EQ(Items(*dialog.ParityCombo),
                  (QStringList{"None", "Odd", "Even", "Mark", "Space"}));
        EXPECT_EQ(Items(*dialog.FlowControlCombo),
                  (QStringList{"Hardware", "Software", "None", "Custom"}));
        EXPECT_EQ(dialog.BaudRateCombo->count(), 16);
        dialog.CancelBtn->click();
    });
}

TEST_F(SetupCOMFormTest, OkAppliesEverySettingToTheOpenPortAtOnce) {
    master->Open();
    SetUpPort([](TPortSetupForm& dialog) {
        dialog.BaudRateCombo->setCurrentText("115200");
        dialog.DataBitsCombo->setCurrentText("7");
        dialog.StopBitsCombo->setCurrentText("2");
        dialog.ParityCombo->setCurrentText("Odd");
        dialog.FlowControlCombo->setCurrentText("Software");
        dialog.OkBtn->click();
    });
    SerialSettings expected;
    expected.BaudRate = br115200;
    expected.DataBits = dbSeven;
    expected.StopBits = sbTwoStopBits;
    expected.Parity = prOdd;
    expected.FlowControl = fcSoftware;
    EXPECT_EQ(master->Settings(), expected);
    ASSERT_TRUE(link->openedWith);
    EXPECT_EQ(*link->openedWith, expected);
    EXPECT_TRUE(master->Connected());
}

TEST_F(SetupCOMFormTest, ACustomRateStaysWithCustom) {
    SerialSettings settings;
    settings.BaudRate = brCustom;
    settings.CustomBaudRate = 250000;
    master->SetSettings(settings);
    SetUpPort([](TPortSetupForm& dialog) {
        EXPECT_EQ(dialog.BaudRateCombo->currentText(), "Custom");
        dialog.ParityCombo->setCurrentText("Mark");
        dialog.OkBtn->click();
    });
    EXPECT_EQ(master->Settings().BaudRate, brCustom);
    EXPECT_EQ(master->Settings().CustomBaudRate, 250000);
    EXPECT_EQ(master->Settings().Parity, prMark);
}

TEST_F(SetupCOMFormTest, CancelChangesNothing) {
    SetUpPort([](TPortSetupForm& dialog) {
        dialog.BaudRateCombo->setCurrentText("300");
        dialog.PortCombo->setCurrentText("ttyUSB0");
        dialog.CancelBtn->click();
    });
    EXPECT_EQ(master->Settings(), SerialSettings{});
}

TEST_F(SetupCOMFormTest, WithoutSystemPortsTheNameIsTyped) {
    systemPorts.clear();
    SetUpPort([](TPortSetupForm& dialog) {
        EXPECT_EQ(Items(*dialog.PortCombo), QStringList{"ttyS0"});
        ASSERT_TRUE(dialog.PortCombo->isEditable());
        dialog.PortCombo->lineEdit()->selectAll();
        QTest::keyClicks(dialog.PortCombo->lineEdit(), "/dev/pts/7");
        dialog.OkBtn->click();
    });
    EXPECT_EQ(master->Settings().Port, "/dev/pts/7");
}

// A serial device server is typed as tcp://HOST:PORT beside the system's ports, and stays as
// typed even when it begins a listed name; a tcp:// name without both is refused in the
// dialog, which stays open on it.
TEST_F(SetupCOMFormTest, ATypedTcpPortNameIsKeptAndAMalformedOneRefused) {
    const struct {
        const char* current;
        const char* typed;
        bool refused;
    } cases[] = {
        {"ttyS0", "tcp://127.0.0.1:1503", false},
        {"ttyS0", "TCP://gateway.local:502", false},
        {"tcp://127.0.0.1:1503", "tcp://127.0.0.1:150", false},
        {"ttyS0", "tcp://127.0.0.1", true},
        {"ttyS0", "tcp://127.0.0.1:", true},
        {"ttyS0", "tcp://gateway:70000", true},
        {"ttyS0", "tcp://:502", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        SerialSettings before;
        before.Port = row.current;
        master->SetSettings(before);
        QString reported;
        bool stayedOpen = false;
        SetUpPort([&](TPortSetupForm& dialog) {
            const QStringList listed = Items(*dialog.PortCombo);
            for (const QString& port : systemPorts + QStringList{row.current})
                EXPECT_TRUE(listed.contains(port)) << port.toStdString();
            dialog.PortCombo->lineEdit()->selectAll();
            QTest::keyClicks(dialog.PortCombo->lineEdit(), row.typed);
            if (row.refused)
                WhenModalAppears<QMessageBox>([&reported](QMessageBox& box) {
                    reported = box.text();
                    box.accept();
                });
            dialog.OkBtn->click();
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                EXPECT_EQ(dialog.PortCombo->currentText(), row.typed);
                dialog.CancelBtn->click();
            }
        });
        EXPECT_EQ(stayedOpen, row.refused);
        EXPECT_EQ(master->Settings().Port, row.refused ? row.current : row.typed);
        if (row.refused) {
            EXPECT_TRUE(reported.startsWith(QStringLiteral("Port \"%1\"").arg(row.typed)))
                << reported.toStdString();
            EXPECT_TRUE(reported.contains("tcp://HOST:PORT")) << reported.toStdString();
        }
    }
}

TEST_F(SetupCOMFormTest, APortThatCannotOpenIsReportedAndTheSettingsStay) {
    master->Open();
    link->failOpen = true;
    QString reported;
    SetUpPort([&reported](TPortSetupForm& dialog) {
        WhenModalAppears<QMessageBox>([&reported](QMessageBox& box) {
            reported = box.text();
            box.accept();
        });
        dialog.PortCombo->setCurrentText("ttyUSB0");
        dialog.BaudRateCombo->setCurrentText("4800");
        dialog.OkBtn->click();
    });
    EXPECT_EQ(reported, "Error: No com port available ?");
    EXPECT_EQ(master->Settings(), SerialSettings{});
}

TEST_F(SetupCOMFormTest, OkClosesTheDialog) {
    WhenModal<TSetupCOMForm>([](TSetupCOMForm& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Setup");
        EXPECT_EQ(dialog.ComPortBtn->text(), "Serial com port");
        dialog.OkBtn->click();
    });
    EXPECT_EQ(form->exec(), QDialog::Accepted);
}

// A number refused at the key is noted under its own field, in the dialog's layout, where it
// covers no other control.
TEST_F(SetupCOMFormTest, ARefusedNumberIsNotedUnderItsOwnField) {
    TcpTimeouts timeouts;
    timeouts.SetKeepConnection(true);
    PollInterval tcpInterval;
    TSetupIPForm ipForm(timeouts, tcpInterval);
    const struct {
        QDialog* dialog;
        QSpinBox* edit;
        const char* typed;
        const char* note;
    } cases[] = {
        {&ipForm, ipForm.ReqTimeoutEdit, "70000",
         "Request timeout 70000 out of range (500 to 60000)"},
        {&ipForm, ipForm.ConnectTimeoutEdit, "70000",
         "Connection timeout 70000 out of range (500 to 60000)"},
        {&ipForm, ipForm.PollIntervalEdit, "9999999",
         "Poll interval 9999999 out of range (0 to 3600000)"},
        {&ipForm, ipForm.IdleCloseEdit, "9999999",
         "Close when unused for 9999999 out of range (1000 to 3600000)"},
        {form.get(), form->PollIntervalEdit, "9999999",
         "Poll interval 9999999 out of range (0 to 3600000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        WhenModal<QDialog>([&c](QDialog& dialog) {
            Retype(c.edit, c.typed);
            uitest::SettleLayouts();
            uitest::ExpectNoteUnder(*c.edit, c.note);
            dialog.accept();
        });
        c.dialog->exec();
    }
}

// A path under /dev/serial/by-id is shown whole in the port box, as the setting in force or as
// pasted in, and the tool tip names the port as it stands.
TEST_F(SetupCOMFormTest, ALongPortPathIsShownWhole) {
    const QString path = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "in force");
        SerialSettings settings;
        settings.Port = typed ? "ttyS2" : path.toStdString();
        master->SetSettings(settings);
        SetUpPort([&path, typed](TPortSetupForm& dialog) {
            QLineEdit* edit = dialog.PortCombo->lineEdit();
            if (typed) {
                edit->selectAll();
                QTest::keyClicks(edit, path);
                uitest::SettleLayouts();
            }
            EXPECT_EQ(edit->text(), path);
            EXPECT_EQ(dialog.PortCombo->toolTip(), path);
            // With the cursor at its end, the path's first character is still in view.
            edit->end(false);
            EXPECT_EQ(edit->cursorPositionAt(QPoint(0, edit->height() / 2)), 0);
            dialog.CancelBtn->click();
        });
    }
}

// Both setup dialogs show the poll interval of their transport and change it as it is typed.
TEST_F(SetupCOMFormTest, BothSetupDialogsEditThePollInterval) {
    TcpTimeouts timeouts;
    PollInterval tcpInterval;
    TSetupIPForm ipForm(timeouts, tcpInterval);
    const struct {
        QDialog* dialog;
        PollInterval& interval;
        QSpinBox* edit;
    } dialogs[] = {{&ipForm, tcpInterval, ipForm.PollIntervalEdit},
                   {form.get(), pollInterval, form->PollIntervalEdit}};
    for (const auto& d : dialogs) {
        EXPECT_EQ(d.edit->minimum(), 0);
        EXPECT_EQ(d.edit->maximum(), 3600000);
        d.interval.SetMs(250);
        WhenModal<QDialog>([&d](QDialog& dialog) {
            EXPECT_EQ(d.edit->value(), 250);
            Retype(d.edit, "0");
            EXPECT_EQ(d.interval.Ms(), 0);
            Retype(d.edit, "3600000");
            EXPECT_EQ(d.interval.Ms(), 3600000);
            dialog.accept();
        });
        d.dialog->exec();
    }
}

} // namespace
