#include "results/result_utils.h"

#include "results/value_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

void SplitText(QStringView text, QStringList& list, bool clearFirst, QStringView separators) {
    if (clearFirst)
        list.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !separators.contains(text[i]))
            continue;
        if (i > start)
            list.append(text.sliced(start, i - start).toString());
        start = i + 1;
    }
}

std::uint16_t SwapWordBytes(std::uint16_t word) {
    return static_cast<std::uint16_t>((word << 8) | (word >> 8));
}

QString WordToBinary(int width, std::uint64_t value) {
    char digits[64];
    int count = 0;
    for (; value != 0; value >>= 1)
        digits[63 - count++] = (value & 1) != 0 ? '1' : '0';
    QString text;
    if (count < width)
        text.fill(u'0', width - count);
    return text + QLatin1String(digits + 64 - count, count);
}

namespace {

// A double carries 17 significant digits at most.
constexpr int kMaxDigits = 17;

// The first `wanted` significant digits of a value (rounded, trailing zeros dropped) and the
// decimal exponent of the first one.
struct Significant {
    char digits[kMaxDigits];
    int count = 0;
    int exponent = 0;

    QLatin1String Digits(int from, int to) const {
        return QLatin1String(digits + from, std::max(0, std::min(to, count) - from));
    }
};

Significant SignificantDigits(double magnitude, int wanted) {
    char buffer[40];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, wanted - 1)
                          .ptr;
    // d.ddddddde[+-]xx
    Significant significant;
    const char* p = buffer;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.')
            significant.digits[significant.count++] = *p;
    }
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, significant.exponent);
    while (significant.count > 1 && significant.digits[significant.count - 1] == '0')
        --significant.count;
    return significant;
}

QString FixedForm(const Significant& s, const QString& decimalPoint) {
    QString text;
    if (s.exponent < 0) {
        text = u'0' + decimalPoint + QString(-s.exponent - 1, u'0');
        return text + s.Digits(0, s.count);
    }
    const int integral = s.exponent + 1;
    text = s.Digits(0, integral);
    if (s.count <= integral)
        return text + QString(integral - s.count, u'0');
    return text + decimalPoint + s.Digits(integral, s.count);
}

QString ScientificForm(const Significant& s, const QString& decimalPoint) {
    QString text = s.Digits(0, 1);
    if (s.count > 1)
        text += decimalPoint + s.Digits(1, s.count);
    text += u'E';
    if (s.exponent < 0)
        text += u'-';
    return text + QStringLiteral("%1").arg(std::abs(s.exponent), 2, 10, QLatin1Char('0'));
}

} // namespace

QString GeneralNumberText(double value, int digits, const QString& decimalPoint) {
    if (value == 0)
        return QStringLiteral("0");
    digits = std::clamp(digits, 1, kMaxDigits);
    const Significant significant = SignificantDigits(std::fabs(value), digits);
    const bool fixed = significant.exponent < digits && significant.exponent >= -5;
    const QString text =
        fixed ? FixedForm(significant, decimalPoint) : ScientificForm(significant, decimalPoint);
    return value < 0 ? u'-' + text : text;
}

// The Float column reads as the float32 format columns do, "NaN" included.
QString GeneralFloatText(float value, const QString& decimalPoint) {
    return FloatText(static_cast<double>(value), kFloat32Digits, decimalPoint);
}
