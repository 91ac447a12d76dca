#include "results/value_encoding.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Words = std::vector<std::uint16_t>;

const char* const kOrders[] = {"abcd", "cdab", "badc", "dcba"};

// "int32" gives its four orders, a single-register kind itself.
std::vector<WriteFormat> FormatsOfKind(const QString& kind) {
    if (const std::optional<WriteFormat> format = ParseWriteFormat(kind))
        return {*format};
    std::vector<WriteFormat> formats;
    for (const char* order : kOrders) {
        const std::optional<WriteFormat> format =
            ParseWriteFormat(kind + u'-' + QLatin1String(order));
        EXPECT_TRUE(format) << kind.toStdString() << '-' << order;
        if (format)
            formats.push_back(*format);
    }
    return formats;
}

std::string Name(WriteFormat format) {
    return WriteFormatName(format).toStdString();
}

// The words of an encoding that must succeed, failing the test with its refusal otherwise.
Words Encoded(WriteFormat format, const QString& text, const QString& point = ".") {
    const EncodedWords encoded = EncodeValue(format, text, point);
    if (const QString* refusal = std::get_if<QString>(&encoded)) {
        ADD_FAILURE() << Name(format) << " \"" << text.toStdString()
                      << "\": " << refusal->toStdString();
        return {};
    }
    return std::get<Words>(encoded);
}

QString Refusal(const EncodedWords& encoded) {
    const QString* refusal = std::get_if<QString>(&encoded);
    return refusal ? *refusal : QStringLiteral("<encoded>");
}

QString Repeated(const char* item, int times, char16_t separator = u'|') {
    QStringList items;
    for (int i = 0; i < times; ++i)
        items << QString::fromUtf8(item);
    return items.join(QChar(separator));
}

} // namespace

// The read side is the judge: what a write sends must show as the value typed, in every order.
TEST(ValueEncoding, TheResultsShowTheValueWritten) {
    const struct {
        const char* kind;
        const char* text;
        const char* shown;
        const char* point = ".";
    } cases[] = {
        {"uint16", "0", "0"},
        {"uint16", "65535", "65535"},
        {"uint16", " 7\t", "7"},
        {"uint16", "+12", "12"},
        {"uint16", "-0", "0"},
        {"uint16", "0042", "42"},
        // The results read a single register unsigned: a signed word shows as its other form.
        {"int16", "-1", "65535"},
        {"int16", "-32768", "32768"},
        {"int16", "32767", "32767"},
        {"int32", "-1", "-1"},
        {"int32", "-2147483648", "-2147483648"},
        {"int32", "2147483647", "2147483647"},
        {"int32", "65536", "65536"},
        {"uint32", "4294967295", "4294967295"},
        {"uint32", "0", "0"},
        {"int64", "-9223372036854775808", "-9223372036854775808"},
        {"int64", "9223372036854775807", "9223372036854775807"},
        {"int64", "9007199254740993", "9007199254740993"},
        {"int64", "-1", "-1"},
        {"uint64", "18446744073709551615", "18446744073709551615"},
        {"uint64", "9007199254740993", "9007199254740993"},
        {"uint64", "0", "0"},
        {"float32", "0.1", "0.1"},
        {"float32", "-2.5", "-2.5"},
        {"float32", "-2,5", "-2,5", ","},
        {"float32", "-2.5", "-2,5", ","},
        {"float32", ".5", "0.5"},
        {"float32", "-1.5E3", "-1500"},
        {"float32", "16777217", "16777216"},
        {"float32", "1e-45", "1.4012985E-45"},
        {"float32", "3.4028235E38", "3.4028235E38"},
        {"float32", "-3.4028235E38", "-3.4028235E38"},
        {"float32", "NaN", "NaN"},
        {"float32", "inf", "INF"},
        {"float32", "-INF", "-INF"},
        {"float64", "0.1", "0.1"},
        {"float64", " 1e20 ", "1E20"},
        {"float64", "9007199254740993", "9.00719925474099E15"},
        {"float64", "4.9406564584124654E-324", "4.94065645841247E-324"},
        {"float64", "0e-400", "0"},
        {"float64", "1.79769313486232E308", "1.79769313486232E308"},
        {"float64", "-1.79769313486232E308", "-1.79769313486232E308"},
        {"float64", "1.7976931348623157e308", "1.79769313486232E308"},
        {"float64", "nan", "NaN"},
        {"float64", "INF", "INF"},
        {"float64", "-inf", "-INF"},
        {"ascii", "AB", "AB"},
        {"ascii", " ~", " ~"},
        {"ascii", "A", "A."},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QString point = QString::fromLatin1(c.point);
        for (const WriteFormat format : FormatsOfKind(QString::fromLatin1(c.kind))) {
            const Words words = Encoded(format, text, point);
            EXPECT_EQ(FormatValue(format.format, words, point), QString::fromLatin1(c.shown))
                << Name(format) << " \"" << c.text << '"';
            EXPECT_EQ(words.size(), static_cast<std::size_t>(WriteRegisterCount(format, text)))
                << Name(format) << " \"" << c.text << '"';
        }
    }
}

