#pragma once

#include "requests/request_record.h"
#include "requests/request_table.h"

#include <QAbstractTableModel>

// The outcome icon of a request: 0 failure, 1 success, 2 executing, 3 and 4 the two transport
// outcomes; -1 shows none (codes 0 and unknown ones). The result tab numbers its icon the same
// way but shows the failure icon for them.
int GridIconIndex(int result);

// The request list as the grid shows it: one row per record in table order. The "Result"
// column shows no text; its icon number is given under `ResultIconRole`.
class TRequestGridModel : public QAbstractTableModel {
public:
    static constexpr int ResultIconRole = Qt::UserRole + 1;

    explicit TRequestGridModel(const TRequestTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static RequestField ColumnField(int column);
    static int FieldColumn(RequestField field);

    // The table changed behind the model: rows added, removed, moved or changed. The rows
    // are told apart by count only, so a view keeps its columns as they were.
    void Refresh();

private:
    QVariant DisplayText(const TRequestRecord& record, RequestField field) const;

    const TRequestTable& table_;
    // The rows the views know of; the table may already hold more or fewer until `Refresh`.
    int rows_ = 0;
};
