#pragma once

#include "requests/request_table.h"

#include <QAbstractTableModel>

// The model table as the model window shows it: one row per model in table order. The
// device columns ("Ip", "Port", "Slave") and "Result" exist for the table's layout; the
// window hides them.
class TModelGridModel : public QAbstractTableModel {
public:
    explicit TModelGridModel(const TRequestTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static RequestField ColumnField(int column);
    static bool ColumnHidden(int column);

    // The table changed behind the model.
    void Refresh();

private:
    const TRequestTable& table_;
};
