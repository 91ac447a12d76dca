#include "requests/write_fields.h"

#include "requests/field_text.h"

#include <limits>

namespace {

constexpr int kWriteAsWidth = 16;
constexpr int kWriteValueWidth = 4000;
// A file's text is read whole: cut to the field's width it could name another format or
// another number, which the write must refuse rather than send.
constexpr int kWhole = std::numeric_limits<int>::max();

} // namespace

TypedWrite ReadTypedWrite(const TRequestRecord& record) {
    return {ReadTextField(record.ExtraText(DeclaredFieldName(kWriteAsDeclaration)), kWhole),
            ReadTextField(record.ExtraText(DeclaredFieldName(kWriteValueDeclaration)), kWhole)};
}

void StoreTypedWrite(TRequestRecord& record, const TypedWrite& write) {
    const bool typed = !write.writeAs.isEmpty();
    record.SetExtraText(kWriteAsDeclaration,
                        typed ? TextFieldText(write.writeAs, kWriteAsWidth) : QString());
    record.SetExtraText(kWriteValueDeclaration,
                        typed ? TextFieldText(write.writeValue, kWriteValueWidth) : QString());
}
