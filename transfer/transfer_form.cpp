#include "transfer/transfer_form.h"

#include "platform/push_button_form.h"
#include "platform/spin_field_form.h"
#include "platform/translation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kValueColumn = 1;

// The in-place editor of the grid: it tells the grid which cell it edits; leaving the cell (or
// Enter) lets the grid judge what was typed, every key of it.
class RegisterCellDelegate : public QStyledItemDelegate {
public:
    RegisterCellDelegate(TRegisterGrid& grid, QObject* parent)
        : QStyledItemDelegate(parent), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        grid_.RegistersWordSGridGetEditText(index.column(), index.row() + 1);
        auto* editor = new QLineEdit(parent);
        editor->setGeometry(option.rect);
        return editor;
    }

private:
    TRegisterGrid& grid_;
};

} // namespace

int TRegisterGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.RowCount() - 1;
}

int TRegisterGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColumnCount();
}

QVariant TRegisterGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return grid_.Cell(index.column(), index.row() + 1);
}

QVariant TRegisterGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return grid_.Cell(section, 0);
}

Qt::ItemFlags TRegisterGridModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == kValueColumn ? flags | Qt::ItemIsEditable : flags;
}

bool TRegisterGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != kValueColumn)
        return false;
    grid_.SetCell(index.column(), index.row() + 1, value.toString());
    const QString refusal = grid_.RegistersWordSGridExitCell();
    Q_EMIT dataChanged(index, index);
    if (!refusal.isEmpty() && onRefusal)
        onRefusal(refusal);
    return refusal.isEmpty();
}

void TRegisterGridModel::Refresh() {
    beginResetModel();
    endResetModel();
}

TTransferForm::TTransferForm(QWidget* parent) : QDialog(parent) {
    setModal(true);
}

TTransferForm::~TTransferForm() = default;

