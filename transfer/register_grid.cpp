#include "transfer/register_grid.h"

#include "platform/translation.h"

#include <algorithm>

namespace {

constexpr int kValueColumn = 1;

QStringList Headers() {
    return {Translate("Num"), Translate("Value")};
}

} // namespace

TRegisterGrid::TRegisterGrid() {
    rows_ << Headers() << QStringList{QString(), QString()};
}

QString TRegisterGrid::Cell(int column, int row) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= rows_[row].size())
        return {};
    return rows_[row][column];
}

void TRegisterGrid::SetCell(int column, int row, const QString& text) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= columns_)
        return;
    QStringList& cells = rows_[row];
    while (cells.size() <= column)
        cells << QString();
    cells[column] = text;
}

void TRegisterGrid::SetRowCount(int count) {
    count = std::clamp(count, 2, kMaxRows);
    while (RowCount() > count)
        rows_.removeLast();
    while (RowCount() < count)
        rows_ << QStringList();
    columns_ = std::max(columns_, 2);
}

void TRegisterGrid::ResetRegisterRows(int n) {
    SetRowCount(2);
    rows_[1].clear();
    if (n > 0)
        SetRowCount(n);
}

void TRegisterGrid::BuildRegisterRows(int start, bool clearValues, int length) {
    SetRowCount(length + 1 > 0 ? length + 1 : 2);
    if (start < 0)
        return;
    for (int row = 1; row < RowCount(); ++row) {
        SetCell(0, row, RegisterLabel(start + row - 1));
        if (clearValues)
            SetCell(kValueColumn, row, QString());
    }
}

void TRegisterGrid::SetRegisterCell(int row, int value) {
    SetCell(kValueColumn, row, QString::number(value));
}

QString TRegisterGrid::RegisterLabel(int address) {
    return QStringLiteral("%MW%1").arg(address);
}

QString TRegisterGrid::ReadValueText(std::uint16_t word, bool asSigned) {
    return asSigned ? QString::number(static_cast<std::int16_t>(word)) : QString::number(word);
}

DataRows TRegisterGrid::Rows() const {
    DataRows rows;
    for (const QStringList& cells : rows_) {
        QStringList full = cells;
        while (full.size() < columns_)
            full << QString();
        rows << full;
    }
    return rows;
}

void TRegisterGrid::SetRows(const DataRows& rows) {
    rows_ = rows.mid(0, kMaxRows);
    if (rows_.isEmpty())
        rows_ << Headers();
    if (rows_.size() < 2)
        rows_ << QStringList();
    columns_ = 2;
    for (const QStringList& cells : rows_)
        columns_ = std::max(columns_, static_cast<int>(cells.size()));
}

void TRegisterGrid::RegistersWordSGridGetEditText(int column, int row) {
    RegistersWordCol = column;
    RegistersWordRow = row;
    textBeforeEdit_ = Cell(column, row);
}

QString TRegisterGrid::RegistersWordSGridExitCell() {
    if (RegistersWordCol != kValueColumn || RegistersWordRow < 1 || RegistersWordRow >= RowCount())
        return {};
    const QString typed = Cell(kValueColumn, RegistersWordRow);
    if (typed.isEmpty())
        return {};
    if (const std::optional<int> value = RegisterValue(typed)) {
        SetRegisterCell(RegistersWordRow, *value);
        return {};
    }
    SetCell(kValueColumn, RegistersWordRow, textBeforeEdit_);
    return ValueRefusal(typed);
}
