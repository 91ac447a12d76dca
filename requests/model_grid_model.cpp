#include "requests/model_grid_model.h"

#include "platform/translation.h"
#include "requests/request_grid_model.h"

#include <array>

namespace {

struct ModelColumn {
    RequestField field;
    LaterText title;
    bool hidden;
};

constexpr std::array<ModelColumn, 10> kColumns{{
    {RequestField::FUNCTION, TranslateLater("Function"), false},
    {RequestField::ADDRESS, TranslateLater("Address"), false},
    {RequestField::LENGTH, TranslateLater("Length"), false},
    {RequestField::SWAP, TranslateLater("Swap"), false},
    {RequestField::VALUE, TranslateLater("Value to write"), false},
    {RequestField::NAME, TranslateLater("Name"), false},
    {RequestField::IP, TranslateLater("Ip"), true},
    {RequestField::PORT, TranslateLater("Port"), true},
    {RequestField::SLAVE, TranslateLater("Slave"), true},
    {RequestField::RESULT, TranslateLater("Result"), true},
}};

const ModelColumn& Column(int column) {
    return kColumns.at(static_cast<std::size_t>(column));
}

QString DisplayText(const TRequestRecord& record, RequestField field) {
    return field == RequestField::SWAP ? SwapCellText(record) : record.AsString(field);
}

} // namespace

TModelGridModel::TModelGridModel(const TRequestTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

int TModelGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.RecordCount();
}

int TModelGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kColumns.size());
}

RequestField TModelGridModel::ColumnField(int column) {
    return Column(column).field;
}

bool TModelGridModel::ColumnHidden(int column) {
    return Column(column).hidden;
}

QVariant TModelGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= table_.RecordCount() || role != Qt::DisplayRole)
        return {};
    return DisplayText(table_.RecordAt(index.row()), ColumnField(index.column()));
}

QVariant TModelGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    return Translate(Column(section).title);
}

// The model table changes only while the window is closed or by a whole-row delete, so the
// rows are simply counted again.
void TModelGridModel::Refresh() {
    beginResetModel();
    endResetModel();
}
