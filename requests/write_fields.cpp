#include "requests/write_fields.h"

#include "platform/translation.h"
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

std::optional<TypedWrite> SentTypedWrite(const TRequestRecord& record) {
    TypedWrite write = ReadTypedWrite(record);
    const int function = RequestFunctionPosition(record.AsString(RequestField::FUNCTION));
    if (write.writeAs.isEmpty() || !TakesTypedWrite(function))
        return std::nullopt;
    return write;
}

bool IsListWrite(const QString& writeAs) {
    return writeAs.compare(QLatin1String(kWriteAsList), Qt::CaseInsensitive) == 0;
}

QStringList ListedItems(const QString& writeValue) {
    return writeValue.split(QLatin1Char('|'));
}

QString TypedWriteText(const TypedWrite& write) {
    if (IsListWrite(write.writeAs))
        return ListedItems(write.writeValue).join(QStringLiteral(", "));
    return Translate("%1 as %2").arg(write.writeValue, write.writeAs);
}

void StoreTypedWrite(TRequestRecord& record, const TypedWrite& write) {
    const bool typed = !write.writeAs.isEmpty();
    record.SetExtraText(kWriteAsDeclaration,
                        typed ? TextFieldText(write.writeAs, kWriteAsWidth) : QString());
    record.SetExtraText(kWriteValueDeclaration,
                        typed ? TextFieldText(write.writeValue, kWriteValueWidth) : QString());
}
