#pragma once

#include "results/value_formats.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

// The write side of the value formats: a value as the user types it, made into the registers a
// write sends, so that the read side's FormatValue shows the same value from them.

// A register write's format: every format the result columns show, plus a signed 16-bit word.
// The signed word stays out of ValueKind so the columns' menu and the settings file keep the
// formats they have; a write needs it because a word typed as -1 is no uint16.
struct WriteFormat {
    ValueFormat format;
    // Only with ValueKind::UInt16: the word read as -32768 to 32767.
    bool signedWord = false;

    bool operator==(const WriteFormat&) const = default;
};

// The read side's names plus "int16": "uint16", "int16", "int32-abcd", "float64-dcba", "ascii".
QString WriteFormatName(WriteFormat format);
// The format of a name, letter case ignored; nothing for an unknown name.
std::optional<WriteFormat> ParseWriteFormat(QStringView name);
// Every write format: uint16, int16, then the read side's others in its menu's order.
const std::vector<WriteFormat>& AllWriteFormats();
// The value at the first of `registers` as FormatValue shows it, int16 from -32768 to 32767.
QString FormatWriteValue(WriteFormat format, std::span<const std::uint16_t> registers,
                         const QString& decimalPoint);

// One write's limits: what one write of several registers or coils carries, 123 registers
// (ASCII two characters to each) or 1968 coils.
inline constexpr int kMaxAsciiCharacters = 2 * 123;
inline constexpr int kMaxListRegisters = 123;
inline constexpr int kMaxListCoils = 1968;

// The registers a value of `format` takes: 1, 2 or 4; for ASCII one per two characters of
// `text`, an odd last character taking a register of its own.
int WriteRegisterCount(WriteFormat format, QStringView text);

// What the value field takes, for the editor to show beside it: "-2147483648 to 2147483647",
// "-3.4028235E38 to 3.4028235E38, NaN, INF or -INF", "1 to 246 printable ASCII characters".
QString WriteRangeText(WriteFormat format, const QString& decimalPoint = QStringLiteral("."));

// The words a write sends, or the text that says why there are none; never part of a value.
using EncodedWords = std::variant<std::vector<std::uint16_t>, QString>;

// The registers of the value `text` in `format`, laid out in its word order:
// - integers: a whole number, sign optional, within the kind's range, nothing rounded;
// - floats: any finite decimal within the kind's range, rounded to the nearest float, with "."
//   or `decimalPoint` as separator and an
//   optional exponent; "NaN", "INF" and "-INF" in any letter case, as the results show them;
//   a value that is not 0 but too small for the kind is refused, as one too large is;
//   the largest value the results show for float64 (1.79769313486232E308) is its maximum,
//   although it lies a little beyond it, so every shown value can be written back;
// - ASCII: the characters as typed, spaces included, printable ASCII only (space to "~"), two
//   per register with the first in the high byte; an odd length ends with a 0 byte.
// Numbers may have blanks and tabs at both ends.
EncodedWords EncodeValue(WriteFormat format, const QString& text,
                         const QString& decimalPoint = QStringLiteral("."));

enum class WriteItems { Registers, Coils };

// A multiple write's values from "1|2|3", one per item: a register takes a whole number from
// -32768 to 65535 (negative numbers as their 16-bit two's complement, as the register grid
// takes them), a coil 0 or 1. Refusals name the value's place in the list.
EncodedWords EncodeValueList(WriteItems items, const QString& text);
