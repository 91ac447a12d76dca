#pragma once

#include "requests/address_notation.h"
#include "requests/function_parameters.h"

#include <QString>
#include <QStringList>
#include <vector>

// One row of what a function after the eight item functions answered: an id (an object id, a
// sub-function, an address; may be empty), what the row is, and its value as text.
struct AnswerRow {
    QString id;
    QString item;
    QString value;
    bool operator==(const AnswerRow&) const = default;
};

// What the request shows from its answer text (`entries`, as the run stored them): a device
// identification one row per object; diagnostics the data words by the sub-function's name; a
// server id its id, run indicator and additional bytes as hex and text; an exception status its
// byte; a mask write the masks and the register's expected result, one character per bit from
// the highest: "0" or "1" where the write sets it, "x" where it keeps the register's own. An
// entry that is not what the function stores ends the rows. None for the item functions and the
// read/write of registers, which show registers.
std::vector<AnswerRow> AnswerRows(int function, const FunctionParameters& parameters,
                                  const QStringList& entries, AddressNotation notation,
                                  qint64 address);

// The standard name of a device identification object ("VendorName"); "Private object" from
// 0x80 on, "Reserved object" between.
QString DeviceObjectName(int id);

// The expected result of a mask write, as AnswerRows shows it.
QString MaskResultPattern(std::uint16_t andMask, std::uint16_t orMask);
