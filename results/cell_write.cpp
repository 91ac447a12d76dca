#include "results/cell_write.h"

#include "execution/request_run.h"
#include "platform/number_refusal.h"
#include "platform/translation.h"
#include "requests/field_ranges.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"
#include "requests/write_fields.h"
#include "results/result_table.h"
#include "results/result_utils.h"

#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <array>

namespace {

// The wire carries 16 bits of address; a row beyond them would be written at another one.
constexpr FieldRange kWireAddressRange{0, 0xFFFF};
// The Word column shows a word signed, the editor's value field takes it either way.
constexpr FieldRange kWordRange{-0x8000, 0xFFFF};

using Words = std::vector<std::uint16_t>;
using Encoded = std::variant<Words, QString>;

struct FixedColumn {
    LaterText title;
    CellColumn column;
};

const std::array<FixedColumn, 5>& FixedColumns() {
    static const std::array<FixedColumn, 5> columns{
        FixedColumn{TranslateLater("Word"), {CellColumn::Kind::Word, {}}},
        FixedColumn{TranslateLater("DWord"),
                    {CellColumn::Kind::Format, {{ValueKind::Int32, WordOrder::CDAB}}}},
        FixedColumn{TranslateLater("Float"),
                    {CellColumn::Kind::Format, {{ValueKind::Float32, WordOrder::CDAB}}}},
        FixedColumn{TranslateLater("Hex"), {CellColumn::Kind::Hex, {}}},
        FixedColumn{TranslateLater("Binary"), {CellColumn::Kind::Binary, {}}},
    };
    return columns;
}

std::optional<CellColumn> RegisterColumn(const QString& header) {
    for (const FixedColumn& fixed : FixedColumns()) {
        if (header == Translate(fixed.title))
            return fixed.column;
    }
    if (const std::optional<ValueFormat> format = ParseValueFormat(header))
        return CellColumn{CellColumn::Kind::Format, {*format}};
    return std::nullopt;
}

int Radix(CellColumn::Kind kind) {
    return kind == CellColumn::Kind::Hex ? 16 : 2;
}

int Digits(CellColumn::Kind kind) {
    return kind == CellColumn::Kind::Hex ? 4 : 16;
}

QString RadixRangeText(CellColumn::Kind kind) {
    const QString max = QString::number(0xFFFF, Radix(kind)).toUpper();
    return Translate("%1 to %2").arg(QString(Digits(kind), u'0'), max);
}

// The hex and binary columns show the unsigned word with all its digits; fewer digits are the
// same word, as the user would type it.
Encoded RadixWord(CellColumn::Kind kind, const QString& text) {
    const QStringView digits = StripBlanks(text);
    bool ok = digits.size() <= Digits(kind);
    const uint word = ok ? digits.toUInt(&ok, Radix(kind)) : 0;
    // toUInt would take a sign; the column shows none.
    if (ok && !digits.startsWith(u'+') && !digits.startsWith(u'-'))
        return Words{static_cast<std::uint16_t>(word)};
    const QString range = RadixRangeText(kind);
    return kind == CellColumn::Kind::Hex
               ? Translate("%1 needs a hexadecimal number from %2").arg(Translate("Value"), range)
               : Translate("%1 needs a binary number from %2").arg(Translate("Value"), range);
}

Encoded WordOf(const QString& text) {
    if (std::optional<QString> refusal =
            TypedNumberRefusal(Translate("Value"), text, kWordRange.min, kWordRange.max))
        return *refusal;
    return Words{static_cast<std::uint16_t>(text.trimmed().toInt())};
}

// The words the column shows as `text`, before any swap.
Encoded ShownWords(CellColumn column, const QString& text, const QString& decimalPoint) {
    switch (column.kind) {
    case CellColumn::Kind::Word:
        return WordOf(text);
    case CellColumn::Kind::Hex:
    case CellColumn::Kind::Binary:
        return RadixWord(column.kind, text);
    case CellColumn::Kind::Format:
    case CellColumn::Kind::Bit:
        break;
    }
    return EncodeValue(column.format, text, decimalPoint);
}

// Swapping the bytes of every register turns one word order into another; 16-bit words and
// ASCII have no order that says it.
std::optional<WordOrder> SwappedOrder(ValueKind kind, WordOrder order) {
    if (kind == ValueKind::UInt16 || kind == ValueKind::Ascii)
        return std::nullopt;
    switch (order) {
    case WordOrder::ABCD:
        return WordOrder::BADC;
    case WordOrder::BADC:
        return WordOrder::ABCD;
    case WordOrder::CDAB:
        return WordOrder::DCBA;
    case WordOrder::DCBA:
        break;
    }
    return WordOrder::CDAB;
}

// A format the write path knows keeps the value as typed, so the write refuses and encodes it
// as every typed write; other words go as the words themselves.
void SetTypedValue(ExecutorRequest& request, CellColumn column, const QString& text,
                   const Words& shown, bool swap, const QString& decimalPoint) {
    if (column.kind == CellColumn::Kind::Format) {
        WriteFormat format = column.format;
        const std::optional<WordOrder> swapped =
            swap ? SwappedOrder(format.format.kind, format.format.order) : format.format.order;
        if (swapped) {
            format.format.order = *swapped;
            request.writeAs = WriteFormatName(format);
            QString value = text;
            const ValueKind kind = format.format.kind;
            if ((kind == ValueKind::Float32 || kind == ValueKind::Float64) &&
                decimalPoint != QStringLiteral("."))
                value.replace(decimalPoint, QStringLiteral("."));
            request.writeValue = value;
            return;
        }
    }
    QStringList words;
    for (const std::uint16_t word : shown)
        words << QString::number(swap ? qbswap(word) : word);
    request.writeAs =
        words.size() == 1 ? QStringLiteral("uint16") : QString::fromLatin1(kWriteAsList);
    request.writeValue = words.join(kListSeparator);
}

ExecutorRequest RowRequest(const TRequestRecord& record, int address) {
    ExecutorRequest request;
    request.ip = record.AsString(RequestField::IP);
    request.port = record.AsInteger(RequestField::PORT);
    request.slave = record.AsInteger(RequestField::SLAVE);
    request.address = address;
    request.length = 1;
    return request;
}

std::variant<ExecutorRequest, QString> Checked(ExecutorRequest request) {
    if (std::optional<QString> refusal = RequestRefusal(request))
        return *refusal;
    return request;
}

std::variant<ExecutorRequest, QString> CoilRequest(ExecutorRequest request, const QString& text) {
    if (std::optional<QString> refusal =
            TypedNumberRefusal(Translate("Value"), text, kCoilValueRange.min, kCoilValueRange.max))
        return *refusal;
    request.function = mbfcWriteCoil;
    request.value = text.trimmed().toInt();
    return Checked(request);
}

} // namespace

