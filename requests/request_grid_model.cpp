#include "requests/request_grid_model.h"

#include "platform/outcome.h"
#include "platform/translation.h"
#include "requests/field_ranges.h"
#include "requests/function_codes.h"

#include <array>

namespace {

struct GridColumn {
    RequestField field;
    LaterText title;
};

constexpr std::array<GridColumn, 11> kColumns{{
    {RequestField::IP, TranslateLater("Ip")},
    {RequestField::PORT, TranslateLater("Port")},
    {RequestField::SLAVE, TranslateLater("Slave")},
    {RequestField::FUNCTION, TranslateLater("Function")},
    {RequestField::ADDRESS, TranslateLater("Address")},
    {RequestField::LENGTH, TranslateLater("Length")},
    {RequestField::SWAP, TranslateLater("Swap")},
    {RequestField::VALUE, TranslateLater("Value to write")},
    {RequestField::RESULT, TranslateLater("Result")},
    {RequestField::RESPONSE_TIME, TranslateLater("Response time")},
    {RequestField::NAME, TranslateLater("Name")},
}};

bool IsNumber(RequestField field) {
    const FieldKind kind = Definition(field).kind;
    return kind == FieldKind::Integer || kind == FieldKind::Float;
}

QVariant ResultIconData(const TRequestRecord& record, int role) {
    const std::optional<Outcome> icon = GridIconOutcome(record.AsInteger(RequestField::RESULT));
    if (!icon)
        return {};
    if (role == Qt::AccessibleTextRole)
        return QString::fromLatin1(OutcomeLabel(*icon));
    return OutcomeCode(*icon);
}

QVariant FieldErrorText(const TRequestRecord& record, RequestField field) {
    for (const RecordFieldError& error : RecordFieldErrors(record)) {
        if (error.field == field)
            return error.text;
    }
    return {};
}

} // namespace

TRequestGridModel::TRequestGridModel(const TRequestTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(table.RecordCount()) {}

int TRequestGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TRequestGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : CheckColumn() + 1;
}

int TRequestGridModel::CheckColumn() {
    return static_cast<int>(kColumns.size());
}

RequestField TRequestGridModel::ColumnField(int column) {
    return kColumns.at(static_cast<std::size_t>(column)).field;
}

int TRequestGridModel::FieldColumn(RequestField field) {
    for (std::size_t column = 0; column < kColumns.size(); ++column) {
        if (kColumns[column].field == field)
            return static_cast<int>(column);
    }
    return -1;
}

QVariant TRequestGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= table_.RecordCount())
        return {};
    if (index.column() == CheckColumn())
        return CheckData(index.row(), role);
    const TRequestRecord& record = table_.RecordAt(index.row());
    const RequestField field = ColumnField(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(record, field);
    case ResultIconRole:
    case Qt::AccessibleTextRole:
        return field == RequestField::RESULT ? ResultIconData(record, role) : QVariant();
    case FieldErrorRole:
        return FieldErrorText(record, field);
    case Qt::ToolTipRole:
        if (field == RequestField::RESULT)
            return resultToolTip ? QVariant(resultToolTip(index.row())) : QVariant();
        return FieldErrorText(record, field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(IsNumber(field) ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QString SwapCellText(const TRequestRecord& record) {
    if (record.IsNull(RequestField::SWAP))
        return QString();
    return record.AsBoolean(RequestField::SWAP) ? Translate("True") : Translate("False");
}

QVariant TRequestGridModel::DisplayText(const TRequestRecord& record, RequestField field) const {
    switch (field) {
    case RequestField::RESULT:
        return QString(); // shown as its icon only
    case RequestField::SWAP:
        return SwapCellText(record);
    case RequestField::LENGTH:
        return LengthText(record);
    case RequestField::VALUE:
        if (const std::optional<TypedWrite> write = SentTypedWrite(record))
            return TypedWriteText(*write);
        return record.AsString(field);
    default:
        return record.AsString(field);
    }
}

QString TRequestGridModel::LengthText(const TRequestRecord& record) const {
    const std::optional<TypedWrite> write = SentTypedWrite(record);
    const int function = RequestFunctionPosition(record.AsString(RequestField::FUNCTION));
    // A read/write reads LENGTH whatever it writes; a single write sends one item.
    if (!write || (function != mbfcWriteNCoil && function != mbfcWriteNRegister))
        return record.AsString(RequestField::LENGTH);
    if (IsListWrite(write->writeAs))
        return QString::number(ListedItems(write->writeValue).size());
    const std::optional<int> registers =
        formats_.registerCount ? formats_.registerCount(write->writeAs, write->writeValue)
                               : std::nullopt;
    return registers ? QString::number(*registers) : record.AsString(RequestField::LENGTH);
}

QVariant TRequestGridModel::CheckData(int row, int role) const {
    if (!checkCell)
        return {};
    const CheckCell cell = checkCell(row);
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::ToolTipRole:
        return cell.toolTip.isEmpty() ? QVariant() : QVariant(cell.toolTip);
    case CheckFailedRole:
        return cell.failed ? QVariant(true) : QVariant();
    default:
        return {};
    }
}

QVariant TRequestGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    if (section == CheckColumn())
        return Translate("Check");
    return Translate(kColumns.at(static_cast<std::size_t>(section)).title);
}

void TRequestGridModel::Refresh() {
    const int rows = table_.RecordCount();
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}
