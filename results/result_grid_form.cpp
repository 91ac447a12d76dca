#include "results/result_grid_form.h"

#include "platform/images_form.h"
#include "platform/translation.h"

#include <QAbstractTableModel>
#include <QActionGroup>
#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <algorithm>

namespace {

constexpr int kRowHeight = 19;
constexpr int kDefaultColumnWidth = 64;
constexpr int kColumnPadding = 8;

} // namespace

// The table's row 0 is the header; value row r is the model's row r - 1.
class TResultGridModel : public QAbstractTableModel {
public:
    explicit TResultGridModel(const TResultTable& table, QObject* parent)
        : QAbstractTableModel(parent), table_(table) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : columns_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return ShownCell(index.row() + 1, index.column());
        if (role == Qt::BackgroundRole && rowFailed && rowFailed(index.row()))
            return QColor(0xFF, 0xC8, 0xC8);
        if (role == Qt::ForegroundRole && stale)
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        if (role == Qt::FontRole && stale) {
            QFont italic = QApplication::font();
            italic.setItalic(true);
            return italic;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return ShownCell(0, section);
    }

    // The table changed: the same shape only repaints, another shape starts the view again.
    // The grid draws the table as it was at its last refresh: a paint while a refresh is held
    // back draws that table whole, never the old shape over the new cells.
    void Refresh() {
        shown_ = table_.Rows();
        const int rows = std::max(table_.RowCount() - 1, 0);
        const int columns = table_.ColumnCount();
        if (rows == rows_ && columns == columns_) {
            if (rows > 0 && columns > 0)
                Q_EMIT dataChanged(index(0, 0), index(rows - 1, columns - 1));
            if (columns > 0)
                Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns - 1);
            return;
        }
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        endResetModel();
    }

    // The values are those of an earlier run: drawn greyed and slanted.
    bool stale = false;
    std::function<bool(int row)> rowFailed;

private:
    QString ShownCell(int row, int column) const { return shown_.value(row).value(column); }

    const TResultTable& table_;
    QList<QStringList> shown_;
    int rows_ = 0;
    int columns_ = 0;
};

TResultGrid::TResultGrid(TResultTable& table, QWidget* parent)
    : QTableView(parent),
      onAddressNotation([&table](AddressNotation notation) { table.SetAddressNotation(notation); }),
      table_(table), model_(new TResultGridModel(table, this)) {
    setObjectName("ResultRegisterSGrid");
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The header row is a row of the table: the grid's normal font, nothing highlighted.
    horizontalHeader()->setFont(font());
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(kDefaultColumnWidth);
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        table_.ResultRegisterSGridDblClick(index.row() + 1);
    });
    BuildHeaderMenu();
    BuildCellMenu();
    table_.SetView(this);
    ResultTableChanged();
}

void TResultGrid::BuildHeaderMenu() {
    HeaderMenu = new QMenu(this);
    HeaderMenu->setObjectName("ResultHeaderMenu");
    QMenu* kindMenu = nullptr;
    for (const ValueFormat& format : AllValueFormats()) {
        const QString name = ValueFormatName(format);
        QMenu* menu = HeaderMenu;
        if (RegisterCount(format) > 1) {
            const QString kind = name.section(u'-', 0, 0);
            if (!kindMenu || kindMenu->title() != kind)
                kindMenu = HeaderMenu->addMenu(kind);
            menu = kindMenu;
        }
        QAction* action = menu->addAction(name);
        action->setCheckable(true);
        action->setData(name);
        connect(action, &QAction::toggled, this,
                [this, format](bool shown) { table_.ShowValueFormat(format, shown); });
    }
    BuildAddressMenu();
    connect(HeaderMenu, &QMenu::aboutToShow, this, [this] { CheckShownFormats(); });
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                HeaderMenu->popup(horizontalHeader()->viewport()->mapToGlobal(at));
            });
}

void TResultGrid::BuildAddressMenu() {
    HeaderMenu->addSeparator();
    QMenu* menu = HeaderMenu->addMenu(Translate("Addresses"));
    menu->setObjectName("AddressMenu");
    auto* group = new QActionGroup(menu);
    const std::pair<AddressNotation, QString> notations[] = {
        {AddressNotation::Protocol, Translate("As the protocol counts (%MW100)")},
        {AddressNotation::OneBased, Translate("Counted from 1 (101)")},
        {AddressNotation::Modicon, Translate("Modicon (40101)")},
    };
    for (const auto& [notation, caption] : notations) {
        QAction* action = menu->addAction(caption);
        action->setCheckable(true);
        action->setActionGroup(group);
        action->setData(AddressNotationName(notation));
        connect(action, &QAction::triggered, this, [this, notation] {
            if (onAddressNotation)
                onAddressNotation(notation);
        });
    }
}