std::optional<CellColumn> WritableCell(const TResultTable& table, const TRequestRecord& record,
                                       int row, int column) {
    if (row < 0 || row + 1 >= table.RowCount())
        return std::nullopt;
    const QString header = table.Cell(0, column);
    switch (RequestFunctionPosition(record.AsString(RequestField::FUNCTION))) {
    case mbfcReadCoilStatus:
        if (header == Translate("Bit"))
            return CellColumn{CellColumn::Kind::Bit, {}};
        return std::nullopt;
    case mbfcReadNHoldingRegister:
        return RegisterColumn(header);
    default:
        return std::nullopt;
    }
}

QString CellWriteRangeText(CellColumn column, const QString& decimalPoint) {
    switch (column.kind) {
    case CellColumn::Kind::Bit:
        return Translate("%1 to %2").arg(kCoilValueRange.min).arg(kCoilValueRange.max);
    case CellColumn::Kind::Word:
        return Translate("%1 to %2").arg(kWordRange.min).arg(kWordRange.max);
    case CellColumn::Kind::Hex:
    case CellColumn::Kind::Binary:
        return RadixRangeText(column.kind);
    case CellColumn::Kind::Format:
        break;
    }
    return WriteRangeText(column.format, decimalPoint);
}

std::variant<ExecutorRequest, QString> CellWriteRequest(const TRequestRecord& record, int row,
                                                        CellColumn column, const QString& text,
                                                        const QString& decimalPoint) {
    const qint64 address = qint64{record.AsInteger(RequestField::ADDRESS)} + row;
    if (std::optional<QString> refusal =
            OutOfRange(Translate("Address"), address, kWireAddressRange))
        return *refusal;
    ExecutorRequest request = RowRequest(record, static_cast<int>(address));
    if (column.kind == CellColumn::Kind::Bit)
        return CoilRequest(request, text);
    const Encoded encoded = ShownWords(column, text, decimalPoint);
    if (const auto* refusal = std::get_if<QString>(&encoded))
        return *refusal;
    const Words& words = std::get<Words>(encoded);
    const auto count = static_cast<int>(words.size());
    const int rows = record.AsInteger(RequestField::LENGTH) - row;
    if (count > rows)
        return Translate("The value needs %1 registers; the request reads %2 from this row on")
            .arg(count)
            .arg(rows);
    request.function = count == 1 ? mbfcWrite1Register : mbfcWriteNRegister;
    request.length = count;
    SetTypedValue(request, column, text, words, record.AsBoolean(RequestField::SWAP), decimalPoint);
    return Checked(request);
}
