#include "app/write_formats.h"
#include "checks/expectation_fields.h"
#include "platform/fitting_scroll_area_form.h"
#include "requests/function_codes.h"
#include "requests/request_form.h"
#include "requests/request_models.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/ui/field_notes.h"
#include "tests/ui/modal.h"
#include "tests/ui/typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

using uitest::WhenModal;

using uitest::ExpectNoteUnder;
using uitest::NoteOf;
using uitest::PickFunction;
using uitest::Retype;

// Shows the editor for a TCP request; `user` acts while it is open.
int Edit(TRequestForm& form, std::function<void(TRequestForm&)> user) {
    WhenModal<TRequestForm>(std::move(user));
    return form.EditIPReq();
}

struct Enabled {
    bool length, value, bit, swap;
    bool operator==(const Enabled&) const = default;
};

Enabled EnabledOf(const TRequestForm& form) {
    return {form.VarLengthEdit->isEnabled(), form.ValueEdit->isEnabled(), form.BitCBox->isEnabled(),
            form.SwapCBox->isEnabled()};
}

} // namespace

TEST(RequestFormTest, PickingAFunctionEnablesItsFields) {
    const std::pair<int, Enabled> cases[] = {
        {mbfcReadInputStatus, {true, false, false, false}},
        {mbfcReadNInputRegister, {true, false, false, true}},
        {mbfcWriteCoil, {false, false, true, false}},
        {mbfcWrite1Register, {false, true, false, true}},
        {mbfcWriteNCoil, {true, false, true, false}},
        {mbfcWriteNRegister, {true, true, false, true}},
        {mbfcReadCoilStatus, {true, false, false, false}},
    };
    TRequestForm form;
    Edit(form, [&](TRequestForm& editor) {
        for (const auto& [function, enabled] : cases) {
            PickFunction(editor, function);
            EXPECT_TRUE(EnabledOf(editor) == enabled) << function;
        }
    });
}

// A register write carries 123 registers, a coil write 1968 coils.
TEST(RequestFormTest, ARegisterWriteCutsTheLengthTo123) {
    TRequestForm form;
    Edit(form, [](TRequestForm& editor) {
        PickFunction(editor, mbfcWriteNCoil);
        Retype(editor.VarLengthEdit, "200");
        PickFunction(editor, mbfcWriteNRegister);
        EXPECT_EQ(editor.VarLengthEdit->text(), "123");
        PickFunction(editor, mbfcWriteNCoil);
        EXPECT_EQ(editor.VarLengthEdit->text(), "123");
        Retype(editor.VarLengthEdit, "1968");
        QTest::keyClick(editor.VarLengthEdit, Qt::Key_Enter);
    });
    EXPECT_EQ(form.Editor().VarLengthEdit.Value(), 1968);
}

TEST(RequestFormTest, OkAndEnterGiveTheCheckedBitAsTheValueOfWriteCoil) {
    const std::function<void(TRequestForm&)> confirms[] = {
        [](TRequestForm& editor) { QTest::mouseClick(editor.OkBtn, Qt::LeftButton); },
        [](TRequestForm& editor) { QTest::keyClick(editor.BitCBox, Qt::Key_Return); },
    };
    for (const auto& confirm : confirms) {
        TRequestForm form;
        const int result = Edit(form, [&](TRequestForm& editor) {
            PickFunction(editor, mbfcWriteCoil);
            EXPECT_TRUE(EnabledOf(editor) == (Enabled{false, false, true, false}));
            QTest::mouseClick(editor.BitCBox, Qt::LeftButton, {},
                              QPoint(8, editor.BitCBox->height() / 2)); // on the box itself
            confirm(editor);
        });
        EXPECT_EQ(result, TRequestEditor::kModalOk);
        EXPECT_EQ(form.Editor().ValueEdit.Value(), 1);
        EXPECT_EQ(form.ValueEdit->text(), "1");
    }
}

