#include "app/write_formats.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"
#include "requests/function_parameters.h"
#include "requests/request_editor.h"
#include "requests/write_fields.h"
#include "tests/fixtures/records.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

TRequestEditor EditorWithFormats() {
    TRequestEditor editor;
    editor.SetWriteFormats(ProgramWriteFormats());
    return editor;
}

// A request of `function` with the parameters and typed write given, stored as a file holds it.
TRequestRecord RecordWith(int function, const FunctionParameters& parameters,
                          const TypedWrite& write = {}, double value = 0) {
    TRequestRecord record = fixtures::RequestRecord({.function = function, .value = value});
    StoreFunctionParameters(record, function, parameters);
    StoreTypedWrite(record, write);
    return record;
}

struct Enabled {
    bool address, length, value, writeAs, writeAddress, masks, subFunction, deviceId, swap;
    bool operator==(const Enabled&) const = default;
};

Enabled EnabledOf(const TRequestEditor& editor) {
    return {editor.VarAdrEdit.Enabled(),    editor.VarLengthEdit.Enabled(),
            editor.ValueEdit.Enabled(),     editor.WriteAsCBox.enabled,
            editor.WriteAdrEdit.Enabled(),  editor.AndMaskEdit.Enabled(),
            editor.SubFunctionCBox.enabled, editor.DeviceIdCodeCBox.enabled,
            editor.SwapCBox.enabled};
}

} // namespace

TEST(HexNumberFieldTest, TakesHexOrDecimalAndShowsHex) {
    struct Case {
        const char* text;
        std::optional<int> value; // none: refused
    };
    const Case cases[] = {
        {"0x00F2", 0xF2},  {"242", 242},    {"0XfF", 255}, {" 0x10 ", 16},
        {"0xFFFF", 65535}, {"0x10000", {}}, {"0x", {}},    {"0x-1", {}},
        {"0x 1", {}},      {"F2", {}},      {"0x1G", {}},  {"-1", {}},
    };
    TNumberField field(0, 65535, 0xFFFF, TNumberField::Base::Hexadecimal);
    EXPECT_EQ(field.Text(), "0xFFFF");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        field.SetText(c.text);
        EXPECT_EQ(!field.Refusal("AND mask").has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(field.Value(), *c.value);
        }
    }
    // Said as typed, not in decimal.
    const std::pair<const char*, const char*> refused[] = {
        {"0x10000", "AND mask 0x10000 out of range (0 to 65535)"},
        {" 0x1FFFF ", "AND mask 0x1FFFF out of range (0 to 65535)"},
    };
    for (const auto& [typed, refusal] : refused) {
        field.SetText(typed);
        EXPECT_EQ(field.Refusal("AND mask"), refusal);
    }
    field.SetValue(0x25);
    EXPECT_EQ(field.Text(), "0x0025");
}

TEST(RequestEditorFunctionsTest, EachFunctionEnablesTheFieldsItSends) {
    struct Case {
        int function;
        qint64 subFunction;
        Enabled enabled;
    };
    const Case cases[] = {
        {mbfcReadWriteNRegister, 0, {true, true, true, true, true, false, false, false, true}},
        {mbfcMaskWriteRegister, 0, {true, false, false, false, false, true, false, false, false}},
        {mbfcReadDeviceId, 0, {false, false, false, false, false, false, false, true, false}},
        {mbfcDiagnostics, 0, {false, false, true, false, false, false, true, false, false}},
        {mbfcDiagnostics, 11, {false, false, false, false, false, false, true, false, false}},
        {mbfcReportServerId, 0, {false, false, false, false, false, false, false, false, false}},
        {mbfcReadExceptionStatus,
         0,
         {false, false, false, false, false, false, false, false, false}},
        {mbfcWrite1Register, 0, {true, false, true, true, false, false, false, false, true}},
        {mbfcWriteNCoil, 0, {true, true, false, true, false, false, false, false, false}},
        {mbfcReadNHoldingRegister, 0, {true, true, false, false, false, false, false, false, true}},
        {mbfcWriteCoil, 0, {true, false, false, false, false, false, false, false, false}},
    };
    TRequestEditor editor = EditorWithFormats();
    for (const Case& c : cases) {
        SCOPED_TRACE(FunctionName(c.function).toStdString() + " " + std::to_string(c.subFunction));
        editor.SelectFunction(c.function);
        editor.SelectSubFunction(c.subFunction);
        EXPECT_TRUE(EnabledOf(editor) == c.enabled);
        EXPECT_EQ(editor.OrMaskEdit.Enabled(), c.enabled.masks);
        EXPECT_EQ(editor.ObjectIdEdit.Enabled(), c.enabled.deviceId);
    }
}

