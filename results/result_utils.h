#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

// Name lists, stamp lists and answer texts are all joined by "|".
inline constexpr QStringView kListSeparator = u"|";

// Adds every maximal run of `text` that holds no character of `separators` to `list`, in
// order; empty runs are skipped, so "a||b|" gives "a" and "b".
void SplitText(QStringView text, QStringList& list, bool clearFirst,
               QStringView separators = kListSeparator);

// 0x1234 becomes 0x3412.
std::uint16_t SwapWordBytes(std::uint16_t word);

// The binary digits of `value`, most significant first and without leading zeros (the empty
// text for 0), left-padded with "0" to at least `width` characters.
QString WordToBinary(int width, std::uint64_t value);

// General format with at most `digits` significant digits (1 to 17): fixed while at most
// `digits` integral digits are needed and the value is not below 0.00001, else
// "d.dddE-dd" with at least two exponent digits. `value` must be finite.
QString GeneralNumberText(double value, int digits, const QString& decimalPoint);

// General format with at most 8 significant digits: fixed while at most 8 integral digits are
// needed and the value is not below 0.00001, else "d.dddE-dd" with at least two exponent
// digits; `decimalPoint` is the system's separator. NaN and infinities read "NaN", "INF", "-INF".
QString GeneralFloatText(float value, const QString& decimalPoint);
