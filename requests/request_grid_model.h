#pragma once

#include "requests/request_record.h"
#include "requests/request_table.h"
#include "requests/write_format_catalog.h"

#include <QAbstractTableModel>
#include <functional>

// The SWAP cell of the request and model grids: "True" or "False" in the window's language, empty
// for a field without a value.
QString SwapCellText(const TRequestRecord& record);

// The request list as the grid shows it: one row per record in table order. The "Result"
// column shows no text; the code of the outcome whose picture it draws is given under
// `ResultIconRole` (nothing for none), what that outcome means under Qt::AccessibleTextRole.
// A cell whose field lies outside its range gives why under `FieldErrorRole` and as its tool
// tip: such a request is refused when it runs, and the user sees which field to mend. The
// "Check" column after the fields shows the verdict of a row's last check, why it failed as its
// tool tip, and true under `CheckFailedRole` when it failed.
class TRequestGridModel : public QAbstractTableModel {
public:
    static constexpr int ResultIconRole = Qt::UserRole + 1;
    static constexpr int FieldErrorRole = Qt::UserRole + 2;
    static constexpr int CheckFailedRole = Qt::UserRole + 3;

    explicit TRequestGridModel(const TRequestTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The field of a column; throws std::out_of_range for the "Check" column, which has none.
    static RequestField ColumnField(int column);
    static int FieldColumn(RequestField field);
    static int CheckColumn();

    struct CheckCell {
        QString text; // "Passed", "Failed", "Not checked"
        QString toolTip;
        bool failed = false;
    };
    // The "Check" cell of a row; without it the column stays empty.
    std::function<CheckCell(int row)> checkCell;

    // The tool tip of a row's "Result" cell, when set.
    std::function<QString(int row)> resultToolTip;

    // A typed or listed write shows what it sends: its value and format, or its list, as the
    // value, and the registers or coils a multiple write sends as the length.
    void SetWriteFormats(TWriteFormatCatalog catalog) { formats_ = std::move(catalog); }

    // The table changed behind the model: rows added, removed, moved or changed. The rows
    // are told apart by count only, so a view keeps its columns as they were.
    void Refresh();

private:
    QVariant DisplayText(const TRequestRecord& record, RequestField field) const;
    QVariant CheckData(int row, int role) const;
    QString LengthText(const TRequestRecord& record) const;

    const TRequestTable& table_;
    TWriteFormatCatalog formats_;
    // The rows the views know of; the table may already hold more or fewer until `Refresh`.
    int rows_ = 0;
};
