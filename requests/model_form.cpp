#include "requests/model_form.h"

#include "platform/table_fit_form.h"
#include "platform/translation.h"
#include "requests/grid_columns.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr QSize kInitialSize(520, 300);

} // namespace

// The outermost window above this one: the window opens over the request editor but is
// centred on the main window.
const QWidget* TModelForm::MainWindow() const {
    const QWidget* outer = parentWidget();
    while (outer && outer->parentWidget())
        outer = outer->parentWidget();
    return outer;
}

TModelForm::TModelForm(TRequestModels& models, QWidget* parent)
    : QDialog(parent), models_(models), gridModel_(models.DatabaseModel) {
    setObjectName("ModelForm");
    setWindowTitle(Translate("Model"));
    setModal(true);
    resize(kInitialSize);
    auto* layout = new QVBoxLayout(this);
    ModelDBGrid = new QTableView(this);
    ModelDBGrid->setObjectName("ModelDBGrid");
    ModelDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ModelDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ModelDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ModelDBGrid->verticalHeader()->hide();
    ModelDBGrid->setModel(&gridModel_);
    for (int column = 0; column < gridModel_.columnCount(); ++column)
        ModelDBGrid->setColumnHidden(column, TModelGridModel::ColumnHidden(column));
    ModelDBGrid->installEventFilter(this);
    layout->addWidget(ModelDBGrid, 1);
    OkBtn = new QPushButton(Translate("Ok"), this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setAutoDefault(false);
    layout->addWidget(OkBtn, 0, Qt::AlignRight);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ModelDBGrid, &QTableView::doubleClicked, this, [this] { ModelDBGridDblClick(); });
    connect(ModelDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != models_.DatabaseModel.CurrentIndex())
                    models_.DatabaseModel.MoveTo(current.row());
            });
}

void TModelForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TModelForm::FormShow() {
    gridModel_.Refresh();
    ShowCurrentModel();
    FitGridColumns();
    if (const QWidget* main = MainWindow())
        move(main->frameGeometry().center() - rect().center());
}

void TModelForm::FitGridColumns() {
    QList<int> columns;
    for (int column = 0; column < gridModel_.columnCount(); ++column) {
        if (!ModelDBGrid->isColumnHidden(column))
            columns.append(column);
    }
    // The delegate's size hint holds the text with the margins it draws around it.
    const QList<int> widths = FitColumnWidths(
        columns, gridModel_.rowCount(),
        [this](int column) { return ModelDBGrid->horizontalHeader()->sectionSizeHint(column); },
        [this](int row, int column) {
            return ModelDBGrid->sizeHintForIndex(gridModel_.index(row, column)).width();
        });
    for (qsizetype i = 0; i < columns.size(); ++i)
        ModelDBGrid->setColumnWidth(columns[i], widths[i]);
    WidenToColumns(*this, *ModelDBGrid);
}

void TModelForm::ShowCurrentModel() {
    const int row = models_.DatabaseModel.CurrentIndex();
    if (row < 0)
        return;
    ModelDBGrid->setCurrentIndex(gridModel_.index(row, 0));
    ModelDBGrid->selectRow(row);
}

void TModelForm::ModelDBGridDblClick() {
    if (!models_.DatabaseModel.IsEmpty())
        accept();
}

void TModelForm::ModelDBGridKeyUp(int key) {
    if (key != Qt::Key_Delete || models_.DatabaseModel.IsEmpty())
        return;
    const std::optional<QString> error = models_.DeleteCurrent();
    gridModel_.Refresh();
    ShowCurrentModel();
    if (error)
        QMessageBox::warning(this, windowTitle(), *error);
}

bool TModelForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ModelDBGrid && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            ModelDBGridKeyUp(key->key());
    }
    return QDialog::eventFilter(watched, event);
}
