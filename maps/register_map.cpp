#include "maps/register_map.h"

#include "platform/file_read.h"
#include "platform/translation.h"
#include "requests/code_page.h"
#include "requests/field_ranges.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"
#include "results/result_utils.h"
#include "results/value_formats.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

enum class Column { Name, Address, Type, Function, Count, Unit, Scale };

// What a header cell may call each column, compared without letter case, blanks and "_".
const std::map<QString, Column>& ColumnNames() {
    static const std::map<QString, Column> names{
        {"name", Column::Name},
        {"tag", Column::Name},
        {"address", Column::Address},
        {"register", Column::Address},
        {"type", Column::Type},
        {"format", Column::Type},
        {"valueformat", Column::Type},
        {"datatype", Column::Type},
        {"function", Column::Function},
        {"kind", Column::Function},
        {"registerkind", Column::Function},
        {"registertype", Column::Function},
        {"table", Column::Function},
        {"count", Column::Count},
        {"length", Column::Count},
        {"unit", Column::Unit},
        {"units", Column::Unit},
        {"scale", Column::Scale},
        {"factor", Column::Scale},
    };
    return names;
}

QString Squeezed(const QString& text) {
    QString squeezed;
    for (const QChar c : text.trimmed().toLower()) {
        if (!c.isSpace() && c != u'_' && c != u'-')
            squeezed += c;
    }
    return squeezed;
}

// The register kinds a map names, beside the functions' own names and codes.
std::optional<int> FunctionOfKind(const QString& text) {
    static const std::map<QString, int> kinds{
        {"coil", mbfcReadCoilStatus},
        {"coils", mbfcReadCoilStatus},
        {"discreteinput", mbfcReadInputStatus},
        {"discreteinputs", mbfcReadInputStatus},
        {"discrete", mbfcReadInputStatus},
        {"inputstatus", mbfcReadInputStatus},
        {"holding", mbfcReadNHoldingRegister},
        {"holdingregister", mbfcReadNHoldingRegister},
        {"holdingregisters", mbfcReadNHoldingRegister},
        {"input", mbfcReadNInputRegister},
        {"inputregister", mbfcReadNInputRegister},
        {"inputregisters", mbfcReadNInputRegister},
    };
    const auto found = kinds.find(Squeezed(text));
    if (found != kinds.end())
        return found->second;
    if (const int position = RequestFunctionPosition(text.trimmed()); position >= 0)
        return position;
    bool number = false;
    const int code = text.trimmed().toInt(&number);
    for (int position = 0; position < kFunctionCount; ++position) {
        if (FunctionEditorItem(position).compare(text.trimmed(), Qt::CaseInsensitive) == 0 ||
            (number && ModbusFunctionCode(position) == code))
            return position;
    }
    return std::nullopt;
}

// The word the export writes for each of the four reads.
QString KindWord(int function) {
    static const std::array<QString, 4> words{"coil", "discrete input", "holding register",
                                              "input register"};
    return words.at(static_cast<std::size_t>(function));
}

// Types without a word order take the standard's, high word first; the short names of PLC
// programming are read as the formats they stand for.
std::optional<WriteFormat> RegisterFormat(const QString& text) {
    static const std::map<QString, QString> aliases{
        {"word", "uint16"},        {"uint", "uint16"},         {"int", "int16"},
        {"short", "int16"},        {"dint", "int32-abcd"},     {"int32", "int32-abcd"},
        {"udint", "uint32-abcd"},  {"dword", "uint32-abcd"},   {"uint32", "uint32-abcd"},
        {"real", "float32-abcd"},  {"float", "float32-abcd"},  {"float32", "float32-abcd"},
        {"lreal", "float64-abcd"}, {"double", "float64-abcd"}, {"float64", "float64-abcd"},
        {"int64", "int64-abcd"},   {"uint64", "uint64-abcd"},  {"string", "ascii"},
    };
    const QString name = text.trimmed().toLower();
    const auto alias = aliases.find(name);
    return ParseWriteFormat(alias == aliases.end() ? name : alias->second);
}

bool IsBitType(const QString& text) {
    static const QStringList bits{"bit", "bool", "boolean", "coil"};
    return bits.contains(text.trimmed().toLower());
}

// One record of a CSV text: the number of the line it starts on, its text, and whether its
// double quotes closed (a quote left open takes the rest of the file into its cell).
struct CsvRecord {
    int line = 0;
    QString text;
    bool closed = true;
};

