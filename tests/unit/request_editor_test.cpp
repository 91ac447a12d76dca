#include "execution/write_value.h"
#include "requests/function_codes.h"
#include "requests/function_parameters.h"
#include "requests/request_editor.h"
#include "tests/fixtures/records.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Plays the user: changes the editor while it is "shown", then closes it.
class ScriptedView : public TRequestEditorView {
public:
    explicit ScriptedView(TRequestEditor& editor) : editor_(editor) { editor.SetView(this); }
    void Execute() override {
        shownWithIp = editor_.IpPanelVisible();
        if (user)
            user(editor_);
    }
    std::function<void(TRequestEditor&)> user;
    bool shownWithIp = false;

private:
    TRequestEditor& editor_;
};

struct EnabledCase {
    int function;
    int maximum;
    bool length, value, bit, swap;
};

} // namespace

TEST(NumberFieldTest, TextIsReadAsAnIntegerWithinTheRange) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"300", 255}, {"0", 1},   {"-5", 1},  {"abc", 1},
                          {"", 1},      {" 7 ", 7}, {"1.5", 1}, {"99999999999", 255}};
    TNumberField field(1, 255, 1);
    for (const Case& c : cases) {
        field.SetText(c.text);
        EXPECT_EQ(field.Value(), c.value) << c.text;
    }
    field.SetValue(1000);
    EXPECT_EQ(field.Text(), "255");
}

TEST(IpAddressFieldTest, OnlyACompleteAddressIsStored) {
    struct Case {
        const char* text;
        bool complete;
    };
    const Case cases[] = {
        {"10.0.0.1", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"10.0.0", false},
        {"", false},
        {"192.168.", false},
        {"1..2.3", false},
        {"256.1.1.1", false},
        {"010.0.0.1", false},
        {"10.0.0.1.", false},
        {"10.0.0.1\n", false},
        {" 10.0.0.1", false},
        {"10.0.0.-1", false},
        {"1.2.3.4.5", false},
        {"plc.local", false},
        {"\u0661\u0660.0.0.1", false}, // digits of another script
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsCompleteIpAddress(text), c.complete) << c.text;
        TIpAddressField typed(QStringLiteral("127.0.0.1"));
        typed.SetText(text);
        EXPECT_EQ(typed.Text(), text);
        EXPECT_EQ(typed.TextComplete(), c.complete) << c.text;
        EXPECT_EQ(typed.Address(), c.complete ? text : QStringLiteral("127.0.0.1")) << c.text;
        typed.ShowAddress();
        EXPECT_EQ(typed.Text(), typed.Address());
        TIpAddressField set(QStringLiteral("127.0.0.1"));
        EXPECT_EQ(set.SetAddress(text), c.complete) << c.text;
        EXPECT_EQ(set.Text(), set.Address());
    }
}

TEST(RequestEditorTest, AnIncompleteAddressIsNeverStored) {
    TRequestEditor editor;
    ScriptedView view(editor);
    // Shown with the IP fields: "Ok" waits for a complete address.
    view.user = [](TRequestEditor& e) {
        e.IPAdrEdit.SetText("10.0.0");
        EXPECT_FALSE(e.Confirm());
        EXPECT_TRUE(e.NeedsIpAddress());
        EXPECT_FALSE(e.NeedsFunction());
        e.IPAdrEdit.SetText("10.0.0.1");
        EXPECT_TRUE(e.Confirm());
    };
    EXPECT_EQ(editor.EditIPReq(), TRequestEditor::kModalOk);
    // Escape shows the stored address again.
    view.user = [](TRequestEditor& e) {
        e.IPAdrEdit.SetText("192.168.");
        e.Cancel();
    };
    EXPECT_EQ(editor.EditIPReq(), TRequestEditor::kModalCancel);
    EXPECT_EQ(editor.IPAdrEdit.Text(), "10.0.0.1");
    // A record's unusable address is not taken: the field shows, and gives the record, the
    // address it stores.
    for (const char* address : {"", "10.0.0", "192.168."}) {
        TRequestRecord record;
        record.SetString(RequestField::IP, address);
        record.SetString(RequestField::FUNCTION, "ReadCoilStatus");
        record.SetInteger(RequestField::SLAVE, 1);
        record.SetInteger(RequestField::LENGTH, 1);
        editor.LoadFromRecord(record);
        EXPECT_EQ(editor.IPAdrEdit.Text(), "10.0.0.1");
        view.user = [](TRequestEditor& e) { EXPECT_TRUE(e.Confirm()); };
        EXPECT_EQ(editor.EditIPReq(), TRequestEditor::kModalOk);
        editor.StoreIntoRecord(record);
        EXPECT_EQ(record.AsString(RequestField::IP), "10.0.0.1") << address;
    }
}

