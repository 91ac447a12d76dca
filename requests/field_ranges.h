#pragma once

#include "requests/request_record.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// The ranges of a request's fields as the editor keeps them, for every door that takes a
// request from outside: a value outside them is refused with a text that names the field and
// its range, never wrapped or cut onto the wire.
struct FieldRange {
    qint64 min;
    qint64 max;
};

inline constexpr FieldRange kSlaveRange{1, 255};
inline constexpr FieldRange kAddressRange{0, 90000};
inline constexpr FieldRange kPortRange{0, 65535};
// A coil write's VALUE, truncated toward zero: both transports then write the same state.
inline constexpr FieldRange kCoilValueRange{0, 1};

// 1 to 250 for the coil and input functions, 1 to 125 for the register functions.
FieldRange LengthRange(int function);

// "Slave 300 out of range (1 to 255)"; none when `value` lies in `range`.
std::optional<QString> OutOfRange(const QString& field, qint64 value, FieldRange range);

// The fields of one request that decide what goes on the wire.
struct RequestFields {
    int function = -1; // position of the function code, -1 when unknown
    qint64 slave = 0;
    qint64 address = 0;
    qint64 length = 0;
    double value = 0;
};

// The first field outside its range, as that text: an unknown function, then slave, address,
// length and, for writes, the value (a coil 0 or 1, a register any number with an integer).
std::optional<QString> RequestFieldError(const RequestFields& fields);

// A field of a stored request outside its range, for marking it where the request is shown.
struct RecordFieldError {
    RequestField field;
    QString text;
};

// Every field of `record` outside its range, PORT included; none for a request that runs.
std::vector<RecordFieldError> RecordFieldErrors(const TRequestRecord& record);
