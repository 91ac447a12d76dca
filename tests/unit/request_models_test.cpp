#include "app/write_formats.h"
#include "platform/file_read.h"
#include "requests/function_codes.h"
#include "requests/function_parameters.h"
#include "requests/request_file.h"
#include "requests/request_models.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using fixtures::ReadAll;
using fixtures::WriteAll;
TRequestEditor EditorWith(int function, int length, bool bit, int value) {
    TRequestEditor editor;
    editor.SelectFunction(function);
    editor.VarAdrEdit.SetValue(100);
    editor.VarLengthEdit.SetValue(length);
    editor.BitCBox.checked = bit;
    editor.ValueEdit.SetValue(value);
    editor.NameResult = "\"a\"|b";
    return editor;
}

const QByteArray kHeader = QByteArray(kRequestFieldDefinition) + "\r\n";

} // namespace

TEST(RequestModelTest, ModelKeepsThePrefixAndTheValueToWrite) {
    struct Case {
        int function;
        int length;
        bool bit;
        int value;
        QString functionText;
        QString storedValue;
    };
    const Case cases[] = {
        {mbfcWriteCoil, 1, true, 7, "mbfcWriteCoil", "1"},
        {mbfcWriteNCoil, 200, false, 7, "mbfcWriteNCoil", "0"},
        {mbfcWrite1Register, 1, true, -5, "mbfcWrite1Register", "-5"},
        {mbfcReadCoilStatus, 3, false, 0, "mbfcReadCoilStatus", "0"},
    };
    for (const Case& c : cases) {
        const TRequestRecord model =
            ModelFromEditor(EditorWith(c.function, c.length, c.bit, c.value), "m");
        EXPECT_EQ(model.AsString(RequestField::FUNCTION), c.functionText);
        EXPECT_EQ(model.AsString(RequestField::VALUE), c.storedValue);
        EXPECT_EQ(model.AsInteger(RequestField::LENGTH), c.length);
        EXPECT_EQ(model.AsInteger(RequestField::ADDRESS), 100);
        EXPECT_EQ(model.AsString(RequestField::NAME_RESULT), "\"a\"|b");
        // A model names no device.
        for (RequestField field : {RequestField::ID, RequestField::IP, RequestField::PORT,
                                   RequestField::SLAVE, RequestField::RESULT})
            EXPECT_TRUE(model.IsNull(field));
    }
    const QString longName(50, u'n');
    EXPECT_EQ(ModelFromEditor(TRequestEditor(), longName).AsString(RequestField::NAME),
              longName.left(40));
}

TEST(RequestModelTest, LoadingAModelSetsTheFunctionFirstAndKeepsTheDevice) {
    struct Case {
        QString functionText;
        int length;
        QString value;
        int function;            // expected in the editor
        const char* shownLength; // as stored: "Ok" refuses one beyond the function's maximum
        bool bit;
        const char* shownValue;
    };
    const Case cases[] = {
        {"mbfcWriteCoil", 1, "1", mbfcWriteCoil, "1", true, "0"},
        {"mbfcWriteNCoil", 200, "0", mbfcWriteNCoil, "200", false, "0"},
        {"WriteNCoil", 200, "1", mbfcWriteNCoil, "200", true, "0"}, // a copied request file
        {"MBFCREADNHOLDINGREGISTER", 200, "2.5", mbfcReadNHoldingRegister, "200", false, "2"},
        {"mbfcWrite1Register", 1, "1E20", mbfcWrite1Register, "1", false, "1E20"},
        {"Pump", 200, "3.5", mbfcWriteNRegister, "200", false, "3"}, // function kept
        {"", 7, "", mbfcWriteNRegister, "7", false, "0"},
    };
    for (const Case& c : cases) {
        TRequestEditor editor;
        editor.SelectFunction(mbfcWriteNRegister);
        editor.IPAdrEdit.SetText("10.0.0.9");
        editor.IPPortEdit.SetValue(1502);
        editor.SlaveAdrEdit.SetValue(17);
        TRequestRecord model;
        model.SetString(RequestField::FUNCTION, c.functionText);
        model.SetInteger(RequestField::ADDRESS, 99999);
        model.SetInteger(RequestField::LENGTH, c.length);
        model.SetText(RequestField::VALUE, c.value);
        model.SetBoolean(RequestField::SWAP, true);
        model.SetString(RequestField::NAME, "model name");
        model.SetString(RequestField::NAME_RESULT, "x|y");
        LoadModelIntoEditor(model, editor);
        const std::string label = c.functionText.toStdString();
        EXPECT_EQ(editor.FunctionIndex(), c.function) << label;
        EXPECT_EQ(editor.VarLengthEdit.Text(), c.shownLength) << label;
        EXPECT_EQ(editor.BitCBox.checked, c.bit) << label;
        EXPECT_EQ(editor.ValueEdit.Text(), c.shownValue) << label;
        EXPECT_EQ(editor.VarAdrEdit.Text(), "99999") << label;
        EXPECT_TRUE(editor.SwapCBox.checked) << label;
        EXPECT_EQ(editor.NameEdit, "model name") << label;
        EXPECT_EQ(editor.NameResult, "x|y") << label;
        EXPECT_EQ(editor.IPAdrEdit.Address(), "10.0.0.9") << label;
        EXPECT_EQ(editor.IPPortEdit.Value(), 1502) << label;
        EXPECT_EQ(editor.SlaveAdrEdit.Value(), 17) << label;
    }
}

