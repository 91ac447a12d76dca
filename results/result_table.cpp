#include "results/result_table.h"

#include "platform/translation.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"
#include "results/answer_rows.h"
#include "results/result_utils.h"
#include "results/row_readings.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <vector>

namespace {

// The most items one Modbus read returns (2000 coils): a hand-edited `LENGTH` beyond it would
// only build rows without values, or exhaust memory.
constexpr int kMaxValueRows = 2000;

// The value cells that a row without a value shows empty.
constexpr std::array kValueColumns{1, 2, 3, 4, 5, 7};
// The value formats come after the fixed columns of the register layout.
constexpr int kFirstFormatColumn = 8;

std::optional<std::uint16_t> WordOf(const QString& entry) {
    const std::optional<int> value = ReadIntegerField(entry);
    if (!value)
        return std::nullopt;
    // Both "65535" and "-1" are the word 0xFFFF.
    return static_cast<std::uint16_t>(*value);
}

// The words of the entries up to the first one that is no integer.
std::vector<std::uint16_t> LeadingWords(const QStringList& entries) {
    std::vector<std::uint16_t> words;
    words.reserve(static_cast<std::size_t>(entries.size()));
    for (const QString& entry : entries) {
        const std::optional<std::uint16_t> word = WordOf(entry);
        if (!word)
            break;
        words.push_back(*word);
    }
    return words;
}

QString HexText(std::uint16_t word) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char text[4] = {kDigits[word >> 12], kDigits[word >> 8 & 0xF], kDigits[word >> 4 & 0xF],
                          kDigits[word & 0xF]};
    return QLatin1String(text, 4);
}

QString WithoutLeadingBlanks(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && text[first] == u' ')
        ++first;
    return text.mid(first);
}

// A "|" inside a name would split it into two entries of the name list and move the names of
// the following rows; the broken bar looks the same and keeps the list intact.
QString StorableName(const QString& entered) {
    QString name = WithoutLeadingBlanks(entered);
    name.replace(u'|', QChar(0x00A6));
    return name;
}

// The functions whose answer shows as rows of their own (AnswerRows), not as items.
bool ShowsAnswerRows(int position) {
    return position >= kItemFunctionCount && position < kFunctionCount && !ReadsRegisters(position);
}

int ValueRowCount(const TRequestRecord& record, int position) {
    if (position == mbfcWriteCoil || position == mbfcWriteNCoil || ShowsAnswerRows(position))
        return 0;
    return std::clamp(record.AsInteger(RequestField::LENGTH), 0, kMaxValueRows);
}

} // namespace

struct TResultTable::Layout {
    std::vector<LaterText> header;
    bool bits;
};

// A record's own readings of its rows, shown in two columns after all others.
struct TResultTable::Readings {
    std::vector<RowReading> rows;
    int valueColumn = -1;
    int UnitColumn() const { return valueColumn + 1; }
};

QString ValueAddressLabel(const TRequestRecord& record, int valueIndex, AddressNotation notation) {
    const int position = RequestFunctionPosition(record.AsString(RequestField::FUNCTION));
    if (position < 0 || position >= kFunctionCount || valueIndex < 0 ||
        valueIndex >= ValueRowCount(record, position))
        return {};
    return AddressLabel(notation, position,
                        qint64{record.AsInteger(RequestField::ADDRESS)} + valueIndex);
}

ResultSource CurrentRecordSource(TRequestTable& table) {
    return {[&table]() { return table.IsEmpty() ? nullptr : &table.Current(); },
            [&table](const QString& names) {
                table.Edit();
                table.Edited().SetString(RequestField::NAME_RESULT, names);
                table.Post();
            }};
}

TResultTable::TResultTable(TRequestTable& table, QLocale locale)
    : TResultTable(CurrentRecordSource(table), std::move(locale)) {}

