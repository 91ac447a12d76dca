#include "results/value_encoding.h"

#include "platform/translation.h"
#include "requests/field_text.h"
#include "results/result_utils.h"

#include <QStringList>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr WriteFormat kInt16{{ValueKind::UInt16}, true};
// Values the register grid takes for a word: both its unsigned and its signed reading.
constexpr std::int64_t kMinListWord = -32768;
constexpr std::int64_t kMaxListWord = 65535;

std::uint16_t Swapped(std::uint16_t word) {
    return static_cast<std::uint16_t>(word << 8 | word >> 8);
}

// The reverse of the read side's placement: the `count` low words of `bits`, the most
// significant first, put where `order` reads them.
std::vector<std::uint16_t> Placed(WordOrder order, std::uint64_t bits, int count) {
    const bool lowWordFirst = order == WordOrder::CDAB || order == WordOrder::DCBA;
    const bool swapBytes = order == WordOrder::BADC || order == WordOrder::DCBA;
    std::vector<std::uint16_t> words(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto word = static_cast<std::uint16_t>(bits >> (16 * (count - 1 - i)));
        words[static_cast<std::size_t>(lowWordFirst ? count - 1 - i : i)] =
            swapBytes ? Swapped(word) : word;
    }
    return words;
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

QString Shown(QStringView text) {
    return ShownInMessage(text.toString());
}

QString RangeText(const QString& min, const QString& max) {
    return Translate("%1 to %2").arg(min, max);
}

QString OutOfRangeText(QStringView text, const QString& min, const QString& max) {
    return Translate("%1 %2 out of range (%3 to %4)")
        .arg(Translate("Value"), Shown(text), min, max);
}

struct IntegerRange {
    std::uint64_t lowestMagnitude; // of the most negative value; 0 for unsigned kinds
    std::uint64_t max;

    QString MinText() const {
        return lowestMagnitude == 0 ? QStringLiteral("0")
                                    : u'-' + QString::number(quint64{lowestMagnitude});
    }
    QString MaxText() const { return QString::number(quint64{max}); }
};

constexpr std::uint64_t kTwoPow31 = std::uint64_t{1} << 31;
constexpr std::uint64_t kTwoPow63 = std::uint64_t{1} << 63;

std::optional<IntegerRange> IntegerRangeOf(WriteFormat format) {
    if (format.signedWord)
        return IntegerRange{0x8000, 0x7FFF};
    switch (format.format.kind) {
    case ValueKind::UInt16:
        return IntegerRange{0, 0xFFFF};
    case ValueKind::Int32:
        return IntegerRange{kTwoPow31, kTwoPow31 - 1};
    case ValueKind::UInt32:
        return IntegerRange{0, 0xFFFFFFFF};
    case ValueKind::Int64:
        return IntegerRange{kTwoPow63, kTwoPow63 - 1};
    case ValueKind::UInt64:
        return IntegerRange{0, std::numeric_limits<std::uint64_t>::max()};
    case ValueKind::Float32:
    case ValueKind::Float64:
    case ValueKind::Ascii:
        break;
    }
    return std::nullopt;
}

// The two's complement bits of a whole number in `range`; nothing for any other text. The
// magnitude is read into 64 bits with a check at every digit, so no text overflows.
std::optional<std::uint64_t> WholeNumberBits(QStringView text, IntegerRange range) {
    text = StripBlanks(text);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    const std::uint64_t limit = negative ? range.lowestMagnitude : range.max;
    std::uint64_t magnitude = 0;
    for (const QChar c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c.unicode() - u'0');
        if (digit > limit || magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? 0 - magnitude : magnitude;
}

QString WholeNumberRefusal(QStringView text, IntegerRange range) {
    return Translate("\"%1\" is not a whole number from %2 to %3")
        .arg(Shown(StripBlanks(text)), range.MinText(), range.MaxText());
}

EncodedWords EncodeInteger(WriteFormat format, IntegerRange range, QStringView text) {
    const std::optional<std::uint64_t> bits = WholeNumberBits(text, range);
    if (!bits)
        return WholeNumberRefusal(text, range);
    return Placed(format.format.order, *bits, RegisterCount(format.format));
}

// A decimal text "[+-]digits[.digits][(e|E)[+-]digits]" as from_chars reads it (no "+"), and
// the power of ten of its first non-zero digit, which tells a value too large for a float from
// one too small for it.
struct Decimal {
    std::string chars;
    bool negative = false;
    // Whether a digit is not 0: the value is not 0, whatever a float makes of it.
    bool nonZero = false;
    long long leadingExponent = 0;
};

// The exponent's digits after "e", saturated: beyond the cap every float overflows or
// rounds to 0 alike. Nothing when there are none.
std::optional<long long> ReadExponent(QStringView text, std::string& chars) {
    constexpr long long kExponentCap = 100000;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) {
        chars += static_cast<char>(text.front().unicode());
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    long long exponent = 0;
    for (const QChar c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        chars += static_cast<char>(c.unicode());
        exponent = std::min(exponent * 10 + (c.unicode() - u'0'), kExponentCap);
    }
    return negative ? -exponent : exponent;
}

std::optional<Decimal> ReadDecimal(QStringView text) {
    Decimal decimal;
    decimal.negative = text.startsWith(u'-');
    if (decimal.negative || text.startsWith(u'+'))
        text = text.sliced(1);
    if (decimal.negative)
        decimal.chars += '-';
    long long integerDigits = 0;
    long long fractionDigits = 0;
    // Where the first non-zero digit is: n for the n-th integer digit, -n for the n-th after
    // the point.
    std::optional<long long> leading;
    bool point = false;
    qsizetype i = 0;
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == u'.' && !point)); ++i) {
        decimal.chars += static_cast<char>(text[i].unicode());
        if (text[i] == u'.')
            point = true;
        else if (point)
            ++fractionDigits;
        else
            ++integerDigits;
        if (!leading && text[i] != u'0' && text[i] != u'.')
            leading = point ? -fractionDigits : integerDigits;
    }
    if (integerDigits + fractionDigits == 0)
        return std::nullopt;
    long long exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        decimal.chars += 'e';
        const std::optional<long long> read = ReadExponent(text.sliced(i + 1), decimal.chars);
        if (!read)
            return std::nullopt;
        exponent = *read;
    } else if (i != text.size()) {
        return std::nullopt;
    }
    decimal.nonZero = leading.has_value();
    if (leading)
        decimal.leadingExponent = (*leading > 0 ? integerDigits - *leading : *leading) + exponent;
    return decimal;
}

