#include "requests/request_grid_form.h"

#include "platform/images_form.h"
#include "platform/translation.h"
#include "requests/grid_columns.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kRowHeight = 19;

// Draws the outcome icon centred over the cell's normal background.
class ResultIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant icon = index.data(TRequestGridModel::ResultIconRole);
        const std::optional<Outcome> outcome =
            icon.isValid() ? StoredOutcome(icon.toInt()) : std::nullopt;
        if (!outcome)
            return;
        const QPixmap pixmap = ResultIcon(*outcome, painter->device()->devicePixelRatioF());
        const QRect cell = option.rect;
        painter->drawPixmap(cell.left() + cell.width() / 2 - kResultIconSize / 2,
                            cell.top() + cell.height() / 2 - kResultIconSize / 2, pixmap);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize text = QStyledItemDelegate::sizeHint(option, index);
        return {std::max(text.width(), kResultIconSize), std::max(text.height(), kResultIconSize)};
    }
};

// A field outside its range, and a failed check, are drawn on a warning background; the tool
// tip says why.
class FieldErrorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(TRequestGridModel::FieldErrorRole).isValid() &&
            !index.data(TRequestGridModel::CheckFailedRole).isValid())
            return;
        option->backgroundBrush = QColor(0xFF, 0xC8, 0xC8);
        option->palette.setColor(QPalette::Text, Qt::black);
        option->palette.setColor(QPalette::HighlightedText, QColor(0xB0, 0x00, 0x00));
    }
};

} // namespace

TRequestGrid::TRequestGrid(TRequestGridModel& model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setObjectName("RequestDBGrid");
    setModel(&model);
    setToolTip(Translate("Double click to edit"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    // Twelve columns share the window's width; a point less than the desktop's text keeps
    // them readable at the window's opening size.
    QFont gridFont = font();
    gridFont.setPointSizeF(std::max(7.0, gridFont.pointSizeF() - 1));
    setFont(gridFont);
    horizontalHeader()->setFont(gridFont);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    // Stretching may make a column narrower than the style's minimum; it decides the widths.
    horizontalHeader()->setMinimumSectionSize(1);
    setItemDelegate(new FieldErrorDelegate(this));
    setItemDelegateForColumn(TRequestGridModel::FieldColumn(RequestField::RESULT),
                             new ResultIconDelegate(this));

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (onDoubleClick)
            onDoubleClick(index.row());
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && onRowChosen)
                    onRowChosen(current.row());
            });
    // A user who widens one column gets the others rescaled; the grid stays filled.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { StretchColumns(); });
}

void TRequestGrid::ShowCurrentRecord(int index) {
    if (index < 0 || index >= model_.rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    selectionModel()->setCurrentIndex(model_.index(index, column),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
    scrollTo(model_.index(index, column));
}

QList<int> TRequestGrid::VisibleColumns() const {
    QList<int> columns;
    for (int column = 0; column < model_.columnCount(); ++column) {
        if (!isColumnHidden(column))
            columns.append(column);
    }
    return columns;
}

int TRequestGrid::CellWidth(int row, int column) const {
    // The delegate's size hint holds the text (or icon) with the margins it draws around it.
    const QModelIndex index = model_.index(row, column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return itemDelegateForIndex(index)->sizeHint(option, index).width();
}

void TRequestGrid::FitGridColumns() {
    const QList<int> columns = VisibleColumns();
    const QList<int> widths = FitColumnWidths(
        columns, model_.rowCount(),
        [this](int column) { return horizontalHeader()->sectionSizeHint(column); },
        [this](int row, int column) { return CellWidth(row, column); });
    stretching_ = true;
    for (qsizetype i = 0; i < columns.size(); ++i)
        setColumnWidth(columns[i], widths[i]);
    stretching_ = false;
    StretchColumns();
}

void TRequestGrid::StretchColumns() {
    if (stretching_)
        return;
    const QList<int> columns = VisibleColumns();
    QList<int> widths;
    for (const int column : columns)
        widths.append(columnWidth(column));
    // Qt draws the grid lines inside the sections, so the whole viewport is available.
    const QList<int> stretched = StretchColumnWidths(widths, viewport()->width());
    stretching_ = true;
    for (qsizetype i = 0; i < columns.size(); ++i)
        setColumnWidth(columns[i], stretched[i]);
    stretching_ = false;
}

QItemSelectionModel::SelectionFlags TRequestGrid::selectionCommand(const QModelIndex& index,
                                                                   const QEvent*) const {
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void TRequestGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        if (onDeleteKey)
            onDeleteKey();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TRequestGrid::viewportEvent(QEvent* event) {
    const bool handled = QTableView::viewportEvent(event);
    // Also when a scroll bar comes or goes and narrows the rows.
    if (event->type() == QEvent::Resize)
        StretchColumns();
    return handled;
}