// A number outside its field's range is refused by "Ok" with a text naming the field and its
// range; the field keeps what was typed, the dialog stays open, nothing is brought into range.
TEST(RequestFormTest, NumbersOutOfRangeAreRefusedNamingTheFieldAndItsRange) {
    struct Case {
        QLineEdit* TRequestForm::*edit;
        const char* typed;
        const char* range;
        const char* refusal;
    };
    const Case cases[] = {
        {&TRequestForm::SlaveAdrEdit, "300", "From 1 to 255", "Slave 300 out of range (1 to 255)"},
        {&TRequestForm::VarLengthEdit, "99999", "From 1 to 250",
         "Length 99999 out of range (1 to 250)"},
        {&TRequestForm::IPPortEdit, "70000", "From 0 to 65535",
         "Port 70000 out of range (0 to 65535)"},
        {&TRequestForm::VarAdrEdit, "-3", "From 0 to 90000",
         "Address -3 out of range (0 to 90000)"},
        {&TRequestForm::SlaveAdrEdit, "abc", "From 1 to 255",
         "Slave needs a whole number from 1 to 255"},
    };
    TRequestForm form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString range;
        QString afterLeaving;
        QString refusal;
        bool stayedOpen = false;
        const int result = Edit(form, [&](TRequestForm& editor) {
            QLineEdit* edit = editor.*c.edit;
            range = edit->toolTip();
            editor.activateWindow(); // focus moves only in the active window
            ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
            Retype(edit, c.typed);
            edit->setFocus();
            editor.NameEdit->setFocus(); // leaving the field
            afterLeaving = edit->text();
            uitest::WhenModalAppears<QMessageBox>(
                [&refusal](QMessageBox& box) { refusal = box.text(); });
            QTest::keyClick(edit, Qt::Key_Return);
            stayedOpen = editor.isVisible();
            QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
        });
        EXPECT_EQ(result, TRequestEditor::kModalCancel);
        EXPECT_EQ(range, c.range);
        EXPECT_EQ(afterLeaving, c.typed);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_TRUE(stayedOpen);
    }
}

