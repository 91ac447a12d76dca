#include "results/answer_rows.h"

#include "execution/function_answer.h"
#include "platform/translation.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"
#include "results/result_utils.h"

#include <array>
#include <optional>

namespace {

constexpr int kRunIndicatorOn = 0xFF;
constexpr int kRunIndicatorOff = 0x00;

// The entries as numbers up to the first that is none or lies outside 0 to `max`.
std::vector<int> Numbers(const QStringList& entries, int max) {
    std::vector<int> numbers;
    for (const QString& entry : entries) {
        const std::optional<int> number = ReadIntegerField(entry);
        if (!number || *number < 0 || *number > max)
            break;
        numbers.push_back(*number);
    }
    return numbers;
}

QString Hex(int value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// "1234 (04D2h)".
QString WordText(int word) {
    return QStringLiteral("%1 (%2h)").arg(word).arg(Hex(word, 4));
}

// Printable ASCII as it stands, every other byte as a dot.
QString AsciiText(const std::vector<std::uint8_t>& bytes) {
    QString text;
    for (const std::uint8_t byte : bytes)
        text += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u'.');
    return text;
}

QString HexBytes(const std::vector<std::uint8_t>& bytes) {
    QStringList parts;
    for (const std::uint8_t byte : bytes)
        parts << Hex(byte, 2);
    return parts.join(u' ');
}

std::vector<AnswerRow> DeviceIdRows(const QStringList& entries) {
    std::vector<AnswerRow> rows;
    for (const QString& entry : entries) {
        const std::optional<DeviceObject> object = ReadObjectEntry(entry);
        if (!object)
            break;
        // Objects are texts on every device seen; what is not printable shows as a dot.
        rows.push_back(
            {Hex(object->id, 2) + u'h', DeviceObjectName(object->id), AsciiText(object->value)});
    }
    return rows;
}

std::vector<AnswerRow> DiagnosticRows(const FunctionParameters& parameters,
                                      const QStringList& entries) {
    std::vector<AnswerRow> rows;
    const QString id = Hex(static_cast<int>(parameters.subFunction), 2) + u'h';
    for (const int word : Numbers(entries, 0xFFFF))
        rows.push_back({id, SubFunctionName(parameters.subFunction), WordText(word)});
    return rows;
}

QString RunIndicatorText(int byte) {
    if (byte == kRunIndicatorOn)
        return Translate("ON");
    if (byte == kRunIndicatorOff)
        return Translate("OFF");
    return Hex(byte, 2) + u'h';
}

std::vector<AnswerRow> ServerIdRows(const QStringList& entries) {
    const std::vector<int> numbers = Numbers(entries, 0xFF);
    std::vector<AnswerRow> rows;
    if (numbers.empty())
        return rows;
    rows.push_back({{},
                    Translate("Server id"),
                    QStringLiteral("%1 (%2h)").arg(numbers[0]).arg(Hex(numbers[0], 2))});
    if (numbers.size() < 2)
        return rows;
    rows.push_back({{}, Translate("Run indicator"), RunIndicatorText(numbers[1])});
    if (numbers.size() < 3)
        return rows;
    const std::vector<std::uint8_t> additional(numbers.begin() + 2, numbers.end());
    rows.push_back({{},
                    Translate("Additional data"),
                    HexBytes(additional) + QStringLiteral("  \"") + AsciiText(additional) + u'"'});
    return rows;
}

std::vector<AnswerRow> ExceptionStatusRows(const QStringList& entries) {
    const std::vector<int> numbers = Numbers(entries, 0xFF);
    if (numbers.empty())
        return {};
    return {{{},
             Translate("Exception status"),
             QStringLiteral("%1 (%2)").arg(numbers[0]).arg(WordToBinary(8, numbers[0]))}};
}

std::vector<AnswerRow> MaskWriteRows(const QStringList& entries, AddressNotation notation,
                                     qint64 address) {
    const std::vector<int> masks = Numbers(entries, 0xFFFF);
    if (masks.size() < 2)
        return {};
    const QString id = AddressLabel(notation, mbfcMaskWriteRegister, address);
    const auto andMask = static_cast<std::uint16_t>(masks[0]);
    const auto orMask = static_cast<std::uint16_t>(masks[1]);
    return {{id, Translate("AND mask"), Hex(andMask, 4) + u'h'},
            {id, Translate("OR mask"), Hex(orMask, 4) + u'h'},
            {id, Translate("Expected result"), MaskResultPattern(andMask, orMask)}};
}

} // namespace

std::vector<AnswerRow> AnswerRows(int function, const FunctionParameters& parameters,
                                  const QStringList& entries, AddressNotation notation,
                                  qint64 address) {
    switch (function) {
    case mbfcReadDeviceId:
        return DeviceIdRows(entries);
    case mbfcDiagnostics:
        return DiagnosticRows(parameters, entries);
    case mbfcReportServerId:
        return ServerIdRows(entries);
    case mbfcReadExceptionStatus:
        return ExceptionStatusRows(entries);
    case mbfcMaskWriteRegister:
        return MaskWriteRows(entries, notation, address);
    default:
        return {};
    }
}

QString DeviceObjectName(int id) {
    static constexpr std::array<const char*, 7> kNames{
        "VendorName",  "ProductCode", "MajorMinorRevision", "VendorUrl",
        "ProductName", "ModelName",   "UserApplicationName"};
    if (id >= 0 && id < static_cast<int>(kNames.size()))
        return QString::fromLatin1(kNames[static_cast<std::size_t>(id)]);
    return id >= 0x80 ? Translate("Private object") : Translate("Reserved object");
}

QString MaskResultPattern(std::uint16_t andMask, std::uint16_t orMask) {
    QString pattern;
    for (int bit = 15; bit >= 0; --bit) {
        if (bit != 15 && bit % 4 == 3)
            pattern += u' ';
        const bool kept = (andMask >> bit & 1) != 0;
        pattern += kept ? u'x' : ((orMask >> bit & 1) != 0 ? u'1' : u'0');
    }
    return pattern;
}
