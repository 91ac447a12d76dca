#include "requests/request_models.h"

#include "platform/translation.h"
#include "requests/function_codes.h"
#include "requests/function_parameters.h"
#include "requests/request_file.h"

#include <stdexcept>

void TRequestModels::Open() {
    readError_.reset();
    changed_ = false;
    try {
        readWarning_ = DatabaseModel.LoadFromFile(filePath_);
    } catch (const RequestFileError& error) {
        readError_ = QString::fromStdString(error.what());
        DatabaseModel.Open();
    }
}

std::optional<QString> TRequestModels::SaveModel(const TRequestEditor& editor,
                                                 const QString& name) {
    DatabaseModel.Insert();
    DatabaseModel.Edited() = ModelFromEditor(editor, name);
    DatabaseModel.Post();
    changed_ = true;
    return Store();
}

bool TRequestModels::LoadModel(TRequestEditor& editor) const {
    if (DatabaseModel.IsEmpty())
        return false;
    LoadModelIntoEditor(DatabaseModel.Current(), editor);
    return true;
}

std::optional<QString> TRequestModels::DeleteCurrent() {
    if (DatabaseModel.IsEmpty())
        return std::nullopt;
    DatabaseModel.Delete();
    changed_ = true;
    return Store();
}

std::optional<QString> TRequestModels::Store() {
    if (readError_)
        return Translate("The model file %1 could not be read at start-up and is left as it was: "
                         "%2")
            .arg(filePath_, *readError_);
    try {
        WriteRequestFile(filePath_, DatabaseModel.Records());
    } catch (const std::runtime_error& error) {
        return QString::fromStdString(error.what());
    }
    changed_ = false;
    return std::nullopt;
}

TRequestRecord ModelFromEditor(const TRequestEditor& editor, const QString& name) {
    TRequestRecord model;
    // Unlike a request, a model keeps the enumerator's prefix.
    model.SetString(RequestField::FUNCTION, FunctionName(editor.FunctionIndex()));
    model.SetInteger(RequestField::ADDRESS, editor.VarAdrEdit.Value());
    model.SetInteger(RequestField::LENGTH, editor.VarLengthEdit.Value());
    model.SetFloat(RequestField::VALUE, editor.ValueToWrite());
    model.SetBoolean(RequestField::SWAP, editor.SwapCBox.checked);
    model.SetString(RequestField::NAME, name);
    model.SetString(RequestField::NAME_RESULT, editor.NameResult);
    // Beside the sixteen, as in a request: only what the function uses.
    StoreFunctionParameters(model, editor.FunctionIndex(), editor.Parameters());
    StoreTypedWrite(model, editor.TypedWriteToStore());
    return model;
}

namespace {

int ModelFunctionPosition(const QString& functionText) {
    const int position = FunctionPosition(functionText);
    return position >= 0 ? position : RequestFunctionPosition(functionText);
}

} // namespace

void LoadModelIntoEditor(const TRequestRecord& model, TRequestEditor& editor) {
    const int position = ModelFunctionPosition(model.AsString(RequestField::FUNCTION));
    // The function first, so that the length below is judged by its maximum.
    if (position >= 0)
        editor.SelectFunction(position);
    else
        editor.ApplyFunctionRules();
    // As stored: a number outside its field's range is refused by "Ok", never cut.
    editor.VarAdrEdit.ShowStored(QString::number(model.AsInteger(RequestField::ADDRESS)));
    editor.VarLengthEdit.ShowStored(QString::number(model.AsInteger(RequestField::LENGTH)));
    editor.ShowStoredValue(model.AsFloat(RequestField::VALUE), model.AsString(RequestField::VALUE));
    editor.LoadExtraFields(model, editor.FunctionIndex());
    editor.SwapCBox.checked = model.AsBoolean(RequestField::SWAP);
    editor.NameEdit = model.AsString(RequestField::NAME);
    editor.NameResult = model.AsString(RequestField::NAME_RESULT);
}
