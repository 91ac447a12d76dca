#include "requests/request_editor.h"
#include "requests/request_file.h"
#include "requests/request_models.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Hand-edited or damaged model files: every load ends in models or a message, every model fills
// the editor within its fields' ranges, and a model saved from that editor is written and read
// back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    RequestFileContent file;
    try {
        file = ParseRequestFile(content);
    } catch (const RequestFileError&) {
        return 0;
    }
    for (const TRequestRecord& model : file.records) {
        TRequestEditor editor;
        LoadModelIntoEditor(model, editor);
        for (const TNumberField* field :
             {&editor.VarAdrEdit, &editor.VarLengthEdit, &editor.ValueEdit}) {
            if (field->Value() < field->Minimum() || field->Value() > field->Maximum())
                std::abort();
        }
        const TRequestRecord saved = ModelFromEditor(editor, editor.NameEdit);
        if (ParseRequestFile(FormatRequestFile({saved})).records != QList<TRequestRecord>{saved})
            std::abort();
    }
    return 0;
}