TEST(RequestModelTest, WriteCoilModelDisablesLengthAndValue) {
    TRequestEditor editor;
    editor.SelectFunction(mbfcReadNHoldingRegister);
    LoadModelIntoEditor(ModelFromEditor(EditorWith(mbfcWriteCoil, 1, true, 0), "bit"), editor);
    EXPECT_EQ(editor.FunctionIndex(), mbfcWriteCoil);
    EXPECT_TRUE(editor.BitCBox.checked);
    EXPECT_TRUE(editor.BitCBox.enabled);
    EXPECT_FALSE(editor.VarLengthEdit.Enabled());
    EXPECT_FALSE(editor.ValueEdit.Enabled());
}

// A model carries the parameters and typed write of its function beside the sixteen fields,
// through the model file, and one of the item functions carries nothing more than before.
TEST(RequestModelTest, AModelKeepsTheParametersAndTypedWriteOfItsFunction) {
    struct Case {
        int function;
        std::function<void(TRequestEditor&)> user;
        QStringList extraFields;
    };
    const Case cases[] = {
        {mbfcMaskWriteRegister,
         [](TRequestEditor& e) {
             e.AndMaskEdit.SetText("0x00F2");
             e.OrMaskEdit.SetText("37");
             e.BroadcastCBox.checked = true;
         },
         {"AND_MASK", "OR_MASK", "BROADCAST"}},
        {mbfcReadWriteNRegister,
         [](TRequestEditor& e) {
             e.WriteAdrEdit.SetText("300");
             e.SelectWriteAs("list");
             e.ValueEdit.SetText("1,2");
         },
         {"WRITE_ADDRESS", "WRITE_AS", "WRITE_VALUE"}},
        {mbfcReadDeviceId,
         [](TRequestEditor& e) {
             e.SelectDeviceIdCode(4);
             e.ObjectIdEdit.SetText("129");
         },
         {"DEVICE_ID_CODE", "OBJECT_ID"}},
        {mbfcDiagnostics, [](TRequestEditor& e) { e.SelectSubFunction(12); }, {"SUB_FUNCTION"}},
        {mbfcWriteNRegister,
         [](TRequestEditor& e) {
             e.SelectWriteAs("float64-dcba");
             e.ValueEdit.SetText("-2.5");
             e.BroadcastCBox.checked = true;
         },
         {"BROADCAST", "WRITE_AS", "WRITE_VALUE"}},
        {mbfcWriteNRegister, [](TRequestEditor& e) { e.BroadcastCBox.checked = false; }, {}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(FunctionName(c.function).toStdString());
        TRequestEditor editor;
        editor.SetWriteFormats(ProgramWriteFormats());
        editor.SelectFunction(c.function);
        c.user(editor);
        ASSERT_TRUE(editor.Confirm());
        TRequestModels models(dir.filePath("Corvanel.mod"));
        ASSERT_EQ(models.SaveModel(editor, "m"), std::nullopt);
        const TRequestRecord& saved = models.DatabaseModel.Current();
        EXPECT_EQ(saved.AsString(RequestField::FUNCTION), FunctionName(c.function));
        QStringList extraFields;
        for (const ExtraFieldText& extra : saved.ExtraFields())
            extraFields << DeclaredFieldName(extra.declaration);
        EXPECT_EQ(extraFields, c.extraFields);

        TRequestModels reread(dir.filePath("Corvanel.mod"));
        reread.Open();
        TRequestEditor loaded;
        loaded.SetWriteFormats(ProgramWriteFormats());
        loaded.SelectFunction(mbfcReadCoilStatus);
        ASSERT_TRUE(reread.LoadModel(loaded));
        EXPECT_EQ(loaded.FunctionIndex(), c.function);
        EXPECT_EQ(loaded.Parameters(), editor.Parameters());
        EXPECT_EQ(loaded.TypedWriteToStore(), editor.TypedWriteToStore());
        EXPECT_EQ(ModelFromEditor(loaded, "m"), saved);
    }
}

class ModelFileTest : public testing::Test {
protected:
    QString Path() const { return dir.filePath("Corvanel.mod"); }
    QTemporaryDir dir;
};

TEST_F(ModelFileTest, WrittenAtOnceWhenAModelIsSavedOrDeleted) {
    TRequestModels models(Path());
    models.Open(); // missing: no models, no error
    EXPECT_TRUE(models.DatabaseModel.IsEmpty());
    EXPECT_FALSE(models.ReadError());
    EXPECT_FALSE(models.Unsaved());
    EXPECT_FALSE(QFileInfo::exists(Path()));

    EXPECT_EQ(models.SaveModel(EditorWith(mbfcWriteCoil, 1, true, 0), "first"), std::nullopt);
    EXPECT_TRUE(ReadAll(Path()).contains(",\"mbfcWriteCoil\",100,1,1,"));
    EXPECT_EQ(models.SaveModel(EditorWith(mbfcReadCoilStatus, 5, false, 0), "second"),
              std::nullopt);
    EXPECT_EQ(models.DatabaseModel.CurrentIndex(), 0); // in front of the current one
    EXPECT_EQ(models.DatabaseModel.AsString(RequestField::NAME), "second");
    EXPECT_FALSE(models.Unsaved());
    EXPECT_TRUE(ReadAll(Path()).startsWith(kHeader));

    TRequestModels again(Path());
    again.Open();
    EXPECT_EQ(again.DatabaseModel.Records(), models.DatabaseModel.Records());
    again.DatabaseModel.MoveTo(1);
    EXPECT_EQ(again.DeleteCurrent(), std::nullopt);
    EXPECT_EQ(ReadRequestFile(Path()).records,
              QList<TRequestRecord>({models.DatabaseModel.RecordAt(0)}));
}

TEST_F(ModelFileTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    const QByteArray tooLong = kHeader + QByteArray(16383, 'x') + "\r\n";
    WriteAll(Path(), tooLong);
    TRequestModels models(Path());
    models.Open();
    ASSERT_TRUE(models.ReadError());
    EXPECT_TRUE(models.ReadError()->startsWith("CSV string is too long: xxxx"));
    EXPECT_TRUE(models.DatabaseModel.IsEmpty());
    const std::optional<QString> refused = models.SaveModel(TRequestEditor(), "new");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains("could not be read at start-up")) << refused->toStdString();
    EXPECT_TRUE(models.Unsaved());
    EXPECT_EQ(ReadAll(Path()), tooLong);
}