void TTransferForm::FormCreate() {
    setWindowTitle(Translate("Data transfer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildFilePanel());
    BuildGrid();
    auto* middle = new QHBoxLayout();
    middle->addWidget(RegistersWordSGrid, 1);
    middle->addWidget(BuildBlockPanel());
    layout->addLayout(middle, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    statusText_ = new QLabel(Translate("Ready"), StatusBar);
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    StatusBar->addWidget(statusText_, 1);
    StatusBar->addPermanentWidget(ProgressBar);
    layout->addWidget(StatusBar);
    // The width stays the design width; only the height can change.
    setFixedWidth(sizeHint().width());
}

QWidget* TTransferForm::BuildFilePanel() {
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    FileEdit = new QLineEdit(panel);
    FileEdit->setObjectName("FileEdit");
    FileBrowseBtn = new QToolButton(panel);
    FileBrowseBtn->setObjectName("FileBrowseBtn");
    FileBrowseBtn->setText(QStringLiteral("..."));
    LoadBtn = NamedButton(Translate("Load"), "LoadBtn", panel);
    SaveBtn = NamedButton(Translate("Save"), "SaveBtn", panel);
    row->addWidget(new QLabel(Translate("File name"), panel));
    row->addWidget(FileEdit, 1);
    row->addWidget(FileBrowseBtn);
    row->addWidget(LoadBtn);
    row->addWidget(SaveBtn);
    connect(FileBrowseBtn, &QToolButton::clicked, this, [this] { BrowseFile(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    return panel;
}

QSpinBox* TTransferForm::SpinEdit(const QString& fieldName, int minimum, int maximum, int value,
                                  const char* name) {
    auto* edit = new TSpinField(fieldName, minimum, maximum, this);
    edit->setObjectName(name);
    edit->setValue(value);
    return edit;
}

QWidget* TTransferForm::BuildBlockPanel() {
    auto* panel = new QWidget(this);
    auto* rows = new QGridLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    StartEdit = SpinEdit(Translate("Start address"), 0, 65535, 0, "StartEdit");
    LengthEdit = SpinEdit(Translate("Length"), 1, kMaxGetLength, 1, "LengthEdit");
    SlaveAdrEdit = SpinEdit(Translate("Slave adr"), 1, 255, 1, "SlaveAdrEdit");
    AddConnectionFields(rows);
    const std::pair<QString, QSpinBox*> fields[] = {{Translate("Slave adr"), SlaveAdrEdit},
                                                    {Translate("Start address"), StartEdit},
                                                    {Translate("Length"), LengthEdit}};
    for (const auto& [label, edit] : fields) {
        const int row = rows->rowCount();
        rows->addWidget(new QLabel(label, panel), row, 0);
        rows->addWidget(edit, row, 1);
    }
    FromPlcBtn = NamedButton(fromPlcCaption_ = Translate("Get from plc"), "FromPlcBtn", panel);
    ToPlcBtn = NamedButton(toPlcCaption_ = Translate("Send to plc"), "ToPlcBtn", panel);
    rows->addWidget(FromPlcBtn, rows->rowCount(), 0, 1, 2);
    rows->addWidget(ToPlcBtn, rows->rowCount(), 0, 1, 2);
    rows->setRowStretch(rows->rowCount(), 1);
    connect(FromPlcBtn, &QPushButton::clicked, this, [this] { FromPlcBtnClick(); });
    connect(ToPlcBtn, &QPushButton::clicked, this, [this] { ToPlcBtnClick(); });
    return panel;
}

void TTransferForm::BuildGrid() {
    RegistersWordSGrid = new QTableView(this);
    RegistersWordSGrid->setObjectName("RegistersWordSGrid");
    RegistersWordSGrid->setModel(&model_);
    model_.onRefusal = [this](const QString& refusal) { ShowWarning(refusal); };
    RegistersWordSGrid->setItemDelegate(new RegisterCellDelegate(grid_, RegistersWordSGrid));
    RegistersWordSGrid->verticalHeader()->hide();
    RegistersWordSGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    RegistersWordSGrid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                        QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed);
    RegistersWordSGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    const int fontSize = std::max(font().pointSize(), 1);
    const int labelWidth = 12 * fontSize + 4;
    const int valueWidth = 16 * fontSize + 4;
    RegistersWordSGrid->setColumnWidth(0, labelWidth);
    RegistersWordSGrid->setColumnWidth(1, valueWidth);
    // Both columns fit beside the vertical scroll bar, so no horizontal one is needed.
    RegistersWordSGrid->setMinimumWidth(
        labelWidth + valueWidth + RegistersWordSGrid->verticalScrollBar()->sizeHint().width() +
        2 * RegistersWordSGrid->frameWidth());
}

QString TTransferForm::StatusText() const {
    return statusText_->text();
}

void TTransferForm::Run(TransferDirection direction) {
    if (transfer_.Running()) {
        transfer_.RequestStop();
        return;
    }
    const std::unique_ptr<TransferDevice> device = MakeDevice();
    if (!device)
        return;
    closeWhenDone_ = false;
    if (direction == TransferDirection::FromPlc)
        transfer_.FromPlcBtnClick(*device, StartEdit->value(), LengthEdit->value());
    else
        transfer_.ToPlcBtnClick(*device);
    if (closeWhenDone_)
        accept();
}

void TTransferForm::FromPlcBtnClick() {
    Run(TransferDirection::FromPlc);
}

void TTransferForm::ToPlcBtnClick() {
    Run(TransferDirection::ToPlc);
}

void TTransferForm::SaveBtnClick() {
    transfer_.SaveBtnClick(FileEdit->text());
}

void TTransferForm::LoadBtnClick() {
    if (!transfer_.LoadBtnClick(FileEdit->text()))
        return;
    if (const std::optional<int> start = transfer_.LoadedStart()) {
        StartEdit->setValue(*start);
        LengthEdit->setValue(grid_.RowCount() - 1);
    }
}

void TTransferForm::BrowseFile() {
    const QString dataFilter = Translate("Data file") + QStringLiteral(" (*.data)");
    QFileDialog dialog(this);
    dialog.setObjectName("FileDlg");
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({Translate("All files") + QStringLiteral(" (*.*)"), dataFilter});
    dialog.selectNameFilter(dataFilter);
    dialog.setDirectory(QStringLiteral("."));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FileEdit->setText(dialog.selectedFiles().first());
}

void TTransferForm::ShowTransferStatus(const QString& text) {
    statusText_->setText(text);
    QCoreApplication::processEvents();
    if (StatusPauseMs <= 0)
        return;
    QEventLoop pause;
    QTimer::singleShot(StatusPauseMs, &pause, &QEventLoop::quit);
    pause.exec();
}

void TTransferForm::ShowProgress(int blocksDone, int blockCount) {
    ProgressBar->setRange(0, std::max(blockCount, 1));
    ProgressBar->setValue(blocksDone);
}

void TTransferForm::TransferRunning(bool running, TransferDirection direction) {
    const bool fromPlc = direction == TransferDirection::FromPlc;
    for (QWidget* input : std::initializer_list<QWidget*>{
             FileEdit, FileBrowseBtn, LoadBtn, SaveBtn, RegistersWordSGrid, StartEdit, LengthEdit,
             SlaveAdrEdit, fromPlc ? ToPlcBtn : FromPlcBtn})
        input->setEnabled(!running);
    SetConnectionFieldsEnabled(!running);
    QPushButton* button = fromPlc ? FromPlcBtn : ToPlcBtn;
    button->setText(running ? Translate("Stop") : (fromPlc ? fromPlcCaption_ : toPlcCaption_));
}

void TTransferForm::GridChanged() {
    RefreshGrid();
}

void TTransferForm::RefreshGrid() {
    model_.Refresh();
}

void TTransferForm::ShowMessage(const QString& text) {
    QMessageBox::critical(this, windowTitle(), text);
}

// In the status bar: the load went through, and the text stays in view after it.
void TTransferForm::ShowWarning(const QString& text) {
    statusText_->setText(text);
}

void TTransferForm::CloseWindow() {
    closeWhenDone_ = true;
}

// A running transfer holds the window; closing it asks the transfer to stop.
void TTransferForm::closeEvent(QCloseEvent* event) {
    if (transfer_.Running()) {
        transfer_.RequestStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TTransferForm::reject() {
    if (transfer_.Running()) {
        transfer_.RequestStop();
        return;
    }
    QDialog::reject();
}
