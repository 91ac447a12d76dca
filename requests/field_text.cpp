#include "requests/field_text.h"

#include "requests/code_page.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

QStringView StripBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

QString ShownInMessage(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

namespace {

// Number texts are plain ASCII; anything else is not a number.
std::optional<std::string> AsciiNumberText(QStringView text) {
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    // One sign only: "+-5" is no number.
    if (ascii.size() > 1 && ascii.front() == '+' && (ascii[1] == '-' || ascii[1] == '+'))
        return std::nullopt;
    if (!ascii.empty() && ascii.front() == '+')
        ascii.erase(0, 1);
    return ascii;
}

template <typename Number>
std::optional<Number> ParseWhole(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// "d.ddddE+x" with 15 significant digits, split into digits without trailing zeros and the
// decimal exponent.
void SignificantDigits(double magnitude, std::string& digits, int& exponent) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    const std::string text(buffer);
    const std::size_t e = text.find('e');
    digits.assign(1, text.front()).append(text, 2, e - 2);
    exponent = std::stoi(text.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// Built by appending: g++ 12 at -O3 reports a false -Wrestrict on chains of string "+".
std::string FixedForm(const std::string& digits, int exponent) {
    std::string text;
    if (exponent < 0) {
        text.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
        return text;
    }
    const auto integral = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integral)
        return text.append(digits).append(integral - digits.size(), '0');
    return text.append(digits, 0, integral).append(1, '.').append(digits, integral);
}

std::string ExponentForm(const std::string& digits, int exponent) {
    std::string text(1, digits.front());
    if (digits.size() > 1)
        text.append(1, '.').append(digits, 1);
    return text.append(1, 'E').append(std::to_string(exponent));
}

// ASCII digits only, as the dates are written: QChar::isDigit would take any script's digits.
bool AsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool TwoDigits(QStringView text, int& value) {
    if (text.size() != 2 || !AsciiDigit(text[0]) || !AsciiDigit(text[1]))
        return false;
    value = (text[0].unicode() - u'0') * 10 + (text[1].unicode() - u'0');
    return true;
}

} // namespace

QString TextFieldText(const QString& value, int width) {
    QString text = FitToCodePage(value, width);
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString IntegerFieldText(int value) {
    return QString::number(value);
}

QString FloatFieldText(double value) {
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    std::string digits;
    int exponent = 0;
    SignificantDigits(std::fabs(value), digits, exponent);
    // Fixed notation while the integral digits fit the precision and the value is not tiny.
    const bool fixed = exponent < 15 && exponent >= -5;
    std::string text = fixed ? FixedForm(digits, exponent) : ExponentForm(digits, exponent);
    if (value < 0)
        text.insert(0, 1, '-');
    return QString::fromStdString(text);
}

QString BooleanFieldText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString DateTimeFieldText(const QDateTime& value) {
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString ReadTextField(const QString& fieldText, int width) {
    QStringView text = StripBlanks(fieldText);
    QString value;
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        value = text.sliced(1, text.size() - 2)
                    .toString()
                    .replace(QStringLiteral("\"\""), QStringLiteral("\""));
    else
        value = text.toString();
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0)
        value.truncate(nul);
    if (value.size() > width)
        value.truncate(width);
    return value;
}

QString ReadWholeTextField(const QString& fieldText) {
    return ReadTextField(fieldText, std::numeric_limits<int>::max());
}

std::optional<int> ReadIntegerField(const QString& fieldText) {
    const auto ascii = AsciiNumberText(StripBlanks(fieldText));
    return ascii ? ParseWhole<int>(*ascii) : std::nullopt;
}

std::optional<double> ReadFloatField(const QString& fieldText) {
    const auto ascii = AsciiNumberText(StripBlanks(fieldText));
    if (!ascii || ascii->empty())
        return std::nullopt;
    // from_chars also takes "inf" and "nan"; a field holds decimal numbers only.
    const std::size_t first = ascii->front() == '-' ? 1 : 0;
    if (first >= ascii->size() ||
        !(std::isdigit(static_cast<unsigned char>((*ascii)[first])) || (*ascii)[first] == '.'))
        return std::nullopt;
    const auto value = ParseWhole<double>(*ascii);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<bool> ReadBooleanField(const QString& fieldText) {
    const QStringView text = StripBlanks(fieldText);
    if (text.isEmpty())
        return std::nullopt;
    const auto number = ReadIntegerField(text.toString());
    return number.has_value() && *number != 0;
}

std::optional<QDateTime> ReadDateTimeField(const QString& fieldText) {
    const QStringView text = StripBlanks(fieldText);
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    const QChar dateSeparator = text[4];
    if ((dateSeparator != u'-' && dateSeparator != u'/') || text[7] != dateSeparator)
        return std::nullopt;
    int century = 0, years = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!TwoDigits(text.sliced(0, 2), century) || !TwoDigits(text.sliced(2, 2), years) ||
        !TwoDigits(text.sliced(5, 2), month) || !TwoDigits(text.sliced(8, 2), day))
        return std::nullopt;
    if (text.size() == 19) {
        const QChar timeSeparator = text[13];
        if (text[10] != u' ' || (timeSeparator != u':' && timeSeparator != u'-') ||
            text[16] != timeSeparator)
            return std::nullopt;
        if (!TwoDigits(text.sliced(11, 2), hour) || !TwoDigits(text.sliced(14, 2), minute) ||
            !TwoDigits(text.sliced(17, 2), second))
            return std::nullopt;
    }
    const int year = century * 100 + years;
    const QDate date(year, month, day);
    if (year < 1900 || year > 3999 || !date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute, second));
}