TResultTable::TResultTable(ResultSource source, QLocale locale)
    : source_(std::move(source)), dateTimeFormat_(std::move(locale)),
      decimalPoint_(dateTimeFormat_.Locale().decimalPoint()) {}

QString TResultTable::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= columns_)
        return QString();
    return cells_[row][column];
}

bool TResultTable::TextCell(int row, int column) const {
    if (row <= 0 || row >= RowCount() || column < 0 || column >= columns_)
        return true;
    if (std::find(textValues_.begin(), textValues_.end(), std::pair(row, column)) !=
        textValues_.end())
        return true;
    static constexpr std::array kTextColumns{TranslateLater("Address"),     TranslateLater("Hex"),
                                             TranslateLater("Binary"),      TranslateLater("Name"),
                                             TranslateLater("Last change"), TranslateLater("Unit"),
                                             TranslateLater("Id"),          TranslateLater("Item")};
    const QString& header = cells_.front()[column];
    return header == ValueFormatName({ValueKind::Ascii}) ||
           std::any_of(kTextColumns.begin(), kTextColumns.end(),
                       [&header](LaterText text) { return header == Translate(text); });
}

int TResultTable::NameColumn() const {
    if (cells_.isEmpty())
        return -1;
    return static_cast<int>(cells_.front().indexOf(Translate("Name")));
}

void TResultTable::SetValueFormats(std::vector<ValueFormat> formats) {
    formats_ = std::move(formats);
    RefreshResultTable();
}

void TResultTable::ShowValueFormat(ValueFormat format, bool shown) {
    const auto found = std::find(formats_.begin(), formats_.end(), format);
    if (shown && found == formats_.end())
        formats_.push_back(format);
    else if (!shown && found != formats_.end())
        formats_.erase(found);
    RefreshResultTable();
}

void TResultTable::RefreshResultTable() {
    const TRequestRecord* shown = source_.record();
    if (!shown) {
        Empty();
        Changed();
        return;
    }
    const TRequestRecord& record = *shown;
    const int outcome = record.AsInteger(RequestField::RESULT);
    // A failed run hides the values of the run before.
    if (outcome == OutcomeCode(Outcome::Failed))
        Empty();
    else
        Fill(record);
    icon_ = TabIconOutcome(outcome);
    Changed();
}

void TResultTable::Empty() {
    cells_.clear();
    columns_ = 0;
    textValues_.clear();
}

void TResultTable::Fill(const TRequestRecord& record) {
    static const Layout kBitLayout{{TranslateLater("Address"), TranslateLater("Bit"),
                                    TranslateLater("Name"), TranslateLater("Last change")},
                                   true};
    static const Layout kRegisterLayout{{TranslateLater("Address"), TranslateLater("Word"),
                                         TranslateLater("DWord"), TranslateLater("Float"),
                                         TranslateLater("Hex"), TranslateLater("Binary"),
                                         TranslateLater("Name"), TranslateLater("Last change")},
                                        false};
    const int position = RequestFunctionPosition(record.AsString(RequestField::FUNCTION));
    if (ShowsAnswerRows(position)) {
        FillAnswerRows(record, position);
        return;
    }
    const Layout* layout = nullptr;
    if (position >= 0 && position < kFunctionCount)
        layout = IsCoilFunction(position) ? &kBitLayout : &kRegisterLayout;
    Readings readings{layout ? RecordRowReadings(record) : std::vector<RowReading>{}};
    Shape(layout, record, position, !readings.rows.empty());
    if (!readings.rows.empty())
        readings.valueColumn = columns_ - 2;
    FillAddresses(layout ? std::optional<int>(position) : std::nullopt,
                  record.AsInteger(RequestField::ADDRESS));
    FillNames(record.AsString(RequestField::NAME_RESULT));
    QStringList values;
    SplitText(record.AsString(RequestField::DATA), values, true);
    if (layout) {
        QStringList stamps;
        SplitText(record.AsString(RequestField::LAST_CHANGE), stamps, true);
        if (!FillValues(*layout, readings, values, stamps, record.AsBoolean(RequestField::SWAP)))
            return;
    }
    EmptyRowsWithoutValue(static_cast<int>(values.size()));
}

