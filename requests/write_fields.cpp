#include "requests/write_fields.h"

#include "requests/field_text.h"
#include "requests/function_codes.h"

namespace {

constexpr int kWriteAsWidth = 16;
constexpr int kWriteValueWidth = 4000;

} // namespace

bool TakesTypedWrite(int function) {
    return IsWriteFunction(function) || function == mbfcReadWriteNRegister;
}

bool TakesValueFormat(int function) {
    return function == mbfcWrite1Register || function == mbfcWriteNRegister ||
           function == mbfcReadWriteNRegister;
}

bool TakesValueList(int function) {
    return function == mbfcWriteNCoil || function == mbfcWriteNRegister ||
           function == mbfcReadWriteNRegister;
}

TypedWrite ReadTypedWrite(const TRequestRecord& record) {
    return {ReadWholeTextField(record.ExtraText(DeclaredFieldName(kWriteAsDeclaration))),
            ReadWholeTextField(record.ExtraText(DeclaredFieldName(kWriteValueDeclaration)))};
}

void StoreTypedWrite(TRequestRecord& record, const TypedWrite& write) {
    const bool typed = !write.writeAs.isEmpty();
    record.SetExtraText(kWriteAsDeclaration,
                        typed ? TextFieldText(write.writeAs, kWriteAsWidth) : QString());
    record.SetExtraText(kWriteValueDeclaration,
                        typed ? TextFieldText(write.writeValue, kWriteValueWidth) : QString());
}