TEST(RequestEditorFunctionsTest, WriteAsOffersTheListToMultipleWritesAndTheFormatsToRegisters) {
    struct Case {
        int function;
        bool list, formats;
    };
    const Case cases[] = {
        {mbfcWrite1Register, false, true},
        {mbfcWriteNRegister, true, true},
        {mbfcReadWriteNRegister, true, true},
        {mbfcWriteNCoil, true, false},
    };
    TRequestEditor editor = EditorWithFormats();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        editor.SelectFunction(c.function);
        const std::vector<TListItem<QString>> items = editor.WriteAsItems();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().value, ""); // VALUE as it always was comes first
        const auto offers = [&items](const QString& writeAs) {
            return std::any_of(items.begin(), items.end(),
                               [&](const auto& item) { return item.value == writeAs; });
        };
        EXPECT_EQ(offers("list"), c.list);
        EXPECT_EQ(offers("float32-abcd"), c.formats);
        EXPECT_EQ(offers("int16"), c.formats);
    }
    // A format chosen for a write of registers goes when the function cannot take it.
    editor.SelectFunction(mbfcWriteNRegister);
    editor.SelectWriteAs("float32-abcd");
    editor.SelectFunction(mbfcWriteNCoil);
    EXPECT_EQ(editor.WriteAsCBox.value, "");
    EXPECT_FALSE(editor.IsTypedWrite());
}

TEST(RequestEditorFunctionsTest, LoadingAndStoringKeepsEachFunctionsParameters) {
    const auto params = [](auto set) {
        FunctionParameters parameters;
        set(parameters);
        return parameters;
    };
    const TRequestRecord cases[] = {
        RecordWith(mbfcReadWriteNRegister,
                   params([](FunctionParameters& p) { p.writeAddress = 65535; }), {}, 7),
        RecordWith(mbfcReadWriteNRegister,
                   params([](FunctionParameters& p) { p.writeAddress = 3; }), {"list", "1|2|3"}),
        RecordWith(mbfcWriteNRegister, {}, {"float32-abcd", "-1.5E3"}),
        RecordWith(mbfcWrite1Register, params([](FunctionParameters& p) { p.broadcast = true; }),
                   {"int16", "-1"}),
        RecordWith(mbfcWriteNCoil, {}, {"list", "1|0|1"}),
        RecordWith(mbfcMaskWriteRegister, params([](FunctionParameters& p) {
                       p.andMask = 0xF2;
                       p.orMask = 0x25;
                       p.broadcast = true;
                   })),
        RecordWith(mbfcReadDeviceId, params([](FunctionParameters& p) {
                       p.deviceIdCode = 4;
                       p.objectId = 255;
                   })),
        RecordWith(mbfcDiagnostics, {}, {}, 1234),
        RecordWith(mbfcDiagnostics, params([](FunctionParameters& p) { p.subFunction = 18; })),
        RecordWith(mbfcReportServerId, {}),
        RecordWith(mbfcReadExceptionStatus, {}),
    };
    TRequestEditor editor = EditorWithFormats();
    for (const TRequestRecord& record : cases) {
        SCOPED_TRACE(record.AsString(RequestField::FUNCTION).toStdString());
        editor.LoadFromRecord(record);
        EXPECT_TRUE(editor.Confirm())
            << editor.NumberRefusal().value_or(TNumberRefusal{}).text.toStdString();
        TRequestRecord stored;
        editor.StoreIntoRecord(stored);
        EXPECT_EQ(stored, record);
        EXPECT_EQ(stored.ExtraFields(), record.ExtraFields());
    }
}

// Whatever the request edited before, one of the eight item functions gets its line as it
// always was: no field beyond the sixteen.
TEST(RequestEditorFunctionsTest, AnItemFunctionRequestGetsNoFieldBeyondTheSixteen) {
    TRequestEditor editor = EditorWithFormats();
    for (int function = 0; function < kItemFunctionCount; ++function) {
        SCOPED_TRACE(function);
        FunctionParameters before;
        before.broadcast = true;
        before.andMask = 0x0F;
        editor.LoadFromRecord(RecordWith(mbfcMaskWriteRegister, before));
        editor.LoadFromRecord(RecordWith(mbfcWriteNRegister, before, {"list", "1|2"}));
        const TRequestRecord record = fixtures::RequestRecord({.function = function, .value = 1});
        editor.LoadFromRecord(record);
        ASSERT_TRUE(editor.Confirm());
        TRequestRecord stored;
        editor.StoreIntoRecord(stored);
        EXPECT_EQ(stored, record);
        EXPECT_TRUE(stored.ExtraFields().isEmpty());
    }
}

