#pragma once

#include "checks/expectation.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

class TResultTable;

// One value expectation against the registers of a result row, read exactly: 64-bit integers
// whole (a double would merge neighbours past 2^53), floats in their own precision.

// The registers the expectation reads from its row on: the format's, or one per two characters
// of an expected ASCII text.
int RegistersNeeded(const ValueExpectation& expectation);

// Why the operands cannot be checked (naming the operand and what it takes); none when they can.
std::optional<QString> OperandError(const ValueExpectation& expectation);

// Whether `registers` (from the row's on, at least RegistersNeeded) hold the expected value.
// False for operands that OperandError refuses.
bool Holds(const ValueExpectation& expectation, std::span<const std::uint16_t> registers);

// The expectation without its row: "float32-cdab = 20.5", "int16 -10 to 10",
// "uint16 & 0x0008 = 0x0008", "ascii = "AB"".
QString ExpectedText(const ValueExpectation& expectation);

// The value read as the expectation reads it: "20.25" (with "." as decimal point), "0x000C" for
// a mask, the characters of an ASCII text.
QString ActualText(const ValueExpectation& expectation, std::span<const std::uint16_t> registers);

// An answer's registers as the result grid reads them: up to the first entry that is no
// number, each byte-swapped with SWAP.
std::vector<std::uint16_t> AnswerRegisters(const QString& answer, bool swap);

// The format in which column `column` of a result table reads its row: Word as int16; Bit, Hex
// and Binary as uint16; DWord as int32-cdab and Float as float32-cdab (the first register the
// low word); a format column as its format; any other column as the row's Word (Bit for coils).
WriteFormat ColumnExpectFormat(const TResultTable& table, int column);

// "Expect this value": value row `row` of the record's last answer, read in `format`, expected
// to stay what it is now; floats written with the fewest digits that give the same value back.
// The refusal when the answer does not carry the value or it cannot be expected.
std::variant<ValueExpectation, QString> ExpectHeldValue(const TRequestRecord& record, int row,
                                                        WriteFormat format);
