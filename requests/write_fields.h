#pragma once

#include "requests/request_record.h"

#include <QString>
#include <QStringList>
#include <optional>

// How a write request puts its value on the wire, beyond the sixteen fields: in one of the
// value formats ("float32-abcd") across the registers it needs, or as a list of values, one per
// register or coil ("list"). Without them a write sends VALUE as it always did.
inline constexpr char kWriteAsDeclaration[] = "WRITE_AS:$16";
inline constexpr char kWriteValueDeclaration[] = "WRITE_VALUE:$4000";
inline constexpr char kWriteAsList[] = "list";

struct TypedWrite {
    QString writeAs;    // a write format's name, "list", or empty for VALUE as it always was
    QString writeValue; // the value as typed, or the list "1|2|3"
    bool operator==(const TypedWrite&) const = default;
};

// The writes and the read/write of registers: the functions a typed or listed write serves.
bool TakesTypedWrite(int function);
// A value in a format: the register writes (6, 16) and the read/write of registers.
bool TakesValueFormat(int function);
// A list of values, one an item: the multiple writes (15, 16) and the read/write of registers.
bool TakesValueList(int function);

TypedWrite ReadTypedWrite(const TRequestRecord& record);
// A record's typed or listed write when its function takes one (a run sends it, or refuses it
// when the function cannot); none otherwise, a write then sending VALUE.
std::optional<TypedWrite> SentTypedWrite(const TRequestRecord& record);
// What a typed or listed write sends, as the request grid shows it: "123.5 as float32-cdab",
// "11, 22, 33".
QString TypedWriteText(const TypedWrite& write);
// The items of a listed write as typed, "1|2|3" giving three.
QStringList ListedItems(const QString& writeValue);
// Whether `writeAs` names a list of values ("list", letter case ignored).
bool IsListWrite(const QString& writeAs);
// An empty `writeAs` removes both fields.
void StoreTypedWrite(TRequestRecord& record, const TypedWrite& write);
