#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The ranges of a request's fields as the editor keeps them, for every door that takes a
// request from outside: a value outside them is refused with a text that names the field and
// its range, never wrapped or cut onto the wire.
struct FieldRange {
    qint64 min;
    qint64 max;
};

inline constexpr FieldRange kSlaveRange{1, 255};
inline constexpr FieldRange kAddressRange{0, 90000};

// 1 to 250 for the coil and input functions, 1 to 125 for the register functions.
FieldRange LengthRange(int function);

// "Slave 300 out of range (1 to 255)"; none when `value` lies in `range`.
std::optional<QString> OutOfRange(const QString& field, qint64 value, FieldRange range);

// The first of slave, address and length that lies outside its range, as that text.
std::optional<QString> RequestFieldError(int function, qint64 slave, qint64 address, qint64 length);