void TResultTable::FillAnswerRows(const TRequestRecord& record, int position) {
    QStringList entries;
    SplitText(record.AsString(RequestField::DATA), entries, true);
    const std::vector<AnswerRow> rows =
        AnswerRows(position, ReadFunctionParameters(record), entries, notation_,
                   record.AsInteger(RequestField::ADDRESS));
    cells_.clear();
    textValues_.clear();
    cells_.append({Translate("Id"), Translate("Item"), Translate("Value")});
    for (const AnswerRow& row : rows)
        cells_.append({row.id, row.item, row.value});
    columns_ = static_cast<int>(cells_.front().size());
}

void TResultTable::Shape(const Layout* layout, const TRequestRecord& record, int position,
                         bool withReadings) {
    // An unknown function keeps the previous header and number of rows.
    const QStringList header = layout ? QStringList() : cells_.value(0);
    const int rows = layout ? ValueRowCount(record, position) + 1 : RowCount();
    cells_.clear();
    textValues_.clear();
    if (layout) {
        cells_.append(Header(*layout, withReadings));
    } else if (rows > 0) {
        cells_.append(header);
    }
    columns_ = cells_.isEmpty() ? 0 : static_cast<int>(cells_.front().size());
    const QStringList emptyRow(columns_, QString());
    for (int row = 1; row < rows; ++row)
        cells_.append(emptyRow);
}

QStringList TResultTable::Header(const Layout& layout, bool withReadings) const {
    QStringList header;
    for (const LaterText text : layout.header)
        header << Translate(text);
    if (!layout.bits) {
        for (const ValueFormat& format : formats_)
            header << ValueFormatName(format);
    }
    if (withReadings)
        header << Translate("Map value") << Translate("Unit");
    return header;
}

// A request of no known function has rows without a kind: their plain addresses.
void TResultTable::FillAddresses(std::optional<int> position, int address) {
    for (int row = 1; row < RowCount(); ++row) {
        if (columns_ == 0)
            continue;
        const qint64 itemAddress = qint64{address} + row - 1;
        cells_[row][0] = position ? ::AddressLabel(notation_, *position, itemAddress)
                                  : QString::number(itemAddress);
    }
}

void TResultTable::SetAddressNotation(AddressNotation notation) {
    notation_ = notation;
    RefreshResultTable();
}

void TResultTable::FillNames(const QString& nameList) {
    const int column = NameColumn();
    if (column < 0)
        return;
    QStringList names;
    SplitText(nameList, names, true);
    for (int row = 1; row < RowCount() && row - 1 < names.size(); ++row)
        cells_[row][column] = WithoutLeadingBlanks(names[row - 1]);
}

bool TResultTable::FillValues(const Layout& layout, const Readings& readings,
                              const QStringList& values, const QStringList& stamps, bool swap) {
    const int count = std::min(static_cast<int>(values.size()), RowCount() - 1);
    std::vector<std::uint16_t> words = LeadingWords(values);
    // SWAP is a matter of display: every column of a row reads the same swapped registers.
    if (swap)
        std::transform(words.begin(), words.end(), words.begin(), SwapWordBytes);
    const auto known = static_cast<int>(words.size());
    // Values changed in the same run share their stamp; each is read and written once.
    QHash<QString, QString> stampTexts;
    for (int i = 0; i < count; ++i) {
        // An entry that is no integer ends the fill.
        if (i >= known)
            return false;
        const QString stamp = stamps.value(i);
        auto shown = stampTexts.constFind(stamp);
        if (shown == stampTexts.cend())
            shown = stampTexts.insert(stamp, StampText(stamp));
        // A value needing registers the answer did not carry stays empty: pairing with one
        // that was never read would show what the device does not hold.
        const std::span<const std::uint16_t> registers =
            std::span(words).subspan(static_cast<std::size_t>(i));
        FillRow(layout, i + 1, registers, *shown);
        if (!layout.bits)
            FillFormats(i + 1, registers);
    }
    FillReadings(readings, std::span(words).first(static_cast<std::size_t>(count)));
    return true;
}

