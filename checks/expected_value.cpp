#include "checks/expected_value.h"

#include "platform/translation.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"
#include "results/result_table.h"
#include "results/result_utils.h"
#include "results/trend_chart.h"
#include "results/value_formats.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <compare>
#include <variant>

namespace {

const QString kPoint = QStringLiteral(".");

// A value as its format reads it: signed and unsigned integers whole, floats as doubles.
using Reading = std::variant<qint64, quint64, double>;

bool IsText(const ValueExpectation& expectation) {
    return expectation.format.format.kind == ValueKind::Ascii;
}

bool IsFloat(const ValueExpectation& expectation) {
    const ValueKind kind = expectation.format.format.kind;
    return kind == ValueKind::Float32 || kind == ValueKind::Float64;
}

Reading ReadingOf(WriteFormat format, std::span<const std::uint16_t> registers) {
    const std::uint64_t bits = ValueBits(format.format, registers);
    if (format.signedWord)
        return qint64{static_cast<std::int16_t>(bits)};
    switch (format.format.kind) {
    case ValueKind::Int32:
        return qint64{static_cast<std::int32_t>(bits)};
    case ValueKind::Int64:
        return static_cast<qint64>(bits);
    case ValueKind::UInt64:
        return quint64{bits};
    case ValueKind::Float32:
        return double{std::bit_cast<float>(static_cast<std::uint32_t>(bits))};
    case ValueKind::Float64:
        return std::bit_cast<double>(bits);
    case ValueKind::UInt16:
    case ValueKind::UInt32:
    case ValueKind::Ascii:
        break;
    }
    return static_cast<qint64>(bits);
}

// Both readings come from one format, so they hold the same alternative.
std::partial_ordering Compare(const Reading& a, const Reading& b) {
    return std::visit(
        [&b](const auto& value) -> std::partial_ordering {
            using T = std::decay_t<decltype(value)>;
            return value <=> std::get<T>(b);
        },
        a);
}

bool IsNaN(const Reading& reading) {
    const double* value = std::get_if<double>(&reading);
    return value && std::isnan(*value);
}

// The operand as its format writes it and reads it back, so that 0.1 as float32 is the float
// nearest 0.1, as a device holding "0.1" would hold it.
std::variant<Reading, QString> OperandReading(WriteFormat format, const QString& text) {
    const EncodedWords words = EncodeValue(format, text);
    if (const auto* refusal = std::get_if<QString>(&words))
        return *refusal;
    return ReadingOf(format, std::get<std::vector<std::uint16_t>>(words));
}

std::uint64_t WidthMask(const ValueExpectation& expectation) {
    const int bits = 16 * RegisterCount(expectation.format.format);
    return bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

// A mask or its bits: decimal, or hexadecimal after "0x", within the value's width.
std::variant<std::uint64_t, QString> MaskOperand(const ValueExpectation& expectation,
                                                 const QString& field, const QString& text) {
    const QStringView stripped = StripBlanks(text);
    const bool hex = stripped.startsWith(u"0x", Qt::CaseInsensitive);
    bool ok = false;
    const quint64 value = (hex ? stripped.sliced(2) : stripped).toULongLong(&ok, hex ? 16 : 10);
    const std::uint64_t max = WidthMask(expectation);
    if (!ok || value > max)
        return Translate("%1 %2 out of range (%3 to %4)")
            .arg(field, ShownInMessage(stripped.toString()), QStringLiteral("0"),
                 QString::number(quint64{max}));
    return std::uint64_t{value};
}

QString HexText(const ValueExpectation& expectation, std::uint64_t bits) {
    const int digits = 4 * RegisterCount(expectation.format.format);
    return QStringLiteral("0x") +
           QString::number(quint64{bits}, 16).toUpper().rightJustified(digits, u'0');
}

std::optional<QString> MaskError(const ValueExpectation& expectation) {
    if (IsFloat(expectation) || IsText(expectation))
        return Translate("A mask needs an integer format, not %1")
            .arg(WriteFormatName(expectation.format));
    const auto mask = MaskOperand(expectation, Translate("Mask"), expectation.first);
    if (const auto* refusal = std::get_if<QString>(&mask))
        return *refusal;
    const auto bits = MaskOperand(expectation, Translate("Expected bits"), expectation.second);
    if (const auto* refusal = std::get_if<QString>(&bits))
        return *refusal;
    const std::uint64_t outside = std::get<std::uint64_t>(bits) & ~std::get<std::uint64_t>(mask);
    if (outside != 0)
        return Translate("The expected bits %1 lie outside the mask %2")
            .arg(HexText(expectation, std::get<std::uint64_t>(bits)),
                 HexText(expectation, std::get<std::uint64_t>(mask)));
    return std::nullopt;
}

std::optional<QString> WithinError(const ValueExpectation& expectation) {
    if (IsText(expectation))
        return Translate("A range needs a number format, not %1")
            .arg(WriteFormatName(expectation.format));
    const auto low = OperandReading(expectation.format, expectation.first);
    if (const auto* refusal = std::get_if<QString>(&low))
        return Translate("Lowest value: %1").arg(*refusal);
    const auto high = OperandReading(expectation.format, expectation.second);
    if (const auto* refusal = std::get_if<QString>(&high))
        return Translate("Highest value: %1").arg(*refusal);
    const Reading& lowest = std::get<Reading>(low);
    const Reading& highest = std::get<Reading>(high);
    if (IsNaN(lowest) || IsNaN(highest))
        return Translate("A range cannot end at NaN");
    if (Compare(lowest, highest) == std::partial_ordering::greater)
        return Translate("The lowest value %1 is above the highest %2")
            .arg(expectation.first.trimmed(), expectation.second.trimmed());
    return std::nullopt;
}

std::optional<QString> EqualsError(const ValueExpectation& expectation) {
    if (IsText(expectation) && expectation.first.contains(u'|'))
        return Translate("An expected text cannot hold \"|\"");
    const EncodedWords words = EncodeValue(expectation.format, expectation.first);
    if (const auto* refusal = std::get_if<QString>(&words))
        return Translate("Expected value: %1").arg(*refusal);
    return std::nullopt;
}

bool HoldsEqual(const ValueExpectation& expectation, std::span<const std::uint16_t> registers) {
    if (IsText(expectation)) {
        const auto words = std::get<std::vector<std::uint16_t>>(
            EncodeValue(expectation.format, expectation.first));
        return std::ranges::equal(words, registers.first(words.size()));
    }
    const Reading expected =
        std::get<Reading>(OperandReading(expectation.format, expectation.first));
    const Reading actual = ReadingOf(expectation.format, registers);
    return (IsNaN(expected) && IsNaN(actual)) ||
           Compare(actual, expected) == std::partial_ordering::equivalent;
}

bool HoldsWithin(const ValueExpectation& expectation, std::span<const std::uint16_t> registers) {
    const Reading low = std::get<Reading>(OperandReading(expectation.format, expectation.first));
    const Reading high = std::get<Reading>(OperandReading(expectation.format, expectation.second));
    const Reading actual = ReadingOf(expectation.format, registers);
    return Compare(low, actual) <= 0 && Compare(actual, high) <= 0;
}

bool HoldsMask(const ValueExpectation& expectation, std::span<const std::uint16_t> registers) {
    const std::uint64_t mask =
        std::get<std::uint64_t>(MaskOperand(expectation, QString(), expectation.first));
    const std::uint64_t bits =
        std::get<std::uint64_t>(MaskOperand(expectation, QString(), expectation.second));
    return (ValueBits(expectation.format.format, registers) & mask) == bits;
}

QString TextOfRegisters(std::span<const std::uint16_t> registers) {
    QString text;
    for (std::size_t i = 0; i < registers.size(); ++i)
        text += FormatValue({ValueKind::Ascii}, registers.subspan(i), kPoint);
    return text;
}

// The fewest digits that read back as the same float: 0.1 for the float nearest 0.1, where a
// double's digits would be 0.10000000149011612.
template <typename Float>
QString ShortestText(Float value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    std::array<char, 64> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return QString::fromLatin1(digits.data(), end - digits.data());
}

// The characters of a register as an expected text: printable ones, a 0 low byte ending it.
std::optional<QString> HeldText(std::uint16_t word) {
    const auto printable = [](int byte) { return byte >= 0x20 && byte <= 0x7E; };
    const int high = word >> 8;
    const int low = word & 0xFF;
    if (!printable(high) || (low != 0 && !printable(low)))
        return std::nullopt;
    QString text{QChar(high)};
    if (low != 0)
        text += QChar(low);
    return text;
}

std::optional<QString> HeldOperand(WriteFormat format, std::span<const std::uint16_t> registers) {
    const std::uint64_t bits = ValueBits(format.format, registers);
    switch (format.format.kind) {
    case ValueKind::Ascii:
        return HeldText(registers.front());
    case ValueKind::Float32:
        return ShortestText(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    case ValueKind::Float64:
        return ShortestText(std::bit_cast<double>(bits));
    default:
        break;
    }
    const Reading reading = ReadingOf(format, registers);
    if (const auto* value = std::get_if<quint64>(&reading))
        return QString::number(*value);
    return QString::number(std::get<qint64>(reading));
}

} // namespace

std::vector<std::uint16_t> AnswerRegisters(const QString& answer, bool swap) {
    QStringList entries;
    SplitText(answer, entries, true);
    std::vector<std::uint16_t> words;
    for (const QString& entry : entries) {
        const std::optional<int> value = ReadIntegerField(entry);
        if (!value)
            break;
        const auto word = static_cast<std::uint16_t>(*value);
        words.push_back(swap ? SwapWordBytes(word) : word);
    }
    return words;
}

WriteFormat ColumnExpectFormat(const TResultTable& table, int column) {
    if (const std::optional<ValueFormat> format = ParseValueFormat(table.Cell(0, column)))
        return {*format};
    const PlotFormat plot = ColumnPlotFormat(table, column);
    switch (plot.column) {
    case PlotFormat::Column::Word:
        return {{ValueKind::UInt16}, true};
    case PlotFormat::Column::DWord:
        return {{ValueKind::Int32, WordOrder::CDAB}};
    case PlotFormat::Column::Float:
        return {{ValueKind::Float32, WordOrder::CDAB}};
    case PlotFormat::Column::Format:
        return {plot.format};
    case PlotFormat::Column::Bit:
    case PlotFormat::Column::Hex:
    case PlotFormat::Column::Binary:
        break;
    }
    return {{ValueKind::UInt16}};
}

std::variant<ValueExpectation, QString> ExpectHeldValue(const TRequestRecord& record, int row,
                                                        WriteFormat format) {
    const std::vector<std::uint16_t> words =
        AnswerRegisters(record.AsString(RequestField::DATA), record.AsBoolean(RequestField::SWAP));
    const int count = format.format.kind == ValueKind::Ascii ? 1 : RegisterCount(format.format);
    if (row < 0 || static_cast<std::size_t>(row + count) > words.size())
        return Translate("The answer holds no %1 value at this row").arg(WriteFormatName(format));
    const std::span<const std::uint16_t> registers = std::span(words).subspan(row);
    const std::optional<QString> operand = HeldOperand(format, registers);
    if (!operand)
        return Translate("The register holds no printable text");
    ValueExpectation expectation{row, format, ExpectKind::Equals, *operand, QString()};
    RequestExpectations expectations = ReadExpectations(record);
    PutValueExpectation(expectations, expectation);
    if (std::optional<QString> refusal = ExpectationError(
            expectations, RequestFunctionPosition(record.AsString(RequestField::FUNCTION)),
            record.AsInteger(RequestField::LENGTH)))
        return *refusal;
    return expectation;
}

int RegistersNeeded(const ValueExpectation& expectation) {
    if (IsText(expectation))
        return std::max(1, WriteRegisterCount(expectation.format, expectation.first));
    return RegisterCount(expectation.format.format);
}

std::optional<QString> OperandError(const ValueExpectation& expectation) {
    switch (expectation.kind) {
    case ExpectKind::Equals:
        return EqualsError(expectation);
    case ExpectKind::Within:
        return WithinError(expectation);
    case ExpectKind::Mask:
        return MaskError(expectation);
    }
    return std::nullopt;
}

bool Holds(const ValueExpectation& expectation, std::span<const std::uint16_t> registers) {
    if (OperandError(expectation) ||
        registers.size() < static_cast<std::size_t>(RegistersNeeded(expectation)))
        return false;
    switch (expectation.kind) {
    case ExpectKind::Equals:
        return HoldsEqual(expectation, registers);
    case ExpectKind::Within:
        return HoldsWithin(expectation, registers);
    case ExpectKind::Mask:
        return HoldsMask(expectation, registers);
    }
    return false;
}

QString ExpectedText(const ValueExpectation& expectation) {
    const QString format = WriteFormatName(expectation.format);
    const QString first = expectation.first.trimmed();
    const QString second = expectation.second.trimmed();
    switch (expectation.kind) {
    case ExpectKind::Equals:
        return IsText(expectation) ? QStringLiteral("%1 = \"%2\"").arg(format, expectation.first)
                                   : QStringLiteral("%1 = %2").arg(format, first);
    case ExpectKind::Within:
        return Translate("%1 %2 to %3").arg(format, first, second);
    case ExpectKind::Mask:
        return QStringLiteral("%1 & %2 = %3").arg(format, first, second);
    }
    return format;
}

QString ActualText(const ValueExpectation& expectation, std::span<const std::uint16_t> registers) {
    const std::span<const std::uint16_t> read = registers.first(
        std::min(registers.size(), static_cast<std::size_t>(RegistersNeeded(expectation))));
    if (IsText(expectation))
        return QStringLiteral("\"%1\"").arg(TextOfRegisters(read));
    if (expectation.kind == ExpectKind::Mask)
        return HexText(expectation, ValueBits(expectation.format.format, read));
    if (expectation.format.signedWord)
        return QString::number(std::get<qint64>(ReadingOf(expectation.format, read)));
    return FormatValue(expectation.format.format, read, kPoint);
}
