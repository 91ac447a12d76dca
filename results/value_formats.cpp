#include "results/value_formats.h"

#include "results/result_utils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

struct KindInfo {
    ValueKind kind;
    const char* name;
    int registers;
};

constexpr std::array kKinds{
    KindInfo{ValueKind::UInt16, "uint16", 1},   KindInfo{ValueKind::Int32, "int32", 2},
    KindInfo{ValueKind::UInt32, "uint32", 2},   KindInfo{ValueKind::Float32, "float32", 2},
    KindInfo{ValueKind::Int64, "int64", 4},     KindInfo{ValueKind::UInt64, "uint64", 4},
    KindInfo{ValueKind::Float64, "float64", 4}, KindInfo{ValueKind::Ascii, "ascii", 1},
};

constexpr std::array kOrders{WordOrder::ABCD, WordOrder::CDAB, WordOrder::BADC, WordOrder::DCBA};
constexpr std::array kOrderNames{"abcd", "cdab", "badc", "dcba"};

const KindInfo& Info(ValueKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

bool HasOrder(ValueKind kind) {
    return Info(kind).registers > 1;
}

std::uint16_t Swapped(std::uint16_t word) {
    return static_cast<std::uint16_t>(word << 8 | word >> 8);
}

// The value's bits from `count` registers: the words in the order of `order`, most
// significant first, with their bytes swapped for BADC and DCBA.
std::uint64_t Bits(WordOrder order, std::span<const std::uint16_t> registers, int count) {
    const bool lowWordFirst = order == WordOrder::CDAB || order == WordOrder::DCBA;
    const bool swapBytes = order == WordOrder::BADC || order == WordOrder::DCBA;
    std::uint64_t bits = 0;
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(lowWordFirst ? count - 1 - i : i);
        std::uint16_t word = index < registers.size() ? registers[index] : 0;
        if (swapBytes)
            word = Swapped(word);
        bits = bits << 16 | word;
    }
    return bits;
}

QChar AsciiChar(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E ? QChar(byte) : QChar(u'.');
}

QString AsciiText(std::span<const std::uint16_t> registers) {
    const std::uint16_t word = registers.empty() ? 0 : registers.front();
    return QString(AsciiChar(static_cast<std::uint8_t>(word >> 8))) +
           AsciiChar(static_cast<std::uint8_t>(word & 0xFF));
}

} // namespace

QString FloatText(double value, int digits, const QString& decimalPoint) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return GeneralNumberText(value, digits, decimalPoint);
}

QString ValueFormatName(ValueFormat format) {
    QString name = QLatin1String(Info(format.kind).name);
    if (HasOrder(format.kind))
        name += u'-' + QLatin1String(kOrderNames[static_cast<std::size_t>(format.order)]);
    return name;
}

std::optional<ValueFormat> ParseValueFormat(QStringView name) {
    for (const ValueFormat& format : AllValueFormats()) {
        if (name.compare(ValueFormatName(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

const std::vector<ValueFormat>& AllValueFormats() {
    static const std::vector<ValueFormat> formats = [] {
        std::vector<ValueFormat> all;
        for (const KindInfo& info : kKinds) {
            if (!HasOrder(info.kind)) {
                all.push_back({info.kind});
                continue;
            }
            for (const WordOrder order : kOrders)
                all.push_back({info.kind, order});
        }
        return all;
    }();
    return formats;
}

int RegisterCount(ValueFormat format) {
    return Info(format.kind).registers;
}

QString FormatValue(ValueFormat format, std::span<const std::uint16_t> registers,
                    const QString& decimalPoint) {
    const std::uint64_t bits = Bits(format.order, registers, RegisterCount(format));
    switch (format.kind) {
    case ValueKind::UInt16:
    case ValueKind::UInt32:
    case ValueKind::UInt64:
        return QString::number(static_cast<quint64>(bits));
    case ValueKind::Int32:
        return QString::number(static_cast<std::int32_t>(bits));
    case ValueKind::Int64:
        return QString::number(static_cast<qint64>(bits));
    case ValueKind::Float32:
        return FloatText(std::bit_cast<float>(static_cast<std::uint32_t>(bits)), kFloat32Digits,
                         decimalPoint);
    case ValueKind::Float64:
        return FloatText(std::bit_cast<double>(bits), kFloat64Digits, decimalPoint);
    case ValueKind::Ascii:
        return AsciiText(registers);
    }
    return {};
}

std::uint64_t ValueBits(ValueFormat format, std::span<const std::uint16_t> registers) {
    return Bits(format.order, registers, RegisterCount(format));
}

std::optional<double> NumericValue(ValueFormat format, std::span<const std::uint16_t> registers) {
    const std::uint64_t bits = Bits(format.order, registers, RegisterCount(format));
    switch (format.kind) {
    case ValueKind::UInt16:
    case ValueKind::UInt32:
    case ValueKind::UInt64:
        return static_cast<double>(bits);
    case ValueKind::Int32:
        return static_cast<std::int32_t>(bits);
    case ValueKind::Int64:
        return static_cast<double>(static_cast<std::int64_t>(bits));
    case ValueKind::Float32:
        return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    case ValueKind::Float64:
        return std::bit_cast<double>(bits);
    case ValueKind::Ascii:
        break;
    }
    return std::nullopt;
}

std::vector<ValueFormat> ReadValueFormatList(QStringView text, QStringList* unknown) {
    std::vector<ValueFormat> formats;
    for (QStringView name : text.split(u',')) {
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        const std::optional<ValueFormat> format = ParseValueFormat(name);
        if (!format) {
            if (unknown)
                *unknown << name.toString();
        } else if (std::find(formats.begin(), formats.end(), *format) == formats.end()) {
            formats.push_back(*format);
        }
    }
    return formats;
}

QString ValueFormatListText(std::span<const ValueFormat> formats) {
    QStringList names;
    for (const ValueFormat& format : formats)
        names << ValueFormatName(format);
    return names.join(u',');
}