TEST_F(ModelFileTest, AWriteThatFailsSaysWhyAndIsTriedAgain) {
    const QString inMissingFolder = dir.filePath("later/Corvanel.mod");
    TRequestModels models(inMissingFolder);
    models.Open(); // missing: no models, no error
    WriteAll(dir.filePath("later"), "a file where the folder should be");
    EXPECT_TRUE(models.SaveModel(TRequestEditor(), "new"));
    EXPECT_TRUE(models.Unsaved());
    QFile::remove(dir.filePath("later"));
    EXPECT_EQ(models.Store(), std::nullopt);
    EXPECT_FALSE(models.Unsaved());
    EXPECT_EQ(ReadRequestFile(inMissingFolder).records.size(), 1);
}

// A model file is any file the user may have put there: what cannot be read is refused at once,
// gives no models and is never written over; one without its definition line loads with a
// warning.
TEST_F(ModelFileTest, FileKindsGiveTheirErrorAtOnce) {
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const QString path = dir.filePath(QStringLiteral("%1.mod").arg(kind.name));
        kind.make(path, kMaxDocumentFileBytes);
        TRequestModels models(path);
        fixtures::ExpectQuick([&] { models.Open(); }, kind.name);
        ASSERT_TRUE(models.ReadError()) << kind.name;
        EXPECT_TRUE(models.ReadError()->startsWith(kind.message(path))) << kind.name;
        EXPECT_TRUE(models.DatabaseModel.IsEmpty());
    }
    const QByteArray model = ",,,,\"mbfcReadCoilStatus\",1,1,0,,,,\"m\",,,0,\r\n";
    const struct {
        const char* name;
        QByteArray content;
        int models;
        const char* problem; // the start of the error, or of the warning when it loads
    } contents[] = {
        {"no definition line", model + model, 1, "The first line is not the field-definition"},
        {"unclosed quote", kHeader + model + "\"open\r\n" + model, 0,
         "Line 3: a double quote is not closed"},
        {"garbage", QByteArray(64 * 1024, '\x01') + "\n\x02,\x03\n", 0,
         "Line 2 holds 2 of the 16 fields"},
    };
    for (const auto& c : contents) {
        WriteAll(Path(), c.content);
        TRequestModels models(Path());
        models.Open();
        EXPECT_EQ(models.DatabaseModel.RecordCount(), c.models) << c.name;
        const QString problem = models.ReadError().value_or(models.ReadWarning());
        EXPECT_TRUE(problem.startsWith(c.problem)) << c.name << ": " << problem.toStdString();
    }
}
