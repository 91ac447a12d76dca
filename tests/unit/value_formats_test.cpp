#include "results/value_formats.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString Format(const char* name, const std::vector<std::uint16_t>& registers,
               const char* point = ".") {
    const std::optional<ValueFormat> format = ParseValueFormat(QString::fromLatin1(name));
    if (!format)
        return QStringLiteral("<no format>");
    return FormatValue(*format, registers, QString::fromLatin1(point));
}

} // namespace

TEST(ValueFormats, DecodeRegistersInEveryOrder) {
    const struct {
        const char* format;
        std::vector<std::uint16_t> registers;
        const char* text;
        const char* point = ".";
    } cases[] = {
        // 1.0f is 3F 80 00 00; each order places those bytes differently.
        {"float32-abcd", {0x3F80, 0x0000}, "1"},
        {"float32-cdab", {0x0000, 0x3F80}, "1"},
        {"float32-badc", {0x803F, 0x0000}, "1"},
        {"float32-dcba", {0x0000, 0x803F}, "1"},
        {"float32-cdab", {0x3F80, 0x0000}, "2.2779508E-41"},
        {"float32-abcd", {0xC020, 0x0000}, "-2,5", ","},
        {"float32-abcd", {0x7FC0, 0x0000}, "NaN"},
        {"float32-abcd", {0x7F80, 0x0000}, "INF"},
        {"float32-dcba", {0x0000, 0x80FF}, "-INF"},
        {"uint16", {0xFFFF}, "65535"},
        {"uint16", {0x0000}, "0"},
        {"int32-abcd", {0xFFFF, 0xFFFF}, "-1"},
        {"uint32-abcd", {0xFFFF, 0xFFFF}, "4294967295"},
        {"int32-abcd", {0x0001, 0x0000}, "65536"},
        {"int32-cdab", {0x0001, 0x0000}, "1"},
        {"int32-badc", {0x0001, 0x0000}, "16777216"},
        {"int32-dcba", {0x0001, 0x0000}, "256"},
        {"int32-cdab", {0x0000, 0x8000}, "-2147483648"},
        {"int64-abcd", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, "-1"},
        {"uint64-abcd", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, "18446744073709551615"},
        {"uint64-abcd", {0x0102, 0x0304, 0x0506, 0x0708}, "72623859790382856"},
        {"uint64-cdab", {0x0102, 0x0304, 0x0506, 0x0708}, "506660481457717506"},
        {"uint64-badc", {0x0102, 0x0304, 0x0506, 0x0708}, "144401074084972551"},
        {"uint64-dcba", {0x0102, 0x0304, 0x0506, 0x0708}, "578437695752307201"},
        {"int64-dcba", {0x0000, 0x0000, 0x0000, 0x0080}, "-9223372036854775808"},
        {"float64-abcd", {0x3FF0, 0x0000, 0x0000, 0x0000}, "1"},
        {"float64-dcba", {0x0000, 0x0000, 0x0000, 0xF03F}, "1"},
        {"float64-abcd", {0x4009, 0x21FB, 0x5444, 0x2D18}, "3.14159265358979"},
        {"float64-cdab", {0x2D18, 0x5444, 0x21FB, 0x4009}, "3.14159265358979"},
        {"float64-abcd", {0x7FF8, 0x0000, 0x0000, 0x0000}, "NaN"},
        {"float64-abcd", {0x4415, 0xAF1D, 0x78B5, 0x8C40}, "1E20"},
        {"ascii", {0x4142}, "AB"},
        {"ascii", {0x0041}, ".A"},
        {"ascii", {0x7F20}, ". "},
        {"ascii", {0xC37E}, ".~"},
        // Registers past the answer count as 0.
        {"float32-abcd", {0x3F80}, "1"},
        {"uint32-cdab", {0x0005}, "5"},
        {"int64-abcd", {0x0001}, "281474976710656"},
        {"ascii", {}, ".."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.registers, c.point), QString::fromLatin1(c.text)) << c.format;
}

TEST(ValueFormats, EveryNameReadsBackAndOnlyThose) {
    EXPECT_EQ(AllValueFormats().size(), 26u);
    for (const ValueFormat& format : AllValueFormats())
        EXPECT_EQ(ParseValueFormat(ValueFormatName(format)), format)
            << ValueFormatName(format).toStdString();
    EXPECT_EQ(ParseValueFormat(u"Float32-ABCD"), (ValueFormat{ValueKind::Float32}));
    for (const char* name : {"", "uint16-abcd", "ascii-cdab", "float32", "int32-", "int16"})
        EXPECT_FALSE(ParseValueFormat(QString::fromLatin1(name))) << name;
}

TEST(ValueFormats, ListsKeepTheirOrderWithoutRepeats) {
    const struct {
        const char* text;
        const char* read;
        QStringList unknown;
    } cases[] = {
        {"float32-abcd,uint16", "float32-abcd,uint16", {}},
        {" ascii , int64-dcba,", "ascii,int64-dcba", {}},
        {"uint16,bogus,UINT16", "uint16", {"bogus"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        QStringList unknown;
        const std::vector<ValueFormat> formats =
            ReadValueFormatList(QString::fromLatin1(c.text), &unknown);
        EXPECT_EQ(ValueFormatListText(formats), QString::fromLatin1(c.read)) << c.text;
        EXPECT_EQ(unknown, c.unknown) << c.text;
    }
}