// The records of a CSV text; a line break inside double quotes belongs to its cell.
std::vector<CsvRecord> CsvRecords(const QString& text) {
    std::vector<CsvRecord> records;
    QString record;
    bool quoted = false;
    int line = 1;
    int start = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            quoted = !quoted;
        const bool lineEnd = c == u'\n' || c == u'\r';
        if (lineEnd && !(c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            ++line;
        if (lineEnd && !quoted) {
            if (!record.trimmed().isEmpty())
                records.push_back({start, record});
            record.clear();
            start = line;
            continue;
        }
        record += c;
    }
    if (!record.trimmed().isEmpty())
        records.push_back({start, record, !quoted});
    return records;
}

QStringList CsvCells(const QString& record, QChar separator) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QChar c = record[i];
        if (c == u'"' && quoted && i + 1 < record.size() && record[i + 1] == u'"') {
            cell += c;
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells << cell.trimmed();
    return cells;
}

// The header's separator: the one of "," and ";" it holds more of outside quotes.
QChar Separator(const QString& header) {
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool quoted = false;
    for (const QChar c : header) {
        quoted = quoted != (c == u'"');
        commas += !quoted && c == u',';
        semicolons += !quoted && c == u';';
    }
    return semicolons > commas ? u';' : u',';
}

using Columns = std::map<Column, qsizetype>;

QString Cell(const QStringList& cells, const Columns& columns, Column column) {
    const auto found = columns.find(column);
    return found == columns.end() || found->second >= cells.size() ? QString()
                                                                   : cells[found->second];
}

// A line that cannot be used: thrown by the readers of its cells, caught per line.
struct LineRefused {
    QString reason;
};

// A decimal integer, or hexadecimal after "0x", in `range`.
int RangedCell(const QString& field, const QString& text, FieldRange range) {
    bool ok = false;
    const bool hex = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
    const qint64 value = hex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok)
        throw LineRefused{Translate("%1 is no integer: '%2'").arg(field, text)};
    if (const std::optional<QString> error = OutOfRange(field, value, range))
        throw LineRefused{*error};
    return static_cast<int>(value);
}

// "." as typed; a decimal comma too, as spreadsheets of ";" files write it.
QString ScaleCell(const QString& text) {
    if (text.isEmpty())
        return text;
    QString scale = text;
    scale.replace(u',', u'.');
    const std::optional<double> value = ReadFloatField(scale);
    if (!value || !std::isfinite(*value) || *value == 0)
        throw LineRefused{Translate("Scale is no number other than 0: '%1'").arg(text)};
    return scale;
}

int RowFunction(const QString& text) {
    const std::optional<int> function = FunctionOfKind(text);
    if (!function)
        throw LineRefused{Translate("Unknown function or register kind '%1'").arg(text)};
    if (*function > mbfcReadNInputRegister)
        throw LineRefused{Translate("'%1' is no read of coils or registers").arg(text)};
    return *function;
}

std::optional<WriteFormat> RowFormat(int function, const QString& text) {
    if (IsCoilFunction(function)) {
        if (!text.isEmpty() && !IsBitType(text))
            throw LineRefused{Translate("Type '%1' is no type of a coil").arg(text)};
        return std::nullopt;
    }
    if (text.isEmpty())
        return WriteFormat{};
    const std::optional<WriteFormat> format = RegisterFormat(text);
    if (!format)
        throw LineRefused{Translate("Unknown type '%1'").arg(text)};
    return format;
}

int FormatRegisters(const std::optional<WriteFormat>& format) {
    return format ? RegisterCount(format->format) : 1;
}

// A text kept in a request's "|"-joined lists cannot hold the separator.
void RefuseBar(const QString& field, const QString& text) {
    if (text.contains(u'|'))
        throw LineRefused{Translate("%1 holds '|': '%2'").arg(field, text)};
}

