#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Readings of the registers of a result row beyond the table's fixed columns, the way devices
// store values: unsigned 16-bit, 32- and 64-bit integers and floats in four orders, and ASCII.
// One set of names serves the window, the settings file and the command line.

enum class ValueKind { UInt16, Int32, UInt32, Float32, Int64, UInt64, Float64, Ascii };

// Where the value's bytes sit in its registers, A being the most significant byte:
// ABCD high word first (as the Modbus standard sends words), CDAB low word first (as the
// table's DWord), BADC and DCBA the same two with the bytes of every register swapped.
enum class WordOrder { ABCD, CDAB, BADC, DCBA };

struct ValueFormat {
    ValueKind kind = ValueKind::UInt16;
    // Only 32- and 64-bit kinds have an order.
    WordOrder order = WordOrder::ABCD;

    bool operator==(const ValueFormat&) const = default;
};

// "uint16", "int32-abcd", "float64-dcba", "ascii".
QString ValueFormatName(ValueFormat format);
// The format of a name, letter case ignored; nothing for an unknown name.
std::optional<ValueFormat> ParseValueFormat(QStringView name);
// Every format, in the order a menu offers them.
const std::vector<ValueFormat>& AllValueFormats();
// 1, 2 or 4.
int RegisterCount(ValueFormat format);

// Float digits: the table's Float shows 8, a double carries 15 reliably.
inline constexpr int kFloat32Digits = 8;
inline constexpr int kFloat64Digits = 15;

// A float in the general format with at most `digits` significant digits; "NaN", "INF", "-INF".
QString FloatText(double value, int digits, const QString& decimalPoint);

// The value that starts at the first of `registers`, each register as the device sent it;
// registers past the end of the span count as 0. Floats use `decimalPoint` and show "NaN",
// "INF" and "-INF"; ASCII shows the two characters of the first register, high byte first,
// with "." for a byte that is not printable.
QString FormatValue(ValueFormat format, std::span<const std::uint16_t> registers,
                    const QString& decimalPoint);

// The value's bits as `format` orders them, most significant first: an integer's two's
// complement, a float's IEEE bits, the first register for ASCII. Registers past the end count
// as 0.
std::uint64_t ValueBits(ValueFormat format, std::span<const std::uint16_t> registers);

// The same value as a number, for plotting: none for ASCII. Integers past 2^53 lose their
// lowest digits; floats may be NaN or infinite.
std::optional<double> NumericValue(ValueFormat format, std::span<const std::uint16_t> registers);

// A comma-separated list of names, in order and without repeats; names that are no format
// go to `unknown` when given, and are left out.
std::vector<ValueFormat> ReadValueFormatList(QStringView text, QStringList* unknown = nullptr);
QString ValueFormatListText(std::span<const ValueFormat> formats);
