#pragma once

#include "checks/expectation.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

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