MapRow ReadRow(const QStringList& cells, const Columns& columns) {
    MapRow row;
    row.name = Cell(cells, columns, Column::Name);
    RefuseBar(Translate("Name"), row.name);
    row.function = RowFunction(Cell(cells, columns, Column::Function));
    row.format = RowFormat(row.function, Cell(cells, columns, Column::Type));
    row.address = RangedCell(Translate("Address"), Cell(cells, columns, Column::Address),
                             FieldRange{0, 65535});
    const int registers = FormatRegisters(row.format);
    const QString count = Cell(cells, columns, Column::Count);
    row.count = count.isEmpty() ? registers
                                : RangedCell(Translate("Count"), count, LengthRange(row.function));
    if (row.count % registers != 0)
        throw LineRefused{Translate("Count %1 is no multiple of the %2 registers of %3")
                              .arg(row.count)
                              .arg(registers)
                              .arg(WriteFormatName(*row.format))};
    if (row.address + row.count - 1 > 65535)
        throw LineRefused{Translate("Address %1 and count %2 pass address 65535")
                              .arg(row.address)
                              .arg(row.count)};
    row.scale = ScaleCell(Cell(cells, columns, Column::Scale));
    row.unit = Cell(cells, columns, Column::Unit);
    RefuseBar(Translate("Unit"), row.unit);
    return row;
}

// The columns the header names; a column named twice ("address" and "register") is refused,
// as either could be the one meant.
Columns ReadHeader(const QStringList& cells) {
    Columns columns;
    for (qsizetype index = 0; index < cells.size(); ++index) {
        const auto found = ColumnNames().find(Squeezed(cells[index]));
        if (found == ColumnNames().end())
            continue;
        if (const auto [named, added] = columns.emplace(found->second, index); !added)
            throw LineRefused{Translate("Columns '%1' and '%2' are the same column")
                                  .arg(cells[named->second], cells[index])};
    }
    if (!columns.contains(Column::Address) || !columns.contains(Column::Function))
        throw LineRefused{Translate("The header names no address or no function column")};
    return columns;
}

// The cells of a record; one whose quote stays open to the end of the file has none to use.
QStringList RecordCells(const CsvRecord& record, QChar separator) {
    if (!record.closed)
        throw LineRefused{Translate("A double quote is not closed before the end of the file")};
    return CsvCells(record.text, separator);
}

RowReading ReadingOfRow(const MapRow& row, int blockAddress) {
    return {row.address - blockAddress, row.format, row.count, row.scale, row.unit};
}

MapRow RowOfReading(const RowReading& reading, int function, int blockAddress) {
    MapRow row;
    row.function = function;
    row.address = blockAddress + reading.offset;
    row.count = reading.count;
    row.format = reading.format;
    row.scale = reading.scale;
    row.unit = reading.unit;
    return row;
}

struct Block {
    std::vector<MapRow> rows;
    int Address() const { return rows.front().address; }
    int End() const { return rows.back().address + rows.back().count; }
    int Count() const { return End() - Address(); }
};

bool Fits(const Block& block, const MapRow& row) {
    const MapRow& last = block.rows.back();
    if (row.function != last.function || row.address != block.End() ||
        row.address + row.count - block.Address() > LengthRange(row.function).max)
        return false;
    qsizetype entries = 0;
    for (const MapRow& kept : block.rows)
        entries += RowReadingEntry(ReadingOfRow(kept, block.Address())).size() + 1;
    // Longer texts would be cut by their field, losing the rows at the end.
    return entries + RowReadingEntry(ReadingOfRow(row, block.Address())).size() < kRowReadingsWidth;
}

QString BlockName(const Block& block) {
    const QString first = block.rows.front().name;
    const QString last = block.rows.back().name;
    return block.rows.size() == 1 || first == last ? first : first + QStringLiteral(" .. ") + last;
}

TRequestRecord BlockRecord(const Block& block, const MapTarget& target) {
    TRequestRecord record;
    record.SetDateTime(RequestField::ID, QDateTime::currentDateTime());
    record.SetString(RequestField::IP, target.host);
    record.SetInteger(RequestField::PORT, target.port);
    record.SetInteger(RequestField::SLAVE, target.slave);
    record.SetString(RequestField::FUNCTION, RequestFunctionText(block.rows.front().function));
    record.SetInteger(RequestField::ADDRESS, block.Address());
    record.SetInteger(RequestField::LENGTH, block.Count());
    record.SetFloat(RequestField::VALUE, 0);
    record.SetString(RequestField::NAME, BlockName(block));
    // The result table skips empty entries of the list, so a row without a name keeps its
    // place with a blank, which the table does not show.
    QStringList names(block.Count(), QStringLiteral(" "));
    std::vector<RowReading> readings;
    for (const MapRow& row : block.rows) {
        names[row.address - block.Address()] = row.name.isEmpty() ? QStringLiteral(" ") : row.name;
        readings.push_back(ReadingOfRow(row, block.Address()));
    }
    // Trailing empty names add nothing to the list.
    while (!names.isEmpty() && names.back() == u" ")
        names.removeLast();
    record.SetString(RequestField::NAME_RESULT, names.join(u'|'));
    record.SetBoolean(RequestField::SWAP, false);
    SetRecordRowReadings(record, readings);
    return record;
}

