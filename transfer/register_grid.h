#pragma once

#include "transfer/data_file.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The register grid of both transfer windows: row 0 the headers, every further row one
// register, column 0 its label ("%MW" and the protocol address), column 1 its value. The
// window shows it; reading, sending, editing and the data files change it.
class TRegisterGrid {
public:
    // One header row and one row per protocol address.
    static constexpr int kMaxRows = 65537;

    TRegisterGrid();

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColumnCount() const { return columns_; }
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);

    // Two rows with row 1 emptied, then n rows when n is above 0; new rows are empty.
    void ResetRegisterRows(int n);
    // length + 1 rows (2 when that is not above 0); when start is not negative every data row
    // is labelled from start on, and with clearValues its value emptied.
    void BuildRegisterRows(int start, bool clearValues, int length);
    // Writes the value in decimal into column 1; callers hand only values a cell may hold.
    void SetRegisterCell(int row, int value);
    // The register label of `address`.
    static QString RegisterLabel(int address);
    // A word read from a device as a value cell shows it: -1 or 65535 for 0xFFFF.
    static QString ReadValueText(std::uint16_t word, bool asSigned);

    // The whole grid as data file rows, and a grid from them: a header row and at least one
    // data row, as many columns as the longest row (at least two).
    DataRows Rows() const;
    void SetRows(const DataRows& rows);

    // Editing. The in-place editor opened on a cell; leaving it (or Enter) keeps a value a
    // register cell may hold (or an empty cell) and otherwise puts the cell's value back and
    // says why ("\"2.5\" is not a value from -32768 to 65535"); nothing is cut or wrapped.
    // Positions past the grid, after a load or a shorter length, are ignored.
    void RegistersWordSGridGetEditText(int column, int row);
    QString RegistersWordSGridExitCell();
    int RegistersWordCol = 0;
    int RegistersWordRow = 0;

private:
    void SetRowCount(int count);

    QList<QStringList> rows_;
    int columns_ = 2;
    // The edited cell's text when its editor opened.
    QString textBeforeEdit_;
};
