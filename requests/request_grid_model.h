#pragma once

#include "requests/request_record.h"
#include "requests/request_table.h"

#include <QAbstractTableModel>
#include <functional>

// The request list as the grid shows it: one row per record in table order. The "Result"
// column shows no text; the code of the outcome whose picture it draws is given under
// `ResultIconRole` (nothing for none), what that outcome means under Qt::AccessibleTextRole.
// A cell whose field lies outside its range gives why under `FieldErrorRole` and as its tool
// tip: such a request is refused when it runs, and the user sees which field to mend.
class TRequestGridModel : public QAbstractTableModel {
public:
    static constexpr int ResultIconRole = Qt::UserRole + 1;
    static constexpr int FieldErrorRole = Qt::UserRole + 2;

    explicit TRequestGridModel(const TRequestTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static RequestField ColumnField(int column);
    static int FieldColumn(RequestField field);

    // The tool tip of a row's "Result" cell, when set.
    std::function<QString(int row)> resultToolTip;

    // The table changed behind the model: rows added, removed, moved or changed. The rows
    // are told apart by count only, so a view keeps its columns as they were.
    void Refresh();

private:
    QVariant DisplayText(const TRequestRecord& record, RequestField field) const;

    const TRequestTable& table_;
    // The rows the views know of; the table may already hold more or fewer until `Refresh`.
    int rows_ = 0;
};