TEST(RequestFormTest, AnAddressThatIsNoIpAddressIsRefusedSayingWhy) {
    TRequestForm form;
    QString refusal;
    bool stayedOpen = false;
    const int result = Edit(form, [&](TRequestForm& editor) {
        Retype(editor.IPAdrEdit, "999.1.1.1");
        uitest::WhenModalAppears<QMessageBox>(
            [&refusal](QMessageBox& box) { refusal = box.text(); });
        QTest::keyClick(editor.IPAdrEdit, Qt::Key_Return);
        stayedOpen = editor.isVisible();
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
    EXPECT_EQ(result, TRequestEditor::kModalCancel);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(refusal, "\"999.1.1.1\" is not an IP address: four numbers from 0 to 255 joined "
                       "by dots, such as 192.168.0.10");
}

TEST(RequestFormTest, AMendedNumberIsTakenAfterARefusal) {
    TRequestForm form;
    const int result = Edit(form, [](TRequestForm& editor) {
        Retype(editor.SlaveAdrEdit, "300");
        uitest::WhenModalAppears<QMessageBox>([](QMessageBox&) {});
        QTest::keyClick(editor.SlaveAdrEdit, Qt::Key_Return);
        Retype(editor.SlaveAdrEdit, "17");
        QTest::keyClick(editor.SlaveAdrEdit, Qt::Key_Return);
    });
    EXPECT_EQ(result, TRequestEditor::kModalOk);
    EXPECT_EQ(form.Editor().SlaveAdrEdit.Value(), 17);
}

TEST(RequestFormTest, TheModelButtonsWaitForTheModels) {
    TRequestForm form;
    EXPECT_EQ(form.LoadBtn->text(), "Load a model");
    EXPECT_EQ(form.SaveModelBtn->text(), "Save as model");
    EXPECT_FALSE(form.LoadBtn->isEnabled());
    EXPECT_FALSE(form.SaveModelBtn->isEnabled());
    TRequestModels models(QString{});
    form.AttachModels(models);
    EXPECT_TRUE(form.LoadBtn->isEnabled());
    EXPECT_TRUE(form.SaveModelBtn->isEnabled());
}

TEST(RequestFormTest, EscapeAndTheWindowFrameCancel) {
    const std::function<void(TRequestForm&)> cancels[] = {
        [](TRequestForm& editor) { QTest::keyClick(editor.VarAdrEdit, Qt::Key_Escape); },
        [](TRequestForm& editor) { editor.close(); },
    };
    for (const auto& cancel : cancels) {
        TRequestForm form;
        EXPECT_EQ(Edit(form, cancel), TRequestEditor::kModalCancel);
    }
}

TEST(RequestFormTest, AReleaseWithoutItsPressDoesNotConfirm) {
    TRequestForm form;
    const int result = Edit(form, [](TRequestForm& editor) {
        QTest::keyRelease(editor.NameEdit, Qt::Key_Return);
        EXPECT_TRUE(editor.isVisible());
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
    EXPECT_EQ(result, TRequestEditor::kModalCancel);
}

TEST(RequestFormTest, NoFunctionKeepsTheDialogOpenOnOk) {
    TRequestForm form;
    TRequestRecord record;
    record.SetString(RequestField::FUNCTION, "Unknown");
    record.SetInteger(RequestField::SLAVE, 1);
    record.SetInteger(RequestField::LENGTH, 1);
    form.Editor().LoadFromRecord(record);
    const int result = Edit(form, [](TRequestForm& editor) {
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.FunctionCBox->currentIndex(), -1);
        PickFunction(editor, mbfcReadInputStatus);
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
    });
    EXPECT_EQ(result, TRequestEditor::kModalOk);
}

TEST(RequestFormTest, ASerialRequestHidesTheIpPanelAndTheDialogShrinks) {
    TRequestForm form;
    int tcpHeight = 0;
    Edit(form, [&](TRequestForm& editor) { tcpHeight = editor.height(); });
    WhenModal<TRequestForm>([&](TRequestForm& editor) {
        EXPECT_FALSE(editor.IpPanel->isVisible());
        EXPECT_FALSE(editor.IPAdrEdit->isVisible());
        EXPECT_LT(editor.height(), tcpHeight);
    });
    form.EditCOMReq();
}

TEST(RequestFormTest, RightClickOnTheIpLabelOrFieldOffersThePresets) {
    TRequestForm form;
    Edit(form, [](TRequestForm& editor) {
        for (QWidget* target :
             {static_cast<QWidget*>(editor.IPAdrLabel), static_cast<QWidget*>(editor.IPAdrEdit)}) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    target->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(target, &event);
            EXPECT_TRUE(editor.IpPopupMenu->isVisible());
            QStringList items;
            for (QAction* action : editor.IpPopupMenu->actions())
                items << action->text();
            EXPECT_EQ(items, QStringList({"Load", "Save"}));
            editor.IpPopupMenu->hide();
        }
    });
}

TEST(RequestFormTest, PresetsAreSavedAndLoadedThroughTheFileDialogs) {
    fixtures::TempDir dir;
    const QString path = QString::fromStdString(dir.File("plc"));
    TRequestForm form;
    const auto choose = [&](const QString& file) {
        WhenModal<QFileDialog>([file](QFileDialog& dialog) {
            dialog.selectFile(file);
            static_cast<QDialog&>(dialog).accept();
        });
    };
    form.Editor().IPAdrEdit.SetAddress("10.1.1.1");
    form.Editor().SlaveAdrEdit.SetValue(17);
    choose(path);
    form.IpPopupMenu->actions().at(1)->trigger();
    EXPECT_EQ(fixtures::ReadFile(path.toStdString() + ".Ip"),
              "[Main]\nIP=10.1.1.1\nPort=502\nSlave=17\n");

    fixtures::WriteFile(dir.File("other.Ip"), "[Main]\nIP=10.2.2.2\n");
    choose(QString::fromStdString(dir.File("other.Ip")));
    form.IpPopupMenu->actions().at(0)->trigger();
    EXPECT_EQ(form.IPAdrEdit->text(), "10.2.2.2");
    EXPECT_EQ(form.SlaveAdrEdit->text(), "1");
}

TEST(RequestFormTest, APresetWithABadNumberIsReported) {
    fixtures::TempDir dir;
    fixtures::WriteFile(dir.File("bad.Ip"), "[Main]\nIP=10.3.3.3\nPort=x1\n");
    TRequestForm form;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(dir.File("bad.Ip")));
        // The message box follows once the file dialog has closed.
        uitest::WhenModal<QMessageBox>([](QMessageBox& box) {
            EXPECT_EQ(box.text(), "'x1' is not a valid integer value");
            box.accept();
        });
        static_cast<QDialog&>(dialog).accept();
    });
    form.IpPopupMenu->actions().at(0)->trigger();
    EXPECT_EQ(form.IPAdrEdit->text(), "10.3.3.3");
}