QString CsvCell(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString DecodeMapText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? FromCodePage(bytes) : text;
}

MapImport ReadRegisterMap(const QByteArray& bytes) {
    MapImport result;
    const std::vector<CsvRecord> records = CsvRecords(DecodeMapText(bytes));
    if (records.empty()) {
        result.problems.push_back({1, Translate("The file has no header")});
        return result;
    }
    const QChar separator = Separator(records.front().text);
    Columns columns;
    try {
        columns = ReadHeader(RecordCells(records.front(), separator));
    } catch (const LineRefused& refused) {
        result.problems.push_back({records.front().line, refused.reason});
        return result;
    }
    for (std::size_t i = 1; i < records.size(); ++i) {
        try {
            MapRow row = ReadRow(RecordCells(records[i], separator), columns);
            row.line = records[i].line;
            result.rows.push_back(row);
        } catch (const LineRefused& refused) {
            result.problems.push_back({records[i].line, refused.reason});
        }
    }
    return result;
}

MapImport ReadRegisterMapFile(const QString& path) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxDocumentFileBytes);
    if (!bytes)
        throw FileReadError(
            Translate("File not found: %s").replace(QStringLiteral("%s"), path).toStdString());
    return ReadRegisterMap(*bytes);
}

QList<TRequestRecord> MapRequests(const std::vector<MapRow>& rows, const MapTarget& target,
                                  std::vector<MapProblem>& problems) {
    std::vector<MapRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const MapRow& a, const MapRow& b) {
        return std::pair(a.function, a.address) < std::pair(b.function, b.address);
    });
    std::vector<Block> blocks;
    for (const MapRow& row : sorted) {
        if (!blocks.empty()) {
            const MapRow& last = blocks.back().rows.back();
            if (row.function == last.function && row.address < last.address + last.count) {
                problems.push_back({row.line, Translate("Address %1 overlaps the row of line %2")
                                                  .arg(row.address)
                                                  .arg(last.line)});
                continue;
            }
            if (Fits(blocks.back(), row)) {
                blocks.back().rows.push_back(row);
                continue;
            }
        }
        blocks.push_back(Block{{row}});
    }
    QList<TRequestRecord> records;
    for (const Block& block : blocks)
        records << BlockRecord(block, target);
    std::sort(problems.begin(), problems.end(),
              [](const MapProblem& a, const MapProblem& b) { return a.line < b.line; });
    return records;
}

std::vector<MapRow> RecordMapRows(const TRequestRecord& record) {
    const int function = RequestFunctionPosition(record.AsString(RequestField::FUNCTION));
    if (function < 0 || function > mbfcReadNInputRegister)
        return {};
    const int address = record.AsInteger(RequestField::ADDRESS);
    QStringList names;
    SplitText(record.AsString(RequestField::NAME_RESULT), names, true);
    const auto nameAt = [&names](int offset) {
        return offset < names.size() ? names[offset].trimmed() : QString();
    };
    std::vector<MapRow> rows;
    for (const RowReading& reading : RecordRowReadings(record)) {
        MapRow row = RowOfReading(reading, function, address);
        row.name = nameAt(reading.offset);
        rows.push_back(row);
    }
    if (!rows.empty())
        return rows;
    // A request made by hand: one row per item, as its result table shows them.
    for (int offset = 0; offset < record.AsInteger(RequestField::LENGTH); ++offset) {
        MapRow row;
        row.function = function;
        row.address = address + offset;
        row.name = nameAt(offset);
        if (!IsCoilFunction(function))
            row.format = WriteFormat{};
        rows.push_back(row);
    }
    return rows;
}

QByteArray RegisterMapCsv(const QList<TRequestRecord>& records) {
    QString csv = QStringLiteral("name,address,type,function,count,unit,scale\r\n");
    for (const TRequestRecord& record : records) {
        for (const MapRow& row : RecordMapRows(record)) {
            const QStringList cells{CsvCell(row.name),
                                    QString::number(row.address),
                                    row.format ? WriteFormatName(*row.format)
                                               : QStringLiteral("bit"),
                                    KindWord(row.function),
                                    QString::number(row.count),
                                    CsvCell(row.unit),
                                    row.scale};
            csv += cells.join(u',') + QStringLiteral("\r\n");
        }
    }
    return csv.toUtf8();
}
