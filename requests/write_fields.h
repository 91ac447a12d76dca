#pragma once

#include "requests/request_record.h"

#include <QString>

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

TypedWrite ReadTypedWrite(const TRequestRecord& record);
// An empty `writeAs` removes both fields.
void StoreTypedWrite(TRequestRecord& record, const TypedWrite& write);