void TResultTable::FillReadings(const Readings& readings, std::span<const std::uint16_t> items) {
    for (const RowReading& reading : readings.rows) {
        const int size = ReadingValueItems(reading);
        for (int start = reading.offset; start + size <= reading.offset + reading.count;
             start += size) {
            // Only a value whose every item this answer carried is shown.
            if (std::cmp_greater(start + size, items.size()))
                break;
            QStringList& cells = cells_[start + 1];
            cells[readings.valueColumn] = ReadingValueText(
                reading,
                items.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(size)),
                decimalPoint_);
            cells[readings.UnitColumn()] = reading.unit;
            if (reading.format && reading.format->format.kind == ValueKind::Ascii)
                textValues_.emplace_back(start + 1, readings.valueColumn);
        }
    }
}

void TResultTable::FillRow(const Layout& layout, int row, std::span<const std::uint16_t> registers,
                           const QString& stamp) {
    QStringList& cells = cells_[row];
    const std::uint16_t word = registers.front();
    cells[1] = QString::number(static_cast<std::int16_t>(word));
    if (layout.bits) {
        cells[3] = stamp;
        return;
    }
    if (registers.size() >= 2) {
        // The first register is the low word.
        const auto bits = static_cast<std::uint32_t>(registers[1]) << 16 | word;
        cells[2] = QString::number(static_cast<std::int32_t>(bits));
        cells[3] = GeneralFloatText(std::bit_cast<float>(bits), decimalPoint_);
    }
    cells[4] = HexText(word);
    cells[5] = WordToBinary(16, word);
    cells[7] = stamp;
}

void TResultTable::FillFormats(int row, std::span<const std::uint16_t> registers) {
    QStringList& cells = cells_[row];
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        const ValueFormat format = formats_[i];
        if (std::cmp_greater(RegisterCount(format), registers.size()))
            continue;
        cells[kFirstFormatColumn + static_cast<int>(i)] =
            FormatValue(format, registers, decimalPoint_);
    }
}

void TResultTable::EmptyRowsWithoutValue(int valueCount) {
    for (int row = valueCount + 1; row < RowCount(); ++row) {
        for (const int column : kValueColumns) {
            if (column < columns_)
                cells_[row][column].clear();
        }
    }
}

QString TResultTable::StampText(const QString& stamp) const {
    const std::optional<LocalDateTime> moment = ReadDateTimeNumber(stamp, dateTimeFormat_.Locale());
    return moment ? dateTimeFormat_.Text(*moment) : QStringLiteral("-");
}

void TResultTable::ResultRegisterSGridDblClick(int row) {
    const int column = NameColumn();
    if (!source_.record() || !view_ || column < 0 || row < 1 || row >= RowCount())
        return;
    const std::optional<QString> entered = view_->InputQuery(
        Translate("Prompt"), Translate("Enter a name"), WithoutLeadingBlanks(Cell(row, column)));
    if (!entered)
        return;
    cells_[row][column] = StorableName(*entered);
    source_.storeNames(NameList());
    Changed();
}

QString TResultTable::NameList() const {
    const int column = NameColumn();
    QStringList names;
    for (int row = 1; row < RowCount(); ++row) {
        const QString& name = cells_[row][column];
        names << (name.isEmpty() ? QStringLiteral(" ") : name);
    }
    return names.join(kListSeparator);
}

void TResultTable::Changed() {
    if (view_)
        view_->ResultTableChanged();
}