void TResultGrid::BuildCellMenu() {
    CellMenu = new QMenu(this);
    CellMenu->setObjectName("ResultCellMenu");
    PlotAction = CellMenu->addAction(Translate("Plot"));
    connect(PlotAction, &QAction::triggered, this, [this] {
        if (onPlot)
            onPlot(menuCell_.row, menuCell_.column);
    });
    WriteAction = CellMenu->addAction(Translate("Write value..."));
    connect(WriteAction, &QAction::triggered, this, [this] {
        if (onWrite)
            onWrite(menuCell_.row, menuCell_.column);
    });
    ExpectAction = CellMenu->addAction(Translate("Expect this value"));
    connect(ExpectAction, &QAction::triggered, this, [this] {
        if (onExpect)
            onExpect(menuCell_.row, menuCell_.column);
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = indexAt(at);
        if (!index.isValid())
            return;
        menuCell_ = {index.row(), index.column()};
        WriteAction->setEnabled(canWrite && canWrite(index.row(), index.column()));
        ExpectAction->setVisible(static_cast<bool>(onExpect));
        CellMenu->popup(viewport()->mapToGlobal(at));
    });
}

void TResultGrid::PlotCell(const QModelIndex& index) {
    if (index.isValid() && onPlot)
        onPlot(index.row(), index.column());
}

void TResultGrid::WriteCell(const QModelIndex& index) {
    if (index.isValid() && onWrite)
        onWrite(index.row(), index.column());
}

void TResultGrid::ExpectCell(const QModelIndex& index) {
    if (index.isValid() && onExpect)
        onExpect(index.row(), index.column());
}

// The formats may have been set from the settings file since the menu was last shown.
void TResultGrid::CheckShownFormats() {
    const std::vector<ValueFormat>& shown = table_.ValueFormats();
    for (QAction* action : HeaderMenu->findChildren<QAction*>()) {
        const QSignalBlocker quiet(action);
        if (const std::optional<AddressNotation> notation =
                ParseAddressNotation(action->data().toString())) {
            action->setChecked(*notation == table_.Notation());
            continue;
        }
        const std::optional<ValueFormat> format = ParseValueFormat(action->data().toString());
        if (!format)
            continue;
        action->setChecked(std::find(shown.begin(), shown.end(), *format) != shown.end());
    }
}

TResultGrid::~TResultGrid() {
    table_.DetachView(this);
}

void TResultGrid::CoalesceWhile(std::function<bool()> busy) {
    repaint_.coalescing = std::move(busy);
}

void TResultGrid::FlushRefresh() {
    repaint_.Flush();
}

// Between two refreshes the model may know another shape than the table: its cells read the
// table through `Cell`, which is empty outside it.
void TResultGrid::ResultTableChanged() {
    repaint_.Request();
}

void TResultGrid::RefreshNow() {
    // One repaint for the whole refresh.
    setUpdatesEnabled(false);
    model_->Refresh();
    // A new shape is laid out now rather than by a timer of its own, which repaints again.
    executeDelayedItemsLayout();
    FitColumns();
    setUpdatesEnabled(true);
    ShowIcon();
}

void TResultGrid::SetRowFailed(std::function<bool(int row)> failed) {
    model_->rowFailed = std::move(failed);
    viewport()->update();
}

void TResultGrid::SetStale(bool stale) {
    if (model_->stale == stale)
        return;
    model_->stale = stale;
    viewport()->update();
}

bool TResultGrid::Stale() const {
    return model_->stale;
}

void TResultGrid::FitColumns() {
    const QFontMetrics metrics(font());
    for (int column = 0; column < table_.ColumnCount(); ++column) {
        int widest = 0;
        for (int row = 0; row < table_.RowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(table_.Cell(row, column)));
        setColumnWidth(column, std::max(widest + kColumnPadding, kDefaultColumnWidth));
    }
}

// Set again, the same icon would repaint the tabs and all they hold on every refresh.
void TResultGrid::ShowIcon() {
    const std::optional<Outcome> icon = table_.Icon();
    if (!icon || icon == shownIcon_ || !onIconChanged)
        return;
    shownIcon_ = icon;
    onIconChanged(ResultTabIcon(*icon));
}

std::optional<QString> TResultGrid::InputQuery(const QString& caption, const QString& prompt,
                                               const QString& text) {
    bool ok = false;
    const QString entered =
        QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return entered;
}

QIcon ResultTabIcon(Outcome outcome) {
    QIcon icon;
    if (!OutcomeIconFile(outcome))
        return icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(ResultIcon(outcome, ratio));
    return icon;
}