template <typename Float>
struct FloatTraits;

template <>
struct FloatTraits<float> {
    using Bits = std::uint32_t;
    static constexpr ValueKind kKind = ValueKind::Float32;
};

template <>
struct FloatTraits<double> {
    using Bits = std::uint64_t;
    static constexpr ValueKind kKind = ValueKind::Float64;
};

template <typename Float>
std::uint64_t FloatBits(Float value) {
    return std::bit_cast<typename FloatTraits<Float>::Bits>(value);
}

// The largest value as the results show it, taken from the read side so both agree.
template <typename Float>
QString ShownMax(const QString& decimalPoint) {
    const ValueFormat format{FloatTraits<Float>::kKind};
    const std::vector<std::uint16_t> words =
        Placed(format.order, FloatBits(std::numeric_limits<Float>::max()), RegisterCount(format));
    return FormatValue(format, words, decimalPoint);
}

// A value too large for Float, unless the results show Float's maximum as it: that text is
// rounded up past the maximum, and must still write the value it was read from.
template <typename Float>
std::optional<Float> ShownMaximum(const Decimal& decimal) {
    const std::string max = ShownMax<Float>(QStringLiteral(".")).toStdString();
    long double value = 0;
    long double shown = 0;
    const char* end = decimal.chars.data() + decimal.chars.size();
    if (std::from_chars(decimal.chars.data(), end, value).ec != std::errc() ||
        std::from_chars(max.data(), max.data() + max.size(), shown).ec != std::errc() ||
        std::fabs(value) > shown)
        return std::nullopt;
    const Float largest = std::numeric_limits<Float>::max();
    return decimal.negative ? -largest : largest;
}

