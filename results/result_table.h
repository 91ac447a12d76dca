#pragma once

#include "platform/outcome.h"
#include "requests/address_notation.h"
#include "requests/request_table.h"
#include "results/date_time_text.h"
#include "results/value_formats.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// What the result table needs from its window.
class TResultTableView {
public:
    virtual ~TResultTableView() = default;
    // The model was rebuilt or a name changed: show it and size the columns to their texts.
    virtual void ResultTableChanged() = 0;
    // The input dialog; nothing when the user cancels it.
    virtual std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                              const QString& text) = 0;
};

// Where a result table takes the record it shows, and where the names given to its rows go.
struct ResultSource {
    // The record to show; null when there is none (an empty list, a deleted record).
    std::function<const TRequestRecord*()> record;
    // Stores the name list (`NAME_RESULT`) of the shown record.
    std::function<void(const QString& names)> storeNames;
};

// The table's current record, named through the table's edit and post.
ResultSource CurrentRecordSource(TRequestTable& table);

// The label of value `valueIndex` of `record` in `notation` (%MW100, 101, 40101), as column 0
// of its table shows it; empty for a value the table has no row for. Every text that names a
// value's address takes it from here, in the notation the user chose for the result grid.
QString ValueAddressLabel(const TRequestRecord& record, int valueIndex, AddressNotation notation);

// The answer of a request decoded (the current one unless another source is given), one row per
// coil or register. Row 0 is the header; every refresh computes every cell from the record again.
// Registers get one more column per value format the user turned on, after the fixed ones, headed
// by the format's name. `SWAP` swaps the bytes of every register for every column alike; a value
// that needs registers the answer did not carry is empty. A record with readings of its own (a
// register map's formats, scales and units) gets two more columns at the end: "Map value" and
// "Unit", filled in the row where each value starts.
class TResultTable {
public:
    explicit TResultTable(TRequestTable& table, QLocale locale = QLocale::system());
    explicit TResultTable(ResultSource source, QLocale locale = QLocale::system());

    void SetView(TResultTableView* view) { view_ = view; }
    // Leaves the table without a view, unless another view took it since.
    void DetachView(const TResultTableView* view) {
        if (view_ == view)
            view_ = nullptr;
    }

    // Rebuilds the table and the icon from the current record; never throws.
    void RefreshResultTable();
    // Names value row `row` with the text the view asks for, and stores every name of the
    // table in `NAME_RESULT`.
    void ResultRegisterSGridDblClick(int row);

    const std::vector<ValueFormat>& ValueFormats() const { return formats_; }
    // Both refresh the table. A format turned on goes after the others.
    void SetValueFormats(std::vector<ValueFormat> formats);
    void ShowValueFormat(ValueFormat format, bool shown);
    AddressNotation Notation() const { return notation_; }
    void SetAddressNotation(AddressNotation notation);

    int RowCount() const { return static_cast<int>(cells_.size()); }
    int ColumnCount() const { return columns_; }
    // The empty text outside the table.
    QString Cell(int row, int column) const;
    // Every row, the header first: a copy costs nothing until the table changes again.
    const QList<QStringList>& Rows() const { return cells_; }
    // The label of value `valueIndex` (%MW100), as column 0 shows it; empty when not shown.
    QString AddressLabel(int valueIndex) const { return Cell(valueIndex + 1, 0); }
    // Whether a cell holds a text even when it looks like a number: the header, addresses,
    // names, stamps, units, Hex and Binary digits and ASCII characters. The others hold numbers,
    // or nothing.
    bool TextCell(int row, int column) const;
    // Column of the translated "Name" in the header row; -1 when there is none.
    int NameColumn() const;
    // The outcome whose picture the "Result" tab shows; none until a record has been shown.
    std::optional<Outcome> Icon() const { return icon_; }

private:
    struct Layout;
    struct Readings;

    void Empty();
    // Shapes the table for `layout`, or keeps the previous shape without a layout.
    void Shape(const Layout* layout, const TRequestRecord& record, int position, bool withReadings);
    QStringList Header(const Layout& layout, bool withReadings) const;
    void Fill(const TRequestRecord& record);
    // A function that answers with rows of its own: id, item and value.
    void FillAnswerRows(const TRequestRecord& record, int position);
    void FillAddresses(std::optional<int> position, int address);
    void FillNames(const QString& nameList);
    // False when an entry is not an integer: the refresh ends there.
    bool FillValues(const Layout& layout, const Readings& readings, const QStringList& values,
                    const QStringList& stamps, bool swap);
    // Each value of the record's own readings, in the row where it starts.
    void FillReadings(const Readings& readings, std::span<const std::uint16_t> items);
    // `registers` start at the row's own and end with the last one the answer carried.
    void FillRow(const Layout& layout, int row, std::span<const std::uint16_t> registers,
                 const QString& stamp);
    void FillFormats(int row, std::span<const std::uint16_t> registers);
    void EmptyRowsWithoutValue(int valueCount);
    // "-" for a missing stamp or one that is not a number.
    QString StampText(const QString& stamp) const;
    QString NameList() const;
    void Changed();

    ResultSource source_;
    TLocalDateTimeFormat dateTimeFormat_;
    QString decimalPoint_;
    TResultTableView* view_ = nullptr;
    std::vector<ValueFormat> formats_;
    AddressNotation notation_ = AddressNotation::Protocol;
    QList<QStringList> cells_;
    int columns_ = 0;
    // The "Map value" cells of ASCII readings, by row and column.
    std::vector<std::pair<int, int>> textValues_;
    std::optional<Outcome> icon_;
};