// A mask write: only its fields are open, its masks are typed in hex or decimal and stored
// with the request, and "Ok" shows them back in hex.
TEST(RequestFormTest, AMaskWriteTakesItsMasksAndBroadcast) {
    TRequestForm form;
    std::vector<bool> open;
    const int result = Edit(form, [&open](TRequestForm& editor) {
        PickFunction(editor, mbfcMaskWriteRegister);
        for (QWidget* field : std::initializer_list<QWidget*>{
                 editor.VarAdrEdit, editor.AndMaskEdit, editor.OrMaskEdit, editor.BroadcastCBox,
                 editor.VarLengthEdit, editor.ValueEdit, editor.WriteAsCBox, editor.WriteAdrEdit,
                 editor.SubFunctionCBox, editor.DeviceIdCodeCBox, editor.ObjectIdEdit})
            open.push_back(field->isEnabled());
        Retype(editor.VarAdrEdit, "10");
        Retype(editor.AndMaskEdit, "0x00F2");
        Retype(editor.OrMaskEdit, "37");
        QTest::mouseClick(editor.BroadcastCBox, Qt::LeftButton, {},
                          QPoint(8, editor.BroadcastCBox->height() / 2));
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
    });
    ASSERT_EQ(result, TRequestEditor::kModalOk);
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, true, false, false, false, false, false,
                                       false, false}));
    EXPECT_EQ(form.OrMaskEdit->text(), "0x0025");
    TRequestRecord record;
    form.Editor().StoreIntoRecord(record);
    EXPECT_EQ(record.AsString(RequestField::FUNCTION), "MaskWriteRegister");
    EXPECT_EQ(record.AsInteger(RequestField::ADDRESS), 10);
    EXPECT_EQ(record.ExtraText("AND_MASK"), "242");
    EXPECT_EQ(record.ExtraText("OR_MASK"), "37");
    EXPECT_EQ(record.ExtraText("BROADCAST"), "1");
    EXPECT_EQ(record.ExtraFields().size(), 3);
}

// "Write as" opens the value field of a coil write to a list, shows what the list takes, and
// "Ok" refuses a list the write cannot send before it takes one it can.
TEST(RequestFormTest, AListOfCoilValuesIsCheckedAndStoredWithItsOwnSeparator) {
    TRequestForm form;
    form.Editor().SetWriteFormats(ProgramWriteFormats());
    QString range;
    QString refusal;
    const int result = Edit(form, [&](TRequestForm& editor) {
        PickFunction(editor, mbfcWriteNCoil);
        EXPECT_FALSE(editor.ValueEdit->isEnabled());
        QTest::keyClick(editor.WriteAsCBox, Qt::Key_Down);
        EXPECT_EQ(editor.WriteAsCBox->currentText(), "List of values");
        EXPECT_TRUE(editor.ValueEdit->isEnabled());
        EXPECT_FALSE(editor.BitCBox->isEnabled());
        range = editor.ValueEdit->toolTip();
        Retype(editor.ValueEdit, "1,2");
        uitest::WhenModalAppears<QMessageBox>(
            [&refusal](QMessageBox& box) { refusal = box.text(); });
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
        Retype(editor.ValueEdit, "1,0,1");
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
    });
    ASSERT_EQ(result, TRequestEditor::kModalOk);
    EXPECT_EQ(range, "0 or 1 each, as 1|0|1");
    EXPECT_EQ(refusal, "Value (list): Value 2 of the list: \"2\" is not 0 or 1");
    TRequestRecord record;
    form.Editor().StoreIntoRecord(record);
    EXPECT_EQ(record.ExtraText("WRITE_AS"), "\"list\"");
    EXPECT_EQ(record.ExtraText("WRITE_VALUE"), "\"1|0|1\"");
}