TEST(RequestEditorTest, ConfirmRefusesANumberItCannotStoreAndChangesNothing) {
    struct Case {
        TNumberField TRequestEditor::*field;
        int function;
        const char* typed;
        const char* refusal; // nullptr: taken, shown as its value
        const char* shown;
    };
    const Case cases[] = {
        {&TRequestEditor::SlaveAdrEdit, mbfcReadCoilStatus, "300",
         "Slave 300 out of range (1 to 255)", "300"},
        {&TRequestEditor::SlaveAdrEdit, mbfcReadCoilStatus, "0", "Slave 0 out of range (1 to 255)",
         "0"},
        {&TRequestEditor::SlaveAdrEdit, mbfcReadCoilStatus, " 7 ", nullptr, "7"},
        {&TRequestEditor::VarLengthEdit, mbfcReadCoilStatus, "250", nullptr, "250"},
        {&TRequestEditor::VarLengthEdit, mbfcReadNHoldingRegister, "126",
         "Length 126 out of range (1 to 125)", "126"},
        {&TRequestEditor::IPPortEdit, mbfcReadCoilStatus, "abc",
         "Port needs a whole number from 0 to 65535", "abc"},
        {&TRequestEditor::VarAdrEdit, mbfcReadCoilStatus, "-5",
         "Address -5 out of range (0 to 90000)", "-5"},
        {&TRequestEditor::VarAdrEdit, mbfcReadCoilStatus, "65537", nullptr, "65537"},
        {&TRequestEditor::ValueEdit, mbfcWrite1Register, "65535", nullptr, "65535"},
        {&TRequestEditor::ValueEdit, mbfcWrite1Register, "70000",
         "Value 70000 out of range (-32768 to 65535)", "70000"},
        {&TRequestEditor::ValueEdit, mbfcWriteNRegister, "-32769",
         "Value -32769 out of range (-32768 to 65535)", "-32769"},
        // A field the function leaves off is not the user's to mend.
        {&TRequestEditor::ValueEdit, mbfcReadCoilStatus, "99999", nullptr, "65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TRequestEditor editor;
        editor.SelectFunction(c.function);
        (editor.*c.field).SetText(c.typed);
        EXPECT_EQ(editor.Confirm(), c.refusal == nullptr);
        const std::optional<TNumberRefusal> refusal = editor.NumberRefusal();
        if (c.refusal) {
            ASSERT_TRUE(refusal);
            EXPECT_EQ(refusal->field, &(editor.*c.field));
            EXPECT_EQ(refusal->text, c.refusal);
        }
        EXPECT_EQ((editor.*c.field).Text(), c.shown);
    }
}

TEST(RequestEditorTest, CancelShowsTheValueEveryNumberFieldStores) {
    TRequestEditor editor;
    editor.SlaveAdrEdit.SetText("300");
    editor.IPPortEdit.SetText("abc");
    editor.Cancel();
    EXPECT_EQ(editor.SlaveAdrEdit.Text(), "255");
    EXPECT_EQ(editor.IPPortEdit.Text(), "0");
}

TEST(RequestEditorTest, TheSerialEditorLeavesThePortAlone) {
    struct View : TRequestEditorView {
        TRequestEditor* editor = nullptr;
        bool confirmed = false;
        void Execute() override { confirmed = editor->Confirm(); }
    } view;
    TRequestEditor editor;
    view.editor = &editor;
    editor.SetView(&view);
    editor.IPPortEdit.SetText("70000");
    editor.EditIPReq();
    EXPECT_FALSE(view.confirmed);
    editor.EditCOMReq();
    EXPECT_TRUE(view.confirmed);
}

TEST(RequestEditorTest, StartsWithTheDefaultsAndTheFirstFunction) {
    TRequestEditor editor;
    EXPECT_EQ(editor.FunctionIndex(), mbfcReadCoilStatus);
    EXPECT_EQ(editor.IPAdrEdit.Address(), "127.0.0.1");
    EXPECT_EQ(editor.IPPortEdit.Value(), 502);
    EXPECT_EQ(editor.SlaveAdrEdit.Value(), 1);
    EXPECT_EQ(editor.VarAdrEdit.Value(), 0);
    EXPECT_EQ(editor.VarLengthEdit.Value(), 1);
    EXPECT_EQ(editor.VarLengthEdit.Maximum(), 250);
    EXPECT_EQ(editor.ValueEdit.Value(), 0);
    EXPECT_FALSE(editor.BitCBox.checked);
    EXPECT_FALSE(editor.SwapCBox.checked);
}

TEST(RequestEditorTest, FunctionRulesEnableTheFieldsOfEachFunction) {
    const EnabledCase cases[] = {
        {mbfcReadCoilStatus, 250, true, false, false, false},
        {mbfcReadInputStatus, 250, true, false, false, false},
        {mbfcReadNHoldingRegister, 125, true, false, false, true},
        {mbfcReadNInputRegister, 125, true, false, false, true},
        {mbfcWriteCoil, 250, false, false, true, false},
        {mbfcWrite1Register, 125, false, true, false, true},
        {mbfcWriteNCoil, 1968, true, false, true, false},
        {mbfcWriteNRegister, 123, true, true, false, true},
    };
    TRequestEditor editor;
    for (const EnabledCase& c : cases) {
        editor.SelectFunction(c.function);
        SCOPED_TRACE(c.function);
        EXPECT_EQ(editor.VarLengthEdit.Maximum(), c.maximum);
        EXPECT_EQ(editor.VarLengthEdit.Enabled(), c.length);
        EXPECT_EQ(editor.ValueEdit.Enabled(), c.value);
        EXPECT_EQ(editor.BitCBox.enabled, c.bit);
        EXPECT_EQ(editor.SwapCBox.enabled, c.swap);
    }
}

TEST(RequestEditorTest, NoFunctionEnablesTheLengthAndKeepsTheRest) {
    TRequestEditor editor;
    editor.SelectFunction(mbfcWriteCoil);
    editor.SelectFunction(TRequestEditor::kNoFunction);
    EXPECT_EQ(editor.FunctionIndex(), TRequestEditor::kNoFunction);
    EXPECT_TRUE(editor.VarLengthEdit.Enabled());
    EXPECT_EQ(editor.VarLengthEdit.Maximum(), 250);
    EXPECT_FALSE(editor.ValueEdit.Enabled());
    EXPECT_TRUE(editor.BitCBox.enabled);
    EXPECT_FALSE(editor.SwapCBox.enabled);
}

TEST(RequestEditorTest, ARegisterFunctionLimitsTheLengthAndACoilOneAllowsMoreAgain) {
    TRequestEditor editor;
    editor.SelectFunction(mbfcWriteNCoil);
    editor.VarLengthEdit.SetText("200");
    editor.SelectFunction(mbfcWriteNRegister);
    EXPECT_EQ(editor.VarLengthEdit.Value(), 123);
    editor.SelectFunction(mbfcWriteNCoil);
    EXPECT_EQ(editor.VarLengthEdit.Value(), 123);
    editor.VarLengthEdit.SetText("1968");
    EXPECT_EQ(editor.VarLengthEdit.Value(), 1968);
}

TEST(RequestEditorTest, ConfirmTakesTheBitAsTheValueOfCoilWrites) {
    struct Case {
        int function;
        bool bit;
        int value;
    };
    const Case cases[] = {{mbfcWriteCoil, true, 1},       {mbfcWriteCoil, false, 0},
                          {mbfcWriteNCoil, true, 1},      {mbfcWrite1Register, true, -7},
                          {mbfcWriteNRegister, true, -7}, {mbfcReadCoilStatus, true, -7}};
    for (const Case& c : cases) {
        TRequestEditor editor;
        editor.SelectFunction(c.function);
        editor.ValueEdit.SetValue(-7);
        editor.BitCBox.checked = c.bit;
        EXPECT_TRUE(editor.Confirm());
        EXPECT_EQ(editor.ModalResult(), TRequestEditor::kModalOk);
        EXPECT_EQ(editor.ValueEdit.Value(), c.value) << c.function;
        EXPECT_EQ(editor.ValueToWrite(), c.value) << c.function;
    }
}

TEST(RequestEditorTest, ConfirmWithoutAFunctionKeepsTheDialogOpen) {
    TRequestEditor editor;
    ScriptedView view(editor);
    view.user = [](TRequestEditor& e) {
        e.SelectFunction(TRequestEditor::kNoFunction);
        EXPECT_FALSE(e.Confirm());
        e.Cancel();
    };
    EXPECT_EQ(editor.EditIPReq(), TRequestEditor::kModalCancel);
}

TEST(RequestEditorTest, EditComHidesTheIpPanelAndAWindowClosedByItsFrameCancels) {
    TRequestEditor editor;
    ScriptedView view(editor);
    EXPECT_EQ(editor.EditCOMReq(), TRequestEditor::kModalCancel);
    EXPECT_FALSE(view.shownWithIp);
    view.user = [](TRequestEditor& e) { e.Confirm(); };
    EXPECT_EQ(editor.EditIPReq(), TRequestEditor::kModalOk);
    EXPECT_TRUE(view.shownWithIp);
    // Every call starts out as cancelled again.
    view.user = nullptr;
    EXPECT_EQ(editor.EditIPReq(), TRequestEditor::kModalCancel);
}

TEST(RequestEditorTest, LoadingARecordKeepsItsLengthAndTruncatesItsValue) {
    struct Case {
        const char* function;
        const char* length;
        const char* value;
        const char* expectedLength;
        const char* expectedValue;
        bool expectedBit;
    };
    const Case cases[] = {
        {"ReadCoilStatus", "200", "2.5", "200", "2", false},
        {"ReadNHoldingRegister", "200", "3.5", "200", "3", false}, // "Ok" refuses the length
        {"WriteCoil", "1", "1.4", "1", "9", true}, // coil writes leave the value field alone
        {"WriteNCoil", "3", "0.5", "3", "9", false},
        {"Write1Register", "1", "1E20", "1", "1E20", false},
        {"WriteNRegister", "1", "-40000", "1", "-40000", false},
    };
    for (const Case& c : cases) {
        TRequestEditor editor;
        editor.SelectFunction(mbfcWriteNRegister); // a smaller maximum shown before
        editor.ValueEdit.SetValue(9);
        TRequestRecord record;
        record.SetString(RequestField::FUNCTION, c.function);
        record.SetString(RequestField::LENGTH, c.length);
        record.SetString(RequestField::VALUE, c.value);
        editor.LoadFromRecord(record);
        SCOPED_TRACE(c.function);
        EXPECT_EQ(editor.VarLengthEdit.Text(), c.expectedLength);
        EXPECT_EQ(editor.BitCBox.checked, c.expectedBit);
        EXPECT_EQ(editor.ValueEdit.Text(), c.expectedValue);
    }
}

TEST(RequestEditorTest, LoadingARecordFillsEveryFieldAndStoringGivesItBack) {
    TRequestRecord record;
    record.SetString(RequestField::IP, "10.0.0.7");
    record.SetInteger(RequestField::PORT, 1502);
    record.SetInteger(RequestField::SLAVE, 200);
    record.SetString(RequestField::FUNCTION, "ReadNInputRegister");
    record.SetInteger(RequestField::ADDRESS, 100);
    record.SetInteger(RequestField::LENGTH, 10);
    record.SetFloat(RequestField::VALUE, 12);
    record.SetBoolean(RequestField::SWAP, true);
    record.SetString(RequestField::NAME, "tank");
    record.SetString(RequestField::NAME_RESULT, "a|b");
    record.SetInteger(RequestField::RESULT, 1);

    TRequestEditor editor;
    editor.LoadFromRecord(record);
    EXPECT_EQ(editor.IPAdrEdit.Address(), "10.0.0.7");
    EXPECT_EQ(editor.SlaveAdrEdit.Value(), 200);
    EXPECT_EQ(editor.FunctionIndex(), mbfcReadNInputRegister);
    EXPECT_TRUE(editor.SwapCBox.checked);
    EXPECT_EQ(editor.NameResult, "a|b");

    TRequestRecord stored;
    editor.StoreIntoRecord(stored);
    record.Clear(RequestField::RESULT); // the outcome is not the editor's
    EXPECT_EQ(stored, record);
}

TEST(RequestEditorTest, ARecordOutsideTheRangesIsShownAsStoredAndRefusedByOk) {
    TRequestRecord record;
    record.SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
    record.SetInteger(RequestField::PORT, 70000);
    record.SetInteger(RequestField::SLAVE, 300);
    record.SetInteger(RequestField::ADDRESS, 5);
    record.SetInteger(RequestField::LENGTH, 10);
    TRequestEditor editor;
    editor.LoadFromRecord(record);
    EXPECT_EQ(editor.IPPortEdit.Text(), "70000");
    EXPECT_EQ(editor.SlaveAdrEdit.Text(), "300");
    EXPECT_FALSE(editor.Confirm());
    EXPECT_EQ(editor.NumberRefusal()->text, "Port 70000 out of range (0 to 65535)");
    editor.IPPortEdit.SetText("502");
    EXPECT_EQ(editor.NumberRefusal()->text, "Slave 300 out of range (1 to 255)");
}

TEST(RequestEditorTest, AnUnknownFunctionSelectsNone) {
    TRequestRecord record;
    record.SetString(RequestField::FUNCTION, "ReadEverything");
    TRequestEditor editor;
    editor.LoadFromRecord(record);
    EXPECT_EQ(editor.FunctionIndex(), TRequestEditor::kNoFunction);
}

// What the editor shows of a stored value, what an untouched "Ok" stores and the word a run
// then writes: the stored value is never changed unseen, and one no register holds is refused.
TEST(RequestEditorTest, AnUntouchedValueIsStoredAsItWritesTheSameWordOrRefused) {
    const struct {
        double stored;
        const char* shown;
        const char* storedAfterOk; // nullptr: "Ok" refuses it
        std::uint16_t written;
        const char* refusal;
    } cases[] = {
        {40000, "40000", "40000", 0x9C40, nullptr},
        {65535, "65535", "65535", 0xFFFF, nullptr},
        {-1, "-1", "-1", 0xFFFF, nullptr},
        {2.9, "2", "2", 2, nullptr},
        {70000, "70000", nullptr, 0, "Value 70000 out of range (-32768 to 65535)"},
        {1e30, "1E30", nullptr, 0, "Value 1E30 out of range (-32768 to 65535)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TRequestRecord record = fixtures::RequestRecord({.function = mbfcWrite1Register});
        record.SetFloat(RequestField::VALUE, c.stored);
        TRequestEditor editor;
        editor.LoadFromRecord(record);
        EXPECT_EQ(editor.ValueEdit.Text(), c.shown);
        if (!c.storedAfterOk) {
            EXPECT_FALSE(editor.Confirm());
            ASSERT_TRUE(editor.NumberRefusal());
            EXPECT_EQ(editor.NumberRefusal()->field, &editor.ValueEdit);
            EXPECT_EQ(editor.NumberRefusal()->text, c.refusal);
            continue;
        }
        ASSERT_TRUE(editor.Confirm());
        EXPECT_EQ(editor.ValueEdit.Text(), c.shown);
        editor.StoreIntoRecord(record);
        EXPECT_EQ(record.AsString(RequestField::VALUE), c.storedAfterOk);
        const std::optional<std::int64_t> truncated =
            TruncatedWriteValue(record.AsFloat(RequestField::VALUE));
        ASSERT_TRUE(truncated);
        EXPECT_EQ(RegisterWord(*truncated), c.written);
    }
}

// A read/write writes where the user says: its write address has no default.
TEST(RequestEditorTest, AReadWriteAsksForItsWriteAddress) {
    TRequestEditor editor;
    editor.SelectFunction(mbfcWriteNRegister);
    editor.ValueEdit.SetText("7");
    editor.SelectFunction(mbfcReadWriteNRegister);
    EXPECT_EQ(editor.WriteAdrEdit.Text(), "");
    EXPECT_FALSE(editor.Confirm());
    ASSERT_TRUE(editor.NumberRefusal());
    EXPECT_EQ(editor.NumberRefusal()->field, &editor.WriteAdrEdit);
    EXPECT_EQ(editor.NumberRefusal()->text, "Write address needs a whole number from 0 to 65535");
    editor.WriteAdrEdit.SetText("100");
    ASSERT_TRUE(editor.Confirm());
    TRequestRecord stored;
    editor.StoreIntoRecord(stored);
    EXPECT_EQ(ReadFunctionParameters(stored).writeAddress, 100);

    // A stored read/write without one, and a request of another function, show none.
    TRequestRecord withoutAddress = fixtures::RequestRecord({.function = mbfcReadWriteNRegister});
    EXPECT_EQ(ReadFunctionParameters(withoutAddress).missing, "Write address is missing");
    editor.LoadFromRecord(withoutAddress);
    EXPECT_EQ(editor.WriteAdrEdit.Text(), "");
    EXPECT_FALSE(editor.Confirm());
    editor.LoadFromRecord(fixtures::RequestRecord({.function = mbfcReadNHoldingRegister}));
    editor.SelectFunction(mbfcReadWriteNRegister);
    EXPECT_EQ(editor.WriteAdrEdit.Text(), "");
}

TEST(RequestEditorTest, ATypedValueOrAnotherFunctionReplacesTheStoredOne) {
    TRequestRecord record = fixtures::RequestRecord({.function = mbfcWrite1Register});
    record.SetFloat(RequestField::VALUE, 70000);
    TRequestEditor editor;
    editor.LoadFromRecord(record);
    editor.ValueEdit.SetText("5");
    ASSERT_TRUE(editor.Confirm());
    editor.StoreIntoRecord(record);
    EXPECT_EQ(record.AsString(RequestField::VALUE), "5");

    record.SetFloat(RequestField::VALUE, 70000);
    editor.LoadFromRecord(record);
    editor.SelectFunction(mbfcWriteNRegister);
    EXPECT_EQ(editor.NumberRefusal()->text, "Value 70000 out of range (-32768 to 65535)");
}

TEST(RequestEditorTest, AStoredCoilValueThatIsNoBitWaitsForTheUsersClick) {
    TRequestRecord record = fixtures::RequestRecord({.function = mbfcWriteCoil});
    record.SetFloat(RequestField::VALUE, 2);
    TRequestEditor editor;
    editor.LoadFromRecord(record);
    EXPECT_FALSE(editor.Confirm());
    EXPECT_EQ(editor.NumberRefusal()->text, "Value 2 out of range (0 to 1)");
    editor.BitCBox.checked = true;
    editor.BitCBox.touched = true;
    ASSERT_TRUE(editor.Confirm());
    editor.StoreIntoRecord(record);
    EXPECT_EQ(record.AsString(RequestField::VALUE), "1");
}

TEST(RequestEditorTest, TheAddressHintNamesTheTypedAddressAsTheResultsDo) {
    AddressNotation notation = AddressNotation::Protocol;
    TRequestEditor editor;
    editor.SetAddressNotation([&notation] { return notation; });
    const struct {
        AddressNotation notation;
        int function;
        const char* typed;
        const char* hint;
    } rows[] = {
        {AddressNotation::Protocol, mbfcReadNHoldingRegister, "100", ""},
        {AddressNotation::Modicon, mbfcReadNHoldingRegister, "100", "40101"},
        {AddressNotation::Modicon, mbfcReadNInputRegister, "0", "30001"},
        {AddressNotation::Modicon, mbfcReadInputStatus, "9", "10010"},
        {AddressNotation::Modicon, mbfcWriteCoil, "0", "00001"},
        {AddressNotation::OneBased, mbfcMaskWriteRegister, "41", "42"},
        {AddressNotation::Modicon, mbfcReadNHoldingRegister, "12x", ""},
        {AddressNotation::Modicon, mbfcReadNHoldingRegister, "90001", ""},
        {AddressNotation::Modicon, mbfcReadDeviceId, "100", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        notation = row.notation;
        editor.SelectFunction(row.function);
        editor.VarAdrEdit.SetText(QString::fromLatin1(row.typed));
        EXPECT_EQ(editor.AddressHint(), QString::fromLatin1(row.hint));
    }
}
