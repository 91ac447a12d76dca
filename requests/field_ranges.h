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
// What the wire carries: the editor's address field goes to 90000, but nothing past 65535 is
// sent, where 16 bits would wrap it onto another register.
inline constexpr FieldRange kAddressRange{0, 65535};
inline constexpr FieldRange kPortRange{0, 65535};
// A coil write's VALUE, truncated toward zero: both transports then write the same state.
inline constexpr FieldRange kCoilValueRange{0, 1};
// A register's VALUE: a whole number, negative numbers as their 16-bit two's complement.
inline constexpr FieldRange kRegisterValueRange{-32768, 65535};

// A single write sends one item whatever LENGTH holds; the editor leaves that field off. Of
// the functions after the item functions only the read/write of registers reads a count.
bool UsesLength(int function);

// 1 to 250 for the coil and input reads, 1 to 1968 for a write of coils, 1 to 125 for the
// register reads and 1 to 123 for a write of registers: what one request carries.
FieldRange LengthRange(int function);

// Why `value` cannot be a register's value: not a number, not whole, or outside
// kRegisterValueRange ("Value 70000 out of range (-32768 to 65535)"); none when it can.
std::optional<QString> RegisterValueError(const QString& field, double value);

// Why `count` items from `address` run past the last address, 65535; none when they do not.
std::optional<QString> AddressSpanError(qint64 address, qint64 count);

// "Slave 300 out of range (1 to 255)"; none when `value` lies in `range`.
std::optional<QString> OutOfRange(const QString& field, qint64 value, FieldRange range);

// The fields of one request that decide what goes on the wire.
struct RequestFields {
    int function = -1; // position of the function code, -1 when unknown
    qint64 slave = 0;
    qint64 address = 0;
    qint64 length = 0;
    // VALUE; none when the request holds none.
    std::optional<double> value = 0.0;
    // A typed or listed write sends its own value in place of VALUE, and its own count of
    // items: its checks judge both.
    bool typedWrite = false;
    // Of the diagnostics only the echo (0) sends VALUE.
    qint64 subFunction = 0;
};

// The first field outside its range, as that text: an unknown function, then slave, address,
// length, the items running past the last address and, where VALUE goes on the wire, the value
// (a coil 0 or 1, a register a whole number from -32768 to 65535, never missing).
std::optional<QString> RequestFieldError(const RequestFields& fields);

// VALUE as the record holds it; none when it is blank.
std::optional<double> RecordValue(const TRequestRecord& record);

// The fields of `record` as RequestFieldError judges them; a blank VALUE is none.
RequestFields RecordFields(const TRequestRecord& record);

// A field of a stored request outside its range, for marking it where the request is shown.
struct RecordFieldError {
    RequestField field;
    QString text;
};

// The first of SLAVE, ADDRESS and LENGTH that the request's function uses and whose text is
// there but no whole number ("abc", "99999999999"): it would read as 0, a target nobody named.
std::optional<RecordFieldError> UnreadableNumberField(const TRequestRecord& record);

// Every field of `record` outside its range, PORT included; none for a request that runs.
std::vector<RecordFieldError> RecordFieldErrors(const TRequestRecord& record);