TEST(RequestFormTest, ExpectationsAreTypedLineByLineAndOkRefusesOneThatCannotBeChecked) {
    TRequestForm form;
    bool panelWithoutRules = true;
    Edit(form, [&](TRequestForm& editor) {
        panelWithoutRules = editor.CheckPanel->isVisible();
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
    EXPECT_FALSE(panelWithoutRules);

    form.Editor().SetExpectationRules(ExpectationEditorRules());
    QString refusal;
    bool stayedOpenAfterEnter = false;
    bool verifyEnabledForARead = true;
    const int result = Edit(form, [&](TRequestForm& editor) {
        PickFunction(editor, mbfcReadNHoldingRegister);
        Retype(editor.VarLengthEdit, "2");
        verifyEnabledForARead = editor.VerifyWriteCBox->isEnabled();
        editor.ExpectValuesEdit->setFocus();
        QTest::keyClicks(editor.ExpectValuesEdit, "0 uint16 equals 5");
        QTest::keyClick(editor.ExpectValuesEdit, Qt::Key_Return);
        QTest::keyClicks(editor.ExpectValuesEdit, "1 int16 within -1 1");
        stayedOpenAfterEnter = editor.isVisible();
        Retype(editor.ExpectExceptionEdit, "0");
        uitest::WhenModalAppears<QMessageBox>(
            [&refusal](QMessageBox& box) { refusal = box.text(); });
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
        editor.ExpectExceptionEdit->selectAll();
        QTest::keyClick(editor.ExpectExceptionEdit, Qt::Key_Backspace);
        QTest::keyClick(editor.ExpectValuesEdit, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_TRUE(stayedOpenAfterEnter);
    EXPECT_FALSE(verifyEnabledForARead);
    EXPECT_EQ(refusal, "Expected exception 0 out of range (1 to 255)");
    ASSERT_EQ(result, TRequestEditor::kModalOk);
    TRequestRecord record;
    form.Editor().StoreIntoRecord(record);
    EXPECT_EQ(ValueExpectationText(ReadExpectations(record).values.at(1)), "1 int16 within -1 1");
    EXPECT_FALSE(ReadExpectations(record).exceptionCode);
}

TEST(RequestFormTest, ChoosingTlsShowsItsFilesProposesPort802AndOkWantsAWayToTrust) {
    TRequestForm form;
    QString refusal;
    bool filesShownBefore = true;
    bool filesShownAfter = false;
    QString portAfter;
    const int result = Edit(form, [&](TRequestForm& editor) {
        PickFunction(editor, mbfcReadCoilStatus);
        filesShownBefore = editor.TlsFilesPanel->isVisible();
        QTest::keyClick(editor.SecurityCBox, Qt::Key_Down); // Plain TCP
        QTest::keyClick(editor.SecurityCBox, Qt::Key_Down); // TLS
        filesShownAfter = editor.TlsFilesPanel->isVisible();
        portAfter = editor.IPPortEdit->text();
        uitest::WhenModalAppears<QMessageBox>(
            [&refusal](QMessageBox& box) { refusal = box.text(); });
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
        QTest::keyClicks(editor.TlsCaEdit, "/etc/plant/ca.pem");
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(filesShownBefore);
    EXPECT_TRUE(filesShownAfter);
    EXPECT_EQ(portAfter, "802");
    EXPECT_EQ(refusal, "TLS needs either a CA file or a pinned certificate");
    ASSERT_EQ(result, TRequestEditor::kModalOk);
    TRequestRecord record;
    form.Editor().StoreIntoRecord(record);
    EXPECT_EQ(ReadDeviceConnection(record),
              (DeviceConnection{DeviceSecurity::Tls, {"/etc/plant/ca.pem", "", "", ""}}));
    EXPECT_EQ(record.AsInteger(RequestField::PORT), 802);
}

// While a number is typed, the note under its field says what "Ok" says of it, covering no other
// field, and goes once the number is mended; a mask is told as it was typed.
TEST(RequestFormTest, ANumberOutOfRangeIsNotedUnderItsFieldWhileTyped) {
    struct Case {
        QLineEdit* TRequestForm::*edit;
        int function;
        const char* typed;
        const char* note;
        const char* mended;
    };
    const Case cases[] = {
        {&TRequestForm::IPPortEdit, mbfcReadCoilStatus, "70000",
         "Port 70000 out of range (0 to 65535)", "502"},
        {&TRequestForm::SlaveAdrEdit, mbfcReadCoilStatus, "300",
         "Slave 300 out of range (1 to 255)", "17"},
        {&TRequestForm::VarAdrEdit, mbfcReadNHoldingRegister, "90001",
         "Address 90001 out of range (0 to 90000)", "100"},
        {&TRequestForm::VarLengthEdit, mbfcReadNHoldingRegister, "126",
         "Length 126 out of range (1 to 125)", "125"},
        {&TRequestForm::ValueEdit, mbfcWrite1Register, "70000",
         "Value 70000 out of range (-32768 to 65535)", "-1"},
        {&TRequestForm::WriteAdrEdit, mbfcReadWriteNRegister, "65536",
         "Write address 65536 out of range (0 to 65535)", "10"},
        {&TRequestForm::AndMaskEdit, mbfcMaskWriteRegister, "0x1FFFF",
         "AND mask 0x1FFFF out of range (0 to 65535)", "0xFFFF"},
        {&TRequestForm::OrMaskEdit, mbfcMaskWriteRegister, "ff",
         "OR mask needs a whole number from 0 to 65535", "0x00FF"},
        {&TRequestForm::ObjectIdEdit, mbfcReadDeviceId, "256",
         "Object id 256 out of range (0 to 255)", "255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TRequestForm form;
        QString refusal;
        bool goneWhenMended = false;
        Edit(form, [&](TRequestForm& editor) {
            PickFunction(editor, c.function);
            QLineEdit* edit = editor.*c.edit;
            Retype(edit, c.typed);
            uitest::SettleLayouts();
            ExpectNoteUnder(*edit, c.note);
            uitest::WhenModalAppears<QMessageBox>(
                [&refusal](QMessageBox& box) { refusal = box.text(); });
            QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
            Retype(edit, c.mended);
            uitest::SettleLayouts();
            goneWhenMended = !NoteOf(*edit)->isVisible();
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        EXPECT_EQ(refusal, c.note);
        EXPECT_TRUE(goneWhenMended);
    }
}

// A key the IP address field refuses is explained under it, over no other field.
TEST(RequestFormTest, AKeyTheIpAddressRefusesIsNotedUnderIt) {
    TRequestForm form;
    Edit(form, [](TRequestForm& editor) {
        Retype(editor.IPAdrEdit, "1234");
        uitest::SettleLayouts();
        EXPECT_EQ(editor.IPAdrEdit->text(), "123");
        ExpectNoteUnder(*editor.IPAdrEdit, "IP Address takes four numbers from 0 to 255 joined by "
                                           "dots, such as 192.168.0.10");
    });
}

// The numbers of the expectations are noted the same way, each judged alone.
TEST(RequestFormTest, AnExpectedNumberOutOfRangeIsNotedUnderItsField) {
    TRequestForm form;
    form.Editor().SetExpectationRules(ExpectationEditorRules());
    Edit(form, [](TRequestForm& editor) {
        PickFunction(editor, mbfcReadNHoldingRegister);
        Retype(editor.ExpectExceptionEdit, "0");
        Retype(editor.ExpectMaxMsEdit, "abc");
        uitest::SettleLayouts();
        ExpectNoteUnder(*editor.ExpectExceptionEdit,
                        "Expected exception 0 out of range (1 to 255)");
        ExpectNoteUnder(*editor.ExpectMaxMsEdit,
                        "Maximum response time needs a whole number from 1 to 3600000");
        Retype(editor.ExpectExceptionEdit, "2");
        uitest::SettleLayouts();
        EXPECT_FALSE(NoteOf(*editor.ExpectExceptionEdit)->isVisible());
        EXPECT_TRUE(NoteOf(*editor.ExpectMaxMsEdit)->isVisible());
    });
}

// Each TLS file has its "..." button, which puts the file picked in the field and the request.
TEST(RequestFormTest, TheBrowseButtonsPickTheTlsFiles) {
    fixtures::TempDir dir;
    TRequestForm form;
    form.Editor().SelectSecurity(DeviceSecurity::Tls);
    const std::pair<QLineEdit * TRequestForm::*, const char*> files[] = {
        {&TRequestForm::TlsCaEdit, "ca.pem"},
        {&TRequestForm::TlsPinEdit, "device.crt"},
        {&TRequestForm::TlsCertEdit, "client.crt"},
        {&TRequestForm::TlsKeyEdit, "client.key"},
    };
    for (const auto& [edit, name] : files)
        fixtures::WriteFile(dir.File(name), "PEM");
    Edit(form, [&](TRequestForm& editor) {
        for (const auto& [edit, name] : files) {
            const QString path = QString::fromStdString(dir.File(name));
            uitest::BrowseTo(*(editor.*edit), path);
            EXPECT_EQ((editor.*edit)->text(), path);
        }
        EXPECT_EQ(editor.Editor().TlsFiles,
                  (TlsSettings{dir.File("ca.pem"), dir.File("device.crt"), dir.File("client.crt"),
                               dir.File("client.key")}));
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
}

// On a laptop's screen (1366 x 768, the test's own), the editor with every panel shown, the TLS
// files and the expectations, stays within the height the screen leaves under a title bar: its
// panels scroll, the buttons stay, and scrolling shows every field whole.
TEST(RequestFormTest, TheWholeEditorFitsALaptopScreenAndScrollsToEveryField) {
    static constexpr int kLaptopRoom = 700;
    TRequestForm form;
    form.Editor().SetExpectationRules(ExpectationEditorRules());
    form.Editor().SelectSecurity(DeviceSecurity::Tls);
    Edit(form, [](TRequestForm& editor) {
        ASSERT_EQ(editor.screen()->geometry().size(), QSize(1366, 768));
        uitest::SettleLayouts();
        ASSERT_TRUE(editor.TlsFilesPanel->isVisible());
        ASSERT_TRUE(editor.CheckPanel->isVisible());
        EXPECT_LE(editor.sizeHint().height(), kLaptopRoom);
        EXPECT_LE(editor.height(), kLaptopRoom);
        EXPECT_LT(uitest::InWindow(*editor.OkBtn).bottom(), editor.height());
        const QScrollArea& area = *editor.PanelsArea;
        QScrollBar& bar = *area.verticalScrollBar();
        EXPECT_GT(bar.maximum(), 0);
        EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0);
        const QWidget* viewport = area.viewport();
        for (QWidget* field : std::initializer_list<QWidget*>{
                 editor.NameEdit, editor.IPAdrEdit, editor.TlsKeyEdit, editor.SlaveAdrEdit,
                 editor.ObjectIdEdit, editor.BroadcastCBox, editor.ExpectValuesEdit,
                 editor.VerifyWriteCBox}) {
            SCOPED_TRACE(field->objectName().toStdString());
            // Scrolled to its top, or as far as the scroll bar goes.
            bar.setValue(field->mapTo(area.widget(), QPoint(0, 0)).y());
            const QRect shown(field->mapTo(viewport, QPoint(0, 0)), field->size());
            EXPECT_TRUE(viewport->rect().contains(shown));
            EXPECT_GE(field->height(),
                      std::min(field->sizeHint().height(), field->maximumHeight()));
        }
        editor.grab().save("/tmp/x/editor.png");
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
}