TEST(ValueEncoding, ZeroKeepsItsSign) {
    for (const char* kind : {"float32", "float64"}) {
        for (const WriteFormat format : FormatsOfKind(QString::fromLatin1(kind))) {
            for (const char* text : {"-0.0", "-0e-400", "0", "0.000"}) {
                const std::optional<double> value =
                    NumericValue(format.format, Encoded(format, QString::fromLatin1(text)));
                ASSERT_TRUE(value);
                EXPECT_EQ(*value, 0.0) << Name(format) << ' ' << text;
                EXPECT_EQ(std::signbit(*value), text[0] == '-') << Name(format) << ' ' << text;
            }
        }
    }
}

// Whatever the results show can be typed back and shows the same again.
TEST(ValueEncoding, EveryShownValueWritesBack) {
    std::vector<Words> patterns = {
        {0x0000, 0x0000, 0x0000, 0x0000}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        {0x8000, 0x0000, 0x0000, 0x0000}, {0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF},
        {0x7F7F, 0xFFFF, 0x7F7F, 0xFFFF}, {0xFFFF, 0x7F7F, 0xFFFF, 0x7F7F},
        {0x7FEF, 0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF, 0xEFFF},
        {0xFFEF, 0xFFFF, 0xFFFF, 0xFFFF}, {0x0000, 0x0001, 0x0000, 0x0001},
        {0x0100, 0x0000, 0x0000, 0x0100}, {0x7FC0, 0x0001, 0x7FF8, 0x0000},
        {0xFF80, 0x0000, 0xFFF0, 0x0000}, {0x4142, 0x0041, 0x7F20, 0xC37E},
    };
    // And a spread of arbitrary bits, the same every run.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 300; ++i) {
        Words words;
        for (int j = 0; j < 4; ++j) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            words.push_back(static_cast<std::uint16_t>(state >> 48));
        }
        patterns.push_back(words);
    }
    for (const WriteFormat format : AllWriteFormats()) {
        if (format.signedWord)
            continue; // no column shows it
        for (const Words& registers : patterns) {
            const QString shown = FormatValue(format.format, registers, QStringLiteral("."));
            EXPECT_EQ(FormatValue(format.format, Encoded(format, shown), QStringLiteral(".")),
                      shown)
                << Name(format);
        }
    }
}

