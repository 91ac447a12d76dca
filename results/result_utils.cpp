#include "results/result_utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    QString digits;
    for (; value != 0; value >>= 1)
        digits.prepend((value & 1) != 0 ? u'1' : u'0');
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), u'0'));
    return digits;
}

namespace {

constexpr int kFloatDigits = 8;

// The first 8 significant digits of `magnitude` (rounded, trailing zeros dropped) and the
// decimal exponent of the first one.
void SignificantDigits(double magnitude, std::string& digits, int& exponent) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", kFloatDigits - 1, magnitude);
    const std::string text(buffer);
    const std::size_t e = text.find('e');
    digits = text.substr(0, 1) + text.substr(2, e - 2);
    exponent = std::atoi(text.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

QString FixedForm(const std::string& digits, int exponent, const QString& decimalPoint) {
    if (exponent < 0) {
        const std::string zeros(static_cast<std::size_t>(-exponent - 1), '0');
        return u'0' + decimalPoint + QString::fromStdString(zeros + digits);
    }
    const auto integral = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integral)
        return QString::fromStdString(digits + std::string(integral - digits.size(), '0'));
    return QString::fromStdString(digits.substr(0, integral)) + decimalPoint +
           QString::fromStdString(digits.substr(integral));
}

QString ScientificForm(const std::string& digits, int exponent, const QString& decimalPoint) {
    QString text = QString::fromStdString(digits.substr(0, 1));
    if (digits.size() > 1)
        text += decimalPoint + QString::fromStdString(digits.substr(1));
    text += u'E';
    if (exponent < 0)
        text += u'-';
    return text + QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
}

} // namespace

QString GeneralFloatText(float value, const QString& decimalPoint) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    std::string digits;
    int exponent = 0;
    SignificantDigits(std::fabs(static_cast<double>(value)), digits, exponent);
    const bool fixed = exponent < kFloatDigits && exponent >= -5;
    const QString text = fixed ? FixedForm(digits, exponent, decimalPoint)
                               : ScientificForm(digits, exponent, decimalPoint);
    return value < 0 ? u'-' + text : text;
}