TEST(RequestEditorFunctionsTest, OkRefusesWhatAFunctionCannotSendNamingTheFieldAndItsRange) {
    struct Case {
        int function;
        std::function<void(TRequestEditor&)> user;
        QString refusal;
    };
    const Case cases[] = {
        {mbfcReadWriteNRegister, [](TRequestEditor& e) { e.WriteAdrEdit.SetText("65536"); },
         "Write address 65536 out of range (0 to 65535)"},
        {mbfcMaskWriteRegister, [](TRequestEditor& e) { e.AndMaskEdit.SetText("0x1FFFF"); },
         "AND mask 0x1FFFF out of range (0 to 65535)"},
        {mbfcMaskWriteRegister, [](TRequestEditor& e) { e.OrMaskEdit.SetText("-1"); },
         "OR mask -1 out of range (0 to 65535)"},
        {mbfcReadDeviceId, [](TRequestEditor& e) { e.ObjectIdEdit.SetText("256"); },
         "Object id 256 out of range (0 to 255)"},
        {mbfcWriteNRegister,
         [](TRequestEditor& e) {
             e.SelectWriteAs("uint16");
             e.ValueEdit.SetText("65536");
         },
         "Value (uint16): \"65536\" is not a whole number from 0 to 65535"},
        {mbfcWrite1Register,
         [](TRequestEditor& e) {
             e.SelectWriteAs("int16");
             e.ValueEdit.SetText("-32769");
         },
         "Value (int16): \"-32769\" is not a whole number from -32768 to 32767"},
        {mbfcWriteNRegister,
         [](TRequestEditor& e) {
             e.SelectWriteAs("int32-abcd");
             e.ValueEdit.SetText("1.5");
         },
         "Value (int32-abcd): \"1.5\" is not a whole number from -2147483648 to 2147483647"},
        {mbfcWrite1Register,
         [](TRequestEditor& e) {
             e.SelectWriteAs("float32-abcd");
             e.ValueEdit.SetText("1.5");
         },
         "Value (float32-abcd): A single register write sends one register; float32-abcd needs 2"},
        {mbfcWriteNRegister,
         [](TRequestEditor& e) {
             e.SelectWriteAs("list");
             e.ValueEdit.SetText("1,65536");
         },
         "Value (list): Value 2 of the list: \"65536\" is not a whole number from -32768 to 65535"},
        {mbfcWriteNCoil,
         [](TRequestEditor& e) {
             e.SelectWriteAs("list");
             e.ValueEdit.SetText("1|2");
         },
         "Value (list): Value 2 of the list: \"2\" is not 0 or 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        TRequestEditor editor = EditorWithFormats();
        editor.SelectFunction(c.function);
        c.user(editor);
        TRequestRecord before;
        editor.StoreIntoRecord(before);
        EXPECT_FALSE(editor.Confirm());
        EXPECT_EQ(editor.ModalResult(), TRequestEditor::kModalCancel);
        ASSERT_TRUE(editor.NumberRefusal());
        EXPECT_EQ(editor.NumberRefusal()->text, c.refusal);
        // Nothing is brought into range behind the user's back.
        TRequestRecord after;
        editor.StoreIntoRecord(after);
        EXPECT_EQ(after, before);
    }
}

TEST(RequestEditorFunctionsTest, AMaskTypedInDecimalOrAListWithCommasIsStoredInItsOwnForm) {
    TRequestEditor editor = EditorWithFormats();
    editor.SelectFunction(mbfcMaskWriteRegister);
    editor.AndMaskEdit.SetText("242");
    editor.OrMaskEdit.SetText("0x25");
    ASSERT_TRUE(editor.Confirm());
    EXPECT_EQ(editor.AndMaskEdit.Text(), "0x00F2");
    TRequestRecord record;
    editor.StoreIntoRecord(record);
    EXPECT_EQ(ReadFunctionParameters(record).andMask, 0xF2);

    editor.SelectFunction(mbfcWriteNRegister);
    editor.SelectWriteAs("list");
    editor.ValueEdit.SetText("1,2,-3");
    ASSERT_TRUE(editor.Confirm());
    EXPECT_EQ(editor.ValueEdit.Text(), "1,2,-3"); // a list is no number to show in range
    editor.StoreIntoRecord(record);
    EXPECT_EQ(ReadTypedWrite(record), (TypedWrite{"list", "1|2|-3"}));
    EXPECT_EQ(record.AsFloat(RequestField::VALUE), 0);
}

// A value field the function does not use is never read from a text it held for a typed write:
// a list left there must not become -32768, and later 0x8000 on the wire.
TEST(RequestEditorFunctionsTest, AFunctionWithoutAValueStoresNoneFromTheFieldsText) {
    TRequestEditor editor = EditorWithFormats();
    editor.SelectFunction(mbfcWriteNRegister);
    editor.SelectWriteAs("list");
    editor.ValueEdit.SetText("11,22,33");
    for (const int function : {mbfcMaskWriteRegister, mbfcReadDeviceId, mbfcReadNHoldingRegister}) {
        SCOPED_TRACE(function);
        editor.SelectFunction(function);
        ASSERT_TRUE(editor.Confirm());
        TRequestRecord stored;
        editor.StoreIntoRecord(stored);
        EXPECT_EQ(stored.AsString(RequestField::VALUE), "0");
        EXPECT_EQ(editor.ValueEdit.Text(), "0");
        editor.ValueEdit.SetText("11,22,33");
    }
    editor.SelectFunction(mbfcMaskWriteRegister);
    ASSERT_TRUE(editor.Confirm());
    editor.SelectFunction(mbfcWrite1Register);
    EXPECT_EQ(editor.ValueEdit.Text(), "0");
    ASSERT_TRUE(editor.Confirm());
    TRequestRecord stored;
    editor.StoreIntoRecord(stored);
    EXPECT_EQ(stored.AsString(RequestField::VALUE), "0");
}

TEST(RequestEditorFunctionsTest, OnlyAWriteCanBeBroadcast) {
    TRequestEditor editor;
    editor.BroadcastCBox.checked = true;
    editor.WriteAdrEdit.SetText("0");
    for (int function = 0; function < kFunctionCount; ++function) {
        SCOPED_TRACE(FunctionName(function).toStdString());
        const bool write = function == mbfcWriteCoil || function == mbfcWrite1Register ||
                           function == mbfcWriteNCoil || function == mbfcWriteNRegister ||
                           function == mbfcMaskWriteRegister;
        editor.SelectFunction(function);
        EXPECT_EQ(editor.BroadcastCBox.enabled, write);
        ASSERT_TRUE(editor.Confirm());
        TRequestRecord record;
        editor.StoreIntoRecord(record);
        EXPECT_EQ(ReadFunctionParameters(record).broadcast, write);
    }
}

// A file may hold a list parameter the list cannot show; "Ok" says what until one is picked.
TEST(RequestEditorFunctionsTest, AStoredParameterNoListItemShowsIsRefusedUntilOneIsPicked) {
    struct Case {
        int function;
        const char* declaration;
        const char* stored;
        QString refusal;
    };
    const Case cases[] = {
        {mbfcDiagnostics, kSubFunctionDeclaration, "5",
         "Sub-function 5 is not sent (0, or 10 to 18)"},
        {mbfcDiagnostics, kSubFunctionDeclaration, "x",
         "Sub-function needs a whole number from 0 to 18"},
        {mbfcReadDeviceId, kDeviceIdCodeDeclaration, "9",
         "Read device id code 9 out of range (1 to 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TRequestRecord record = RecordWith(c.function, {});
        record.SetExtraText(c.declaration, c.stored);
        TRequestEditor editor;
        editor.LoadFromRecord(record);
        EXPECT_FALSE(editor.Confirm());
        EXPECT_EQ(editor.ParameterRefusal(), c.refusal);
        if (c.function == mbfcDiagnostics)
            editor.SelectSubFunction(10);
        else
            editor.SelectDeviceIdCode(2);
        EXPECT_TRUE(editor.Confirm());
    }
}

TEST(RequestEditorFunctionsTest, AStoredNumberParameterOutOfRangeIsShownAsStoredAndRefused) {
    struct Case {
        int function;
        const char* declaration;
        const char* stored;
        TNumberField TRequestEditor::*field;
        QString shown;
        QString refusal;
    };
    const Case cases[] = {
        {mbfcMaskWriteRegister, kAndMaskDeclaration, "70000", &TRequestEditor::AndMaskEdit,
         "0x11170", "AND mask 0x11170 out of range (0 to 65535)"},
        {mbfcReadDeviceId, kObjectIdDeclaration, "abc", &TRequestEditor::ObjectIdEdit, "abc",
         "Object id needs a whole number from 0 to 255"},
        {mbfcReadWriteNRegister, kWriteAddressDeclaration, "-1", &TRequestEditor::WriteAdrEdit,
         "-1", "Write address -1 out of range (0 to 65535)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TRequestRecord record = RecordWith(c.function, {});
        record.SetExtraText(c.declaration, c.stored);
        TRequestEditor editor;
        editor.LoadFromRecord(record);
        EXPECT_EQ((editor.*c.field).Text(), c.shown);
        EXPECT_FALSE(editor.Confirm());
        ASSERT_TRUE(editor.NumberRefusal());
        EXPECT_EQ(editor.NumberRefusal()->field, &(editor.*c.field));
        EXPECT_EQ(editor.NumberRefusal()->text, c.refusal);
    }
}