// Two characters a register, the first in the high byte; an odd length ends with a 0 byte.
TEST(ValueEncoding, AsciiPacksTwoCharactersARegister) {
    const WriteFormat ascii = *ParseWriteFormat(u"ascii");
    const struct {
        QString text;
        Words words;
    } cases[] = {
        {"AB", {0x4142}},
        {"ABC", {0x4142, 0x4300}},
        {" a b ", {0x2061, 0x2062, 0x2000}},
        {"~", {0x7E00}},
        {QString(246, u'z'), Words(123, 0x7A7A)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encoded(ascii, c.text), c.words) << c.text.toStdString();
}

TEST(ValueEncoding, RefusalsSayWhyAndSendNothing) {
    const struct {
        const char* format;
        QString text;
        const char* refusal;
        const char* point = ".";
    } cases[] = {
        {"uint16", "65536", "\"65536\" is not a whole number from 0 to 65535"},
        {"uint16", "-1", "\"-1\" is not a whole number from 0 to 65535"},
        {"int16", "32768", "\"32768\" is not a whole number from -32768 to 32767"},
        {"int16", "-32769", "\"-32769\" is not a whole number from -32768 to 32767"},
        {"int32-abcd", "2147483648",
         "\"2147483648\" is not a whole number from -2147483648 to 2147483647"},
        {"int32-abcd", "2.0", "\"2.0\" is not a whole number from -2147483648 to 2147483647"},
        {"int32-abcd", "1e3", "\"1e3\" is not a whole number from -2147483648 to 2147483647"},
        {"int32-abcd", " ", "\"\" is not a whole number from -2147483648 to 2147483647"},
        {"int32-abcd", "+-1", "\"+-1\" is not a whole number from -2147483648 to 2147483647"},
        {"int32-abcd", "1 2", "\"1 2\" is not a whole number from -2147483648 to 2147483647"},
        {"int32-abcd", QString::fromUtf8("\u0663"),
         "\"\u0663\" is not a whole number from -2147483648 to 2147483647"},
        {"uint32-dcba", "4294967296", "\"4294967296\" is not a whole number from 0 to 4294967295"},
        {"int64-cdab", "9223372036854775808",
         "\"9223372036854775808\" is not a whole number from -9223372036854775808 to "
         "9223372036854775807"},
        {"int64-cdab", "-9223372036854775809",
         "\"-9223372036854775809\" is not a whole number from -9223372036854775808 to "
         "9223372036854775807"},
        {"uint64-badc", "18446744073709551616",
         "\"18446744073709551616\" is not a whole number from 0 to 18446744073709551615"},
        {"uint64-badc", "184467440737095516150",
         "\"184467440737095516150\" is not a whole number from 0 to 18446744073709551615"},
        {"uint64-badc", "-1", "\"-1\" is not a whole number from 0 to 18446744073709551615"},
        {"float32-abcd", "1e40", "Value 1e40 out of range (-3.4028235E38 to 3.4028235E38)"},
        {"float32-abcd", "-3.5E38", "Value -3.5E38 out of range (-3.4028235E38 to 3.4028235E38)"},
        {"float32-abcd", "1e40", "Value 1e40 out of range (-3,4028235E38 to 3,4028235E38)", ","},
        {"float64-dcba", "1.7976931348624E308",
         "Value 1.7976931348624E308 out of range (-1.79769313486232E308 to "
         "1.79769313486232E308)"},
        {"float64-dcba", "1e99999999999999999999",
         "Value 1e99999999999999999999 out of range (-1.79769313486232E308 to "
         "1.79769313486232E308)"},
        {"float32-abcd", "abc", "\"abc\" is not a number"},
        {"float32-abcd", "", "\"\" is not a number"},
        {"float32-abcd", "1,5", "\"1,5\" is not a number"},
        {"float32-abcd", "1.2.3", "\"1.2.3\" is not a number"},
        {"float32-abcd", "1e", "\"1e\" is not a number"},
        {"float32-abcd", "e5", "\"e5\" is not a number"},
        {"float32-abcd", ".", "\".\" is not a number"},
        {"float32-abcd", "0x10", "\"0x10\" is not a number"},
        {"float64-abcd", "Infinity", "\"Infinity\" is not a number"},
        {"float64-abcd", "-NaN", "\"-NaN\" is not a number"},
        {"float64-abcd", "--1", "\"--1\" is not a number"},
        {"float64-abcd", "1\n", "\"1\uFFFD\" is not a number"},
        {"ascii", "", "No characters to write"},
        {"ascii", QString::fromUtf8("A\u00e9"),
         "Character 2 of the text, \"\u00e9\" (U+00E9), is not printable ASCII"},
        {"ascii", "A\tB", "Character 2 of the text, U+0009, is not printable ASCII"},
        {"ascii", "~\x7F", "Character 2 of the text, U+007F, is not printable ASCII"},
        {"ascii", QString::fromUtf8("\U0001F600!"),
         "Character 1 of the text, \"\U0001F600\" (U+1F600), is not printable ASCII"},
        {"ascii", QString(247, u'z'),
         "The text has 247 characters, more than the 246 one write "
         "takes"},
        {"float32-abcd", "1e-50",
         "\"1e-50\" is too small for float32-abcd: it would be written as 0"},
        {"float32-cdab", "-1e-46",
         "\"-1e-46\" is too small for float32-cdab: it would be written as 0"},
        {"float64-abcd", "1e-400",
         "\"1e-400\" is too small for float64-abcd: it would be written as 0"},
    };
    for (const auto& c : cases) {
        const std::optional<WriteFormat> format = ParseWriteFormat(QString::fromLatin1(c.format));
        ASSERT_TRUE(format) << c.format;
        EXPECT_EQ(Refusal(EncodeValue(*format, c.text, QString::fromLatin1(c.point))),
                  QString::fromUtf8(c.refusal))
            << c.format << ' ' << c.text.toStdString();
    }
}

TEST(ValueEncoding, ListsGiveOneWordAnItem) {
    const struct {
        WriteItems items;
        QString text;
        Words words;
        const char* refusal = nullptr;
    } cases[] = {
        {WriteItems::Registers, "1|2|3", {1, 2, 3}},
        {WriteItems::Registers, " -1 | 65535|\t-32768", {0xFFFF, 0xFFFF, 0x8000}},
        {WriteItems::Registers, "7", {7}},
        {WriteItems::Registers, Repeated("9", 123), Words(123, 9)},
        {WriteItems::Registers,
         "1|x|3",
         {},
         "Value 2 of the list: \"x\" is not a whole number from -32768 to 65535"},
        {WriteItems::Registers,
         "1|2|",
         {},
         "Value 3 of the list: \"\" is not a whole number from -32768 to 65535"},
        {WriteItems::Registers,
         "65536",
         {},
         "Value 1 of the list: \"65536\" is not a whole number from -32768 to 65535"},
        {WriteItems::Registers,
         "1|-32769",
         {},
         "Value 2 of the list: \"-32769\" is not a whole number from -32768 to 65535"},
        // "," separates nothing: it is the decimal point of many locales.
        {WriteItems::Registers,
         "1,2",
         {},
         "Value 1 of the list: \"1,2\" is not a whole number from -32768 to 65535"},
        {WriteItems::Registers, " ", {}, "No value to write"},
        {WriteItems::Registers,
         Repeated("9", 124),
         {},
         "124 values, more than the 123 one write "
         "takes"},
        {WriteItems::Coils, "1|0| 1 ", {1, 0, 1}},
        {WriteItems::Coils, Repeated("1", 1968), Words(1968, 1)},
        {WriteItems::Coils, "1|2", {}, "Value 2 of the list: \"2\" is not 0 or 1"},
        {WriteItems::Coils, "0|-1", {}, "Value 2 of the list: \"-1\" is not 0 or 1"},
        {WriteItems::Coils, "", {}, "No value to write"},
        {WriteItems::Coils,
         Repeated("0", 1969),
         {},
         "1969 values, more than the 1968 one write "
         "takes"},
    };
    for (const auto& c : cases) {
        const EncodedWords encoded = EncodeValueList(c.items, c.text);
        if (c.refusal)
            EXPECT_EQ(Refusal(encoded), QString::fromUtf8(c.refusal)) << c.text.toStdString();
        else
            EXPECT_EQ(std::get_if<Words>(&encoded) ? std::get<Words>(encoded) : Words{}, c.words)
                << c.text.toStdString() << ": " << Refusal(encoded).toStdString();
    }
}

TEST(ValueEncoding, TheEditorShowsCountAndRange) {
    const struct {
        const char* format;
        const char* text;
        int registers;
        const char* range;
        const char* point = ".";
    } cases[] = {
        {"uint16", "", 1, "0 to 65535"},
        {"int16", "", 1, "-32768 to 32767"},
        {"int32-cdab", "", 2, "-2147483648 to 2147483647"},
        {"uint32-abcd", "", 2, "0 to 4294967295"},
        {"int64-dcba", "", 4, "-9223372036854775808 to 9223372036854775807"},
        {"uint64-badc", "", 4, "0 to 18446744073709551615"},
        {"float32-abcd", "", 2, "-3.4028235E38 to 3.4028235E38, NaN, INF or -INF"},
        {"float32-abcd", "", 2, "-3,4028235E38 to 3,4028235E38, NaN, INF or -INF", ","},
        {"float64-cdab", "", 4, "-1.79769313486232E308 to 1.79769313486232E308, NaN, INF or -INF"},
        {"ascii", "", 0, "1 to 246 printable ASCII characters"},
        {"ascii", "AB", 1, "1 to 246 printable ASCII characters"},
        {"ascii", "ABC", 2, "1 to 246 printable ASCII characters"},
    };
    for (const auto& c : cases) {
        const std::optional<WriteFormat> format = ParseWriteFormat(QString::fromLatin1(c.format));
        ASSERT_TRUE(format) << c.format;
        EXPECT_EQ(WriteRegisterCount(*format, QString::fromLatin1(c.text)), c.registers)
            << c.format << ' ' << c.text;
        EXPECT_EQ(WriteRangeText(*format, QString::fromLatin1(c.point)),
                  QString::fromLatin1(c.range))
            << c.format;
    }
}

TEST(ValueEncoding, NamesAreTheResultsNamesAndInt16) {
    for (const ValueFormat& format : AllValueFormats())
        EXPECT_EQ(ParseWriteFormat(ValueFormatName(format)), (WriteFormat{format}))
            << ValueFormatName(format).toStdString();
    for (const WriteFormat& format : AllWriteFormats())
        EXPECT_EQ(ParseWriteFormat(WriteFormatName(format)), format) << Name(format);
    const std::optional<WriteFormat> int16 = ParseWriteFormat(u"INT16");
    ASSERT_TRUE(int16);
    EXPECT_TRUE(int16->signedWord);
    EXPECT_EQ(WriteFormatName(*int16), QStringLiteral("int16"));
    EXPECT_EQ(ParseWriteFormat(u"Float64-DCBA"),
              (WriteFormat{ValueFormat{ValueKind::Float64, WordOrder::DCBA}}));
    for (const char* name : {"", "int16-abcd", "int8", "uint16-abcd", "ascii-cdab", "float32"})
        EXPECT_FALSE(ParseWriteFormat(QString::fromLatin1(name))) << name;
}
