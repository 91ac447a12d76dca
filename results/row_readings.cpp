#include "results/row_readings.h"

#include "requests/field_text.h"

#include <QStringList>
#include <cmath>

namespace {

__extension__ using Wide = __int128;

// A scale as mantissa × 10^exponent, so that an integer times it is exact.
struct DecimalScale {
    std::int64_t mantissa = 0;
    int exponent = 0;
};

// At most 18 digits keep the mantissa and an integer of 64 bits times it within 128 bits.
constexpr int kMaxScaleDigits = 18;
// Beyond this many decimals the exact text is longer than anyone reads.
constexpr int kMaxScaleDecimals = 30;

// None for a text that is no plain decimal or is too long for exact arithmetic; the caller
// then scales in floating point.
std::optional<DecimalScale> ExactScale(const QString& text) {
    DecimalScale scale;
    bool negative = false;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int digits = 0;
    bool point = false;
    for (; i < text.size() && (text[i].isDigit() || (text[i] == u'.' && !point)); ++i) {
        if (text[i] == u'.') {
            point = true;
            continue;
        }
        if (point)
            --scale.exponent;
        if (scale.mantissa == 0 && text[i] == u'0')
            continue;
        if (++digits > kMaxScaleDigits)
            return std::nullopt;
        scale.mantissa = scale.mantissa * 10 + (text[i].unicode() - u'0');
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        bool ok = false;
        const int exponent = text.mid(i + 1).toInt(&ok);
        if (!ok || std::abs(exponent) > kMaxScaleDecimals)
            return std::nullopt;
        scale.exponent += exponent;
        i = text.size();
    }
    if (i != text.size())
        return std::nullopt;
    // A positive exponent goes into the mantissa, so that the product has no zeros to add.
    for (; scale.exponent > 0; --scale.exponent) {
        if (scale.mantissa >= std::int64_t{100'000'000'000'000'000})
            return std::nullopt;
        scale.mantissa *= 10;
    }
    if (scale.exponent < -kMaxScaleDecimals)
        return std::nullopt;
    if (negative)
        scale.mantissa = -scale.mantissa;
    return scale;
}

QString WideText(Wide value, int decimals, const QString& decimalPoint) {
    const bool negative = value < 0;
    QString digits;
    for (Wide rest = negative ? -value : value; rest != 0 || digits.size() <= decimals; rest /= 10)
        digits.prepend(QChar(u'0' + static_cast<int>(rest % 10)));
    if (decimals > 0)
        digits.insert(digits.size() - decimals, decimalPoint);
    return negative ? u'-' + digits : digits;
}

Wide IntegerValue(const RowReading& reading, std::span<const std::uint16_t> items) {
    if (!reading.format)
        return items.front() != 0;
    const std::uint64_t bits = ValueBits(reading.format->format, items);
    if (reading.format->signedWord)
        return static_cast<std::int16_t>(bits);
    switch (reading.format->format.kind) {
    case ValueKind::Int32:
        return static_cast<std::int32_t>(bits);
    case ValueKind::Int64:
        return static_cast<std::int64_t>(bits);
    default:
        return bits;
    }
}

QString ScaledInteger(Wide value, const QString& scaleText, const QString& decimalPoint) {
    if (scaleText.isEmpty())
        return WideText(value, 0, decimalPoint);
    if (const std::optional<DecimalScale> scale = ExactScale(scaleText))
        return WideText(value * scale->mantissa, -scale->exponent, decimalPoint);
    const double scaled = static_cast<double>(value) * ReadFloatField(scaleText).value_or(1);
    return FloatText(scaled, kFloat64Digits, decimalPoint);
}

QChar PrintableChar(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E ? QChar(byte) : QChar(u'.');
}

QString AsciiValueText(std::span<const std::uint16_t> registers) {
    QByteArray bytes;
    for (const std::uint16_t word : registers)
        bytes.append(static_cast<char>(word >> 8)).append(static_cast<char>(word & 0xFF));
    // Devices pad a text to its registers with NUL bytes.
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    QString text;
    for (const char byte : bytes)
        text += PrintableChar(static_cast<std::uint8_t>(byte));
    return text;
}

bool IsFloat(const std::optional<WriteFormat>& format) {
    return format &&
           (format->format.kind == ValueKind::Float32 || format->format.kind == ValueKind::Float64);
}

} // namespace

QString RowReadingEntry(const RowReading& reading) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(reading.offset)
        .arg(reading.format ? WriteFormatName(*reading.format) : QStringLiteral("bit"))
        .arg(reading.count)
        .arg(reading.scale.isEmpty() ? QStringLiteral("-") : reading.scale, reading.unit)
        .trimmed();
}

std::optional<RowReading> ParseRowReadingEntry(const QString& entry) {
    const QStringList parts = entry.split(u' ');
    if (parts.size() < 4)
        return std::nullopt;
    RowReading reading;
    bool offsetOk = false;
    bool countOk = false;
    reading.offset = parts[0].toInt(&offsetOk);
    reading.count = parts[2].toInt(&countOk);
    if (!offsetOk || !countOk || reading.offset < 0 || reading.count < 1)
        return std::nullopt;
    if (parts[1] != u"bit") {
        reading.format = ParseWriteFormat(parts[1]);
        if (!reading.format)
            return std::nullopt;
    }
    if (parts[3] != u"-") {
        const std::optional<double> scale = ReadFloatField(parts[3]);
        if (!scale || !std::isfinite(*scale))
            return std::nullopt;
        reading.scale = parts[3];
    }
    reading.unit = parts.mid(4).join(u' ');
    return reading;
}

std::vector<RowReading> RecordRowReadings(const TRequestRecord& record) {
    const FieldText kept = record.ExtraText(QLatin1String(kRowReadingsField));
    std::vector<RowReading> readings;
    if (kept.isEmpty())
        return readings;
    for (const QString& entry :
         ReadTextField(kept, kRowReadingsWidth).split(u'|', Qt::SkipEmptyParts)) {
        if (std::optional<RowReading> reading = ParseRowReadingEntry(entry))
            readings.push_back(*reading);
    }
    return readings;
}

void SetRecordRowReadings(TRequestRecord& record, const std::vector<RowReading>& readings) {
    QStringList entries;
    for (const RowReading& reading : readings)
        entries << RowReadingEntry(reading);
    record.SetExtraText(QLatin1String(kRowReadingsDeclaration),
                        readings.empty() ? FieldText()
                                         : TextFieldText(entries.join(u'|'), kRowReadingsWidth));
}

int ReadingValueItems(const RowReading& reading) {
    if (!reading.format)
        return 1;
    if (reading.format->format.kind == ValueKind::Ascii)
        return reading.count;
    return RegisterCount(reading.format->format);
}

QString ReadingValueText(const RowReading& reading, std::span<const std::uint16_t> items,
                         const QString& decimalPoint) {
    if (reading.format && reading.format->format.kind == ValueKind::Ascii)
        return AsciiValueText(items);
    if (!IsFloat(reading.format))
        return ScaledInteger(IntegerValue(reading, items), reading.scale, decimalPoint);
    const std::optional<double> value = NumericValue(reading.format->format, items);
    const int digits =
        reading.format->format.kind == ValueKind::Float32 ? kFloat32Digits : kFloat64Digits;
    const double scale = reading.scale.isEmpty() ? 1 : ReadFloatField(reading.scale).value_or(1);
    return FloatText(value.value_or(0) * scale, digits, decimalPoint);
}