template <typename Float>
std::optional<Float> SpecialValue(QStringView text) {
    if (text.compare(u"NaN", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<Float>::quiet_NaN();
    if (text.compare(u"INF", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<Float>::infinity();
    if (text.compare(u"-INF", Qt::CaseInsensitive) == 0)
        return -std::numeric_limits<Float>::infinity();
    return std::nullopt;
}

template <typename Float>
EncodedWords EncodeFloat(WriteFormat format, QStringView typed, const QString& decimalPoint) {
    const QStringView text = StripBlanks(typed);
    const auto words = [&](Float value) {
        return Placed(format.format.order, FloatBits(value), RegisterCount(format.format));
    };
    if (const std::optional<Float> special = SpecialValue<Float>(text))
        return words(*special);
    QString dotted = text.toString();
    if (!decimalPoint.isEmpty() && decimalPoint != QStringLiteral("."))
        dotted.replace(decimalPoint, QStringLiteral("."));
    const std::optional<Decimal> decimal = ReadDecimal(dotted);
    if (!decimal)
        return Translate("\"%1\" is not a number").arg(Shown(text));
    Float value = 0;
    const char* end = decimal->chars.data() + decimal->chars.size();
    const bool read = std::from_chars(decimal->chars.data(), end, value).ec == std::errc();
    if (read && (value != 0 || !decimal->nonZero))
        return words(value);
    // Too close to 0 for the format (from_chars gives 0 or refuses it): 0 is not what was typed.
    if (decimal->leadingExponent < 0)
        return Translate("\"%1\" is too small for %2: it would be written as 0")
            .arg(Shown(text), WriteFormatName(format));
    if (const std::optional<Float> largest = ShownMaximum<Float>(*decimal))
        return words(*largest);
    const QString max = ShownMax<Float>(decimalPoint);
    return OutOfRangeText(text, u'-' + max, max);
}

// "U+0009" for a character a message cannot show, "\"é\" (U+00E9)" for the others.
QString CharacterName(char32_t c) {
    const QString code =
        QStringLiteral("U+") + QString::number(c, 16).toUpper().rightJustified(4, u'0');
    if (QChar::category(c) == QChar::Other_Control)
        return code;
    return Translate("\"%1\" (%2)").arg(QString::fromUcs4(&c, 1), code);
}

EncodedWords EncodeAscii(const QString& text) {
    if (text.isEmpty())
        return Translate("No characters to write");
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters[i] < 0x20 || characters[i] > 0x7E)
            return Translate("Character %1 of the text, %2, is not printable ASCII")
                .arg(QString::number(i + 1), CharacterName(characters[i]));
    }
    if (characters.size() > kMaxAsciiCharacters)
        return Translate("The text has %1 characters, more than the %2 one write takes")
            .arg(QString::number(characters.size()), QString::number(kMaxAsciiCharacters));
    std::vector<std::uint16_t> words((characters.size() + 1) / 2, 0);
    for (qsizetype i = 0; i < characters.size(); ++i)
        words[static_cast<std::size_t>(i / 2)] |=
            static_cast<std::uint16_t>(characters[i] << (i % 2 == 0 ? 8 : 0));
    return words;
}

using ListItem = std::variant<std::uint16_t, QString>;

ListItem EncodeListItem(WriteItems items, QStringView item) {
    if (items == WriteItems::Coils) {
        const QStringView value = StripBlanks(item);
        if (value == u"0" || value == u"1")
            return static_cast<std::uint16_t>(value == u"1");
        return Translate("\"%1\" is not 0 or 1").arg(Shown(value));
    }
    const IntegerRange range{static_cast<std::uint64_t>(-kMinListWord), kMaxListWord};
    if (const std::optional<std::uint64_t> bits = WholeNumberBits(item, range))
        return static_cast<std::uint16_t>(*bits);
    return WholeNumberRefusal(item, range);
}

} // namespace

QString WriteFormatName(WriteFormat format) {
    return format.signedWord ? QStringLiteral("int16") : ValueFormatName(format.format);
}

std::optional<WriteFormat> ParseWriteFormat(QStringView name) {
    const std::vector<WriteFormat>& formats = AllWriteFormats();
    const auto found = std::find_if(formats.begin(), formats.end(), [&](WriteFormat format) {
        return name.compare(WriteFormatName(format), Qt::CaseInsensitive) == 0;
    });
    return found == formats.end() ? std::nullopt : std::optional<WriteFormat>(*found);
}

const std::vector<WriteFormat>& AllWriteFormats() {
    static const std::vector<WriteFormat> formats = [] {
        std::vector<WriteFormat> all;
        for (const ValueFormat& format : AllValueFormats()) {
            all.push_back({format});
            if (format.kind == ValueKind::UInt16)
                all.push_back(kInt16);
        }
        return all;
    }();
    return formats;
}

QString FormatWriteValue(WriteFormat format, std::span<const std::uint16_t> registers,
                         const QString& decimalPoint) {
    if (format.signedWord)
        return QString::number(static_cast<std::int16_t>(ValueBits(format.format, registers)));
    return FormatValue(format.format, registers, decimalPoint);
}

int WriteRegisterCount(WriteFormat format, QStringView text) {
    if (format.format.kind == ValueKind::Ascii)
        return static_cast<int>((text.size() + 1) / 2);
    return RegisterCount(format.format);
}

QString WriteRangeText(WriteFormat format, const QString& decimalPoint) {
    QString max;
    switch (format.format.kind) {
    case ValueKind::Float32:
        max = ShownMax<float>(decimalPoint);
        break;
    case ValueKind::Float64:
        max = ShownMax<double>(decimalPoint);
        break;
    case ValueKind::Ascii:
        return Translate("1 to %1 printable ASCII characters")
            .arg(QString::number(kMaxAsciiCharacters));
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::UInt64:
        const IntegerRange range = *IntegerRangeOf(format);
        return RangeText(range.MinText(), range.MaxText());
    }
    return Translate("%1 to %2, NaN, INF or -INF").arg(u'-' + max, max);
}

EncodedWords EncodeValue(WriteFormat format, const QString& text, const QString& decimalPoint) {
    switch (format.format.kind) {
    case ValueKind::Float32:
        return EncodeFloat<float>(format, text, decimalPoint);
    case ValueKind::Float64:
        return EncodeFloat<double>(format, text, decimalPoint);
    case ValueKind::Ascii:
        return EncodeAscii(text);
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::UInt64:
        break;
    }
    return EncodeInteger(format, *IntegerRangeOf(format), text);
}
EncodedWords EncodeValueList(WriteItems items, const QString& text) {
    if (StripBlanks(text).isEmpty())
        return Translate("No value to write");
    const QStringList values = text.split(kListSeparator.toString());
    const int max = items == WriteItems::Coils ? kMaxListCoils : kMaxListRegisters;
    if (values.size() > max)
        return Translate("%1 values, more than the %2 one write takes")
            .arg(QString::number(values.size()), QString::number(max));
    std::vector<std::uint16_t> words;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const ListItem item = EncodeListItem(items, values[i]);
        if (const QString* refusal = std::get_if<QString>(&item))
            return Translate("Value %1 of the list: %2").arg(QString::number(i + 1), *refusal);
        words.push_back(std::get<std::uint16_t>(item));
    }
    return words;
}
