#include "app/main_form.h"

#include "app/noted_button_form.h"
#include "app/program_paths.h"
#include "app/write_formats.h"
#include "checks/check_report.h"
#include "checks/expectation_fields.h"
#include "execution/qt_cycle_timer.h"
#include "execution/setup_com_form.h"
#include "execution/setup_ip_form.h"
#include "help/help_form.h"
#include "platform/atomic_file.h"
#include "platform/images_form.h"
#include "platform/push_button_form.h"
#include "platform/translation.h"
#include "requests/request_file.h"
#include "requests/request_form.h"
#include "requests/request_grid_form.h"
#include "results/cell_write_form.h"
#include "results/debug_form.h"
#include "results/line_monitor_form.h"
#include "results/record_button_form.h"
#include "results/result_grid_form.h"
#include "results/statistics_form.h"
#include "results/tracker_form.h"
#include "results/trend_form.h"
#include "scan/scan_com_form.h"
#include "scan/scan_ip_form.h"
#include "scan/scan_req_form.h"
#include "transfer/transfer_com_form.h"
#include "transfer/transfer_ip_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <map>

namespace {

constexpr int kMinimumWidth = 600;
constexpr QSize kClientSize(708, 598);
constexpr int kRequestAreaMinimumHeight = 180;
constexpr int kResultAreaMinimumHeight = 50;
// What `FitGridColumns` adds to a column's widest text.
constexpr int kColumnMargin = 5;
// How long a close waits for a running cycle to see its stop request.
constexpr int kCloseWaitMs = 2000;
const QString kStopCaption = QStringLiteral("Stop");

} // namespace

TMainForm::TMainForm(const QString& settingsPath, TransportSetup transports)
    : TMainForm(TMainFormFiles{settingsPath, QDir::current().absoluteFilePath("Corvanel.mod"),
                               RecentListStorePath(), WatchWindowStorePath()},
                std::move(transports)) {}

TMainForm::TMainForm(const TMainFormFiles& files, TransportSetup transports)
    : Models(files.models), settings_(files.settings.toStdString()),
      session_(std::move(transports)), watchStorePath_(files.watchWindows) {
    setObjectName("MainForm");
    setWindowTitle(Translate("Corvanel"));
    setMinimumWidth(kMinimumWidth);
    resize(kClientSize);

    PageStack = new QStackedWidget(this);
    PageStack->addWidget(BuildMainPage());
    PageStack->addWidget(BuildAboutPage());
    setCentralWidget(PageStack);

    BuildStatusBar();

    CopyCaptionsToHints();
    CreateCycle();
    CreateWindows();
    session_.Database.SetAfterScroll([this] { DatabaseAfterScroll(); });
    session_.Database.Open();
    Models.Open();
    FormCaption = windowTitle();
    files_ = std::make_unique<TRequestFiles>(session_.Database, session_.Results,
                                             static_cast<TRequestFilesView&>(*this),
                                             files.recentList, ProgramFolder(), FormCaption);
    files_->OpenRecentList();
    // The first idle moment ends the start-up: from then on a moved cursor shows its outcome.
    QTimer::singleShot(0, this, [this] { session_.Cycle().ApplicationEventsIdle(); });
}

TMainForm::~TMainForm() {
    session_.Database.SetAfterScroll({});
    // The grid is a child widget but views the session's results, which go before the children.
    delete ResultRegisterSGrid;
}

void TMainForm::CreateWindows() {
    trackerForm_ = std::make_unique<TTrackerForm>(session_.Tracker, this);
    debugForm_ = std::make_unique<TDebugForm>(session_.Frames, this);
    setupIPForm_ =
        std::make_unique<TSetupIPForm>(session_.TcpTimeoutSettings, session_.TcpPollInterval, this);
    scanReqForm_ = std::make_unique<TScanReqForm>(ScanCustomRequest, this);
    transferIPForm_ =
        std::make_unique<TTransfertIPForm>(session_.TcpClient(), session_.TcpTimeoutSettings, this);
    transferCOMForm_ = std::make_unique<TTransfertCOMForm>(session_.SerialMaster(), this);
    connect(TrackerCB, &QCheckBox::toggled, this,
            [this](bool checked) { trackerForm_->ShowWindow(checked); });
    connect(DebugCB, &QCheckBox::toggled, this,
            [this](bool checked) { debugForm_->ShowWindow(checked); });
    trackerForm_->onClosed = [this] { TrackerCB->setChecked(false); };
    debugForm_->onClosed = [this] { DebugCB->setChecked(false); };
    trackerForm_->Memo->CoalesceWhile([this] { return session_.CycleRunning(); });
    debugForm_->Memo->CoalesceWhile([this] { return session_.CycleRunning(); });
    ConnectRunWatch();
    ConnectWatchWindows();
}

void TMainForm::ConnectRunWatch() {
    statisticsForm_ =
        std::make_unique<TStatisticsForm>(session_.Watch.Statistics, session_.Database, this);
    connect(StatisticsCB, &QCheckBox::toggled, this,
            [this](bool checked) { statisticsForm_->ShowWindow(checked); });
    statisticsForm_->onClosed = [this] { StatisticsCB->setChecked(false); };
    session_.Watch.Statistics.changed = [this] { statisticsForm_->RefreshSoon(); };
    statisticsForm_->CoalesceWhile([this] { return session_.CycleRunning(); });
    ResultRegisterSGrid->CoalesceWhile([this] { return session_.CycleRunning(); });
    session_.Watch.recordingFailed = [this](const QString& message) {
        RecordBtn->RecordingFailed(message);
    };
    gridModel_.checkCell = [this](int row) {
        const TRequestTable::RecordKey key = session_.Database.KeyAt(row);
        const TCheckResults& checks = session_.CheckResults;
        return TRequestGridModel::CheckCell{checks.VerdictText(key), checks.ToolTipOf(key),
                                            checks.VerdictOf(key) == CheckVerdict::Failed};
    };
    ResultRegisterSGrid->SetRowFailed([this](int row) {
        return session_.CheckResults.FailedRows(session_.Database.CurrentKey()).contains(row);
    });
    ResultRegisterSGrid->onExpect = [this](int row, int column) {
        ShowStatus(session_
                       .ExpectRowValue(*listEditor_, session_.Results,
                                       session_.Database.CurrentKey(), row, column)
                       .value_or(Translate("Value expected")));
    };
    OpenCheckReport = [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    OpenReportFolder = [](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    gridModel_.SetWriteFormats(ProgramWriteFormats());
    gridModel_.resultToolTip = [this](int row) {
        return StatisticsLine(session_.Watch.Statistics.Of(session_.Database.KeyAt(row)));
    };
    trendForm_ = std::make_unique<TTrendForm>(session_.Watch.Trend, this);
    ResultRegisterSGrid->onPlot = [this](int row, int column) {
        PlotResultRow(session_.Results, session_.Database.CurrentKey(), row, column);
    };
    ResultRegisterSGrid->canWrite = [this](int row, int column) {
        return session_.WritableCell(session_.Results, session_.Database.CurrentKey(), row, column)
            .has_value();
    };
    ResultRegisterSGrid->onWrite = [this](int row, int column) {
        WriteResultCell(session_.Results, session_.Database.CurrentKey(), row, column, this);
    };
    ResultRegisterSGrid->onAddressNotation = [this](AddressNotation notation) {
        session_.SetAddressNotation(notation);
    };
    // A row named by a double click renames its line.
    connect(ResultRegisterSGrid, &QAbstractItemView::doubleClicked, this,
            [this] { session_.RequestsChanged(); });
}

void TMainForm::ConnectWatchWindows() {
    watchWindows_ = std::make_unique<TWatchWindows>(session_, *this, watchStorePath_);
    watchWindows_->onPlot = [this](const TResultTable& results, TRequestTable::RecordKey key,
                                   int row,
                                   int column) { PlotResultRow(results, key, row, column); };
    watchWindows_->onWrite = [this](const TResultTable& results, TRequestTable::RecordKey key,
                                    int row, int column, QWidget& dialogParent) {
        WriteResultCell(results, key, row, column, &dialogParent);
    };
    // A row named in a window is named in the main grid and the trend too.
    watchWindows_->onNamed = [this] {
        session_.RequestsChanged();
        session_.Results.RefreshResultTable();
    };
    BuildRequestGridMenu();
}

void TMainForm::BuildRequestGridMenu() {
    OpenWindowAction = new QAction(Translate("Open in a window"), this);
    OpenWindowAction->setObjectName("OpenWindowAction");
    OpenWindowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    addAction(OpenWindowAction);
    connect(OpenWindowAction, &QAction::triggered, this,
            [this] { watchWindows_->OpenRow(session_.Database.CurrentIndex()); });
    KeepSelectionAction = new QAction(Translate("Keep the selection while looping"), this);
    KeepSelectionAction->setObjectName("KeepSelectionAction");
    KeepSelectionAction->setCheckable(true);
    RequestGridMenu = new QMenu(RequestDBGrid);
    RequestGridMenu->setObjectName("RequestGridMenu");
    RequestGridMenu->addAction(OpenWindowAction);
    RequestGridMenu->addSeparator();
    RequestGridMenu->addAction(KeepSelectionAction);
    RequestDBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu acts on the row under the pointer, which becomes the current one first.
    connect(RequestDBGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (const int row = RequestDBGrid->rowAt(at.y());
            row >= 0 && row != session_.Database.CurrentIndex())
            session_.Database.MoveTo(row);
        RequestGridMenu->popup(RequestDBGrid->viewport()->mapToGlobal(at));
    });
}

void TMainForm::PlotResultRow(const TResultTable& results, TRequestTable::RecordKey key, int row,
                              int column) {
    if (session_.PlotRow(results, key, row, column))
        trendForm_->ShowWindow();
}

void TMainForm::WriteResultCell(const TResultTable& results, TRequestTable::RecordKey key, int row,
                                int column, QWidget* dialogParent) {
    const std::optional<CellColumn> cell = session_.WritableCell(results, key, row, column);
    if (!cell)
        return;
    const QString subject =
        QStringLiteral("%1, %2").arg(results.Cell(0, column), results.AddressLabel(row));
    TCellWriteDialog dialog(
        subject, CellWriteRangeText(*cell, QLocale::system().decimalPoint()),
        results.Cell(row + 1, column),
        [this, key, row, cell](const QString& text) -> std::optional<QString> {
            const CellWriteOutcome outcome = session_.WriteRow(key, row, *cell, text);
            if (outcome.written)
                return std::nullopt;
            return outcome.text;
        },
        dialogParent);
    if (dialog.exec() == QDialog::Accepted)
        ShowStatus(Translate("Value written"));
}

QWidget* TMainForm::BuildMainPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    MainTabControl = new QTabBar(page);
    MainTabControl->setObjectName("MainTabControl");
    MainTabControl->setExpanding(false);
    for (const QString& tab :
         {Translate("Modbus IP"), Translate("Modbus Serial"), Translate("About")}) {
        const int index = MainTabControl->addTab(tab);
        MainTabControl->setTabIcon(index, TabIcon(index, devicePixelRatioF()));
    }
    connect(MainTabControl, &QTabBar::currentChanged, this, [this] { MainTabControlChange(); });
    layout->addWidget(MainTabControl);
    layout->addWidget(BuildToolRow());
    NetscapeSplitter = new QSplitter(Qt::Vertical, page);
    NetscapeSplitter->setObjectName("NetscapeSplitter");
    NetscapeSplitter->setChildrenCollapsible(false);
    NetscapeSplitter->addWidget(BuildRequestArea());
    NetscapeSplitter->addWidget(BuildResultArea());
    NetscapeSplitter->setStretchFactor(0, 1);
    NetscapeSplitter->setStretchFactor(1, 1);
    layout->addWidget(NetscapeSplitter, 1);
    return page;
}

// The "About" tab covers the whole page with the help page; its own tab bar brings the user back.
QWidget* TMainForm::BuildAboutPage() {
    AboutPage = new QWidget(this);
    AboutPage->setObjectName("AboutPage");
    AboutPageLayout = new QVBoxLayout(AboutPage);
    auto* tabs = new QTabBar(AboutPage);
    tabs->setExpanding(false);
    for (int index = 0; index < MainTabControl->count(); ++index)
        tabs->addTab(MainTabControl->tabIcon(index), MainTabControl->tabText(index));
    tabs->setCurrentIndex(2);
    connect(tabs, &QTabBar::currentChanged, this, [this, tabs](int index) {
        if (index != 2) {
            tabs->setCurrentIndex(2);
            MainTabControl->setCurrentIndex(index);
        }
    });
    AboutPageLayout->addWidget(tabs);
    return AboutPage;
}

QWidget* TMainForm::BuildToolRow() {
    auto* row = new QWidget(this);
    ToolRowLayout = new QHBoxLayout(row);
    ToolRowLayout->setContentsMargins(0, 0, 0, 0);
    SetupBtn = NamedButton(Translate("Setup"), "SetupBtn", row);
    BusScanBtn = NamedButton(Translate("Scan"), "BusScanBtn", row);
    TransferBtn = NamedButton(Translate("Transfer"), "TransferBtn", row);
    MonitorBtn = NamedButton(Translate("Monitor..."), "MonitorBtn", row);
    for (QPushButton* button : {SetupBtn, BusScanBtn, TransferBtn, MonitorBtn})
        ToolRowLayout->addWidget(button);
    connect(MonitorBtn, &QPushButton::clicked, this, [this] { MonitorBtnClick(); });
    MonitorBtn->hide(); // the window starts on the "Modbus IP" tab
    connect(SetupBtn, &QPushButton::clicked, this, [this] { SetupBtnClick(); });
    connect(BusScanBtn, &QPushButton::clicked, this, [this] { BusScanBtnClick(); });
    connect(TransferBtn, &QPushButton::clicked, this, [this] { TransferBtnClick(); });
    ToolRowLayout->addStretch(1);
    Logo = new QLabel(row);
    Logo->setObjectName("Logo");
    Logo->setPixmap(LogoPicture(devicePixelRatioF()));
    Logo->setToolTip(Translate("www"));
    Logo->setCursor(Qt::PointingHandCursor);
    Logo->installEventFilter(this);
    ToolRowLayout->addWidget(Logo);
    return row;
}

QWidget* TMainForm::BuildRequestArea() {
    ReqTabControl = new QTabWidget(this);
    ReqTabControl->setObjectName("ReqTabControl");
    REQPanel = new QWidget(ReqTabControl);
    REQPanel->setObjectName("REQPanel");
    REQPanel->setMinimumHeight(kRequestAreaMinimumHeight);
    auto* layout = new QVBoxLayout(REQPanel);
    layout->addWidget(BuildRequestTopPanel());
    RequestDBGrid = new TRequestGrid(gridModel_, REQPanel);
    layout->addWidget(RequestDBGrid, 1);
    RequestBottomLayout = new QHBoxLayout();
    layout->addLayout(RequestBottomLayout);
    BuildRequestButtons();
    ReqTabControl->addTab(REQPanel, Translate("Request"));
    return ReqTabControl;
}

QWidget* TMainForm::BuildRequestTopPanel() {
    auto* panel = new QWidget(REQPanel);
    panel->setObjectName("RequestTopPanel");
    RequestTopLayout = new QHBoxLayout(panel);
    RequestTopLayout->setContentsMargins(0, 0, 0, 0);
    AddBtn = new TNotedButton(
        QStringList{Translate("Add"), Translate("Right-click to duplicate request"),
                    Translate("Middle-click to duplicate request automatically and to increment "
                              "slave address")}
            .join(u'\n'),
        panel);
    AddBtn->setObjectName("AddBtn");
    AddBtn->setAutoDefault(false);
    AddBtn->installEventFilter(this);
    DelBtn = NamedButton(Translate("Delete"), "DelBtn", panel);
    ClearBtn = NamedButton(Translate("Clear all"), "ClearBtn", panel);
    OrderUpBtn = NamedButton(QString(), "OrderUpBtn", panel);
    OrderUpBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    OrderUpBtn->setToolTip(Translate("Move request up"));
    OrderDownBtn = NamedButton(QString(), "OrderDownBtn", panel);
    OrderDownBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    OrderDownBtn->setToolTip(Translate("Move request down"));
    BuildLoadButton(panel);
    SaveBtn = NamedButton(Translate("Save"), "SaveBtn", panel);
    UndoAction = ListAction(QKeySequence(Qt::CTRL | Qt::Key_Z), "UndoAction");
    RedoAction = ListAction(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "RedoAction");
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    BuildMapButton(panel);
    for (QPushButton* button : {AddBtn, DelBtn, ClearBtn, OrderUpBtn, OrderDownBtn})
        RequestTopLayout->addWidget(button);
    // "Add" takes the free width: the wider it is, the fewer lines its notes take.
    RequestTopLayout->setStretchFactor(AddBtn, 1);
    RequestTopLayout->addWidget(LoadBtn);
    RequestTopLayout->addWidget(SaveBtn);
    RequestTopLayout->addWidget(MapBtn);
    return panel;
}

// A key of the whole window that changes the request list; locked with the list's buttons.
QAction* TMainForm::ListAction(const QKeySequence& key, const char* name) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setShortcut(key);
    addAction(action);
    return action;
}

// A split button: its face loads through the dialog, its arrow opens the recent files.
void TMainForm::BuildLoadButton(QWidget* parent) {
    LoadBtn = new QToolButton(parent);
    LoadBtn->setObjectName("LoadBtn");
    LoadBtn->setText(Translate("Load"));
    LoadBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    LoadBtn->setPopupMode(QToolButton::MenuButtonPopup);
    MRUMenu = new QMenu(LoadBtn);
    MRUMenu->setObjectName("MRUMenu");
    MRUClearList =
        MRUMenu->addAction(Translate("Clear list"), this, [this] { MRUClearListClick(); });
    MRUClearList->setObjectName("MRUClearList");
    MRUBreak = MRUMenu->addSeparator();
    MRUBreak->setObjectName("MRUBreak");
    LoadBtn->setMenu(MRUMenu);
    connect(LoadBtn, &QToolButton::clicked, this, [this] { LoadBtnClick(); });
}

void TMainForm::BuildMapButton(QWidget* parent) {
    MapBtn = new QToolButton(parent);
    MapBtn->setObjectName("MapBtn");
    MapBtn->setText(Translate("Map"));
    MapBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    MapBtn->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(MapBtn);
    menu->setObjectName("MapMenu");
    ImportMapAction =
        menu->addAction(Translate("Import map..."), this, [this] { files_->ImportMapClick(); });
    ImportMapAction->setObjectName("ImportMapAction");
    ExportMapAction =
        menu->addAction(Translate("Export map..."), this, [this] { files_->ExportMapClick(); });
    ExportMapAction->setObjectName("ExportMapAction");
    MapBtn->setMenu(menu);
}

void TMainForm::BuildRequestButtons() {
    RequestBtn = NamedButton(Translate("Request"), "RequestBtn", REQPanel);
    RequestAllBtn = NamedButton(Translate("Request all"), "RequestAllBtn", REQPanel);
    CheckAllBtn = NamedButton(Translate("Check all"), "CheckAllBtn", REQPanel);
    connect(CheckAllBtn, &QPushButton::clicked, this, [this] { CheckAllBtnClick(); });
    LoopCB = new QCheckBox(Translate("Loop"), REQPanel);
    LoopCB->setObjectName("LoopCB");
    DebugCB = new QCheckBox(Translate("Debug"), REQPanel);
    DebugCB->setObjectName("DebugCB");
    TrackerCB = new QCheckBox(Translate("Last change value tracker"), REQPanel);
    TrackerCB->setObjectName("TrackerCB");
    RecordBtn = new TRecordButton(session_.Watch.Recording, REQPanel);
    StatisticsCB = new QCheckBox(Translate("Statistics"), REQPanel);
    StatisticsCB->setObjectName("StatisticsCB");
    ExportBtn = NamedButton(Translate("Export Result"), "ExportBtn", REQPanel);
    connect(ExportBtn, &QPushButton::clicked, this, [this] { ExportBtnClick(); });
    for (QWidget* control :
         std::initializer_list<QWidget*>{RequestBtn, RequestAllBtn, LoopCB, RecordBtn, CheckAllBtn})
        RequestBottomLayout->addWidget(control);
    RequestBottomLayout->addStretch(1);
    for (QWidget* control :
         std::initializer_list<QWidget*>{DebugCB, TrackerCB, StatisticsCB, ExportBtn})
        RequestBottomLayout->addWidget(control);
}

QWidget* TMainForm::BuildResultArea() {
    ResTabControl = new QTabWidget(this);
    ResTabControl->setObjectName("ResTabControl");
    ResPanel = new QWidget(ResTabControl);
    ResPanel->setObjectName("ResPanel");
    ResPanel->setMinimumHeight(kResultAreaMinimumHeight);
    ResPanelLayout = new QVBoxLayout(ResPanel);
    ResPanelLayout->setContentsMargins(0, 0, 0, 0);
    ResultRegisterSGrid = new TResultGrid(session_.Results, ResPanel);
    ResultRegisterSGrid->setObjectName("ResultRegisterSGrid");
    ResultRegisterSGrid->setToolTip(RequestDBGrid->toolTip());
    ResultRegisterSGrid->onIconChanged = [this](const QIcon& icon) {
        ResTabControl->setTabIcon(0, icon);
    };
    ResPanelLayout->addWidget(ResultRegisterSGrid);
    ResTabControl->addTab(ResPanel, Translate("Result"));
    return ResTabControl;
}

void TMainForm::CopyCaptionsToHints() {
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             AddBtn, DelBtn, ClearBtn, LoadBtn, SaveBtn, ExportBtn, RequestBtn, RequestAllBtn,
             CheckAllBtn, TransferBtn, BusScanBtn, SetupBtn})
        button->setToolTip(button->text());
}

void TMainForm::AttachRequestForm(TRequestForm& requestForm) {
    requestForm_ = &requestForm;
    requestForm.Editor().SetWriteFormats(ProgramWriteFormats());
    requestForm.Editor().SetExpectationRules(ExpectationEditorRules());
    requestForm.Editor().SetAddressNotation([this] { return session_.Results.Notation(); });
    TRequestListUi& ui = *this;
    listEditor_ = std::make_unique<TRequestListEditor>(session_.Database, requestForm.Editor(), ui,
                                                       [this] { return ActiveTransport(); });
    requestForm.AttachModels(Models);
    ConnectRequestList();
}

void TMainForm::AttachHelpForm(THelpForm& helpForm) {
    helpForm_ = &helpForm;
}

// The page is borrowed: it moves into the "About" page and lives on with this window.
void TMainForm::ShowHelpPage(bool show) {
    if (!helpForm_ || !helpForm_->HelpPanel)
        return;
    QWidget* panel = helpForm_->HelpPanel;
    if (show && panel->parentWidget() != AboutPage)
        AboutPageLayout->addWidget(panel, 1);
    panel->setVisible(show);
}

void TMainForm::ConnectRequestList() {
    connect(AddBtn, &QPushButton::clicked, this, [this] { listEditor_->Add(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { listEditor_->Delete(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { listEditor_->ClearAll(); });
    connect(OrderUpBtn, &QPushButton::clicked, this, [this] { listEditor_->MoveUp(); });
    connect(OrderDownBtn, &QPushButton::clicked, this, [this] { listEditor_->MoveDown(); });
    connect(UndoAction, &QAction::triggered, this, [this] {
        listEditor_->Undo();
        watchWindows_->ReopenUndeleted();
    });
    connect(RedoAction, &QAction::triggered, this, [this] { listEditor_->Redo(); });
    RequestDBGrid->onDoubleClick = [this](int row) { listEditor_->Change(row); };
    RequestDBGrid->onDeleteKey = [this] { listEditor_->DeleteAsked(); };
    RequestDBGrid->onRowChosen = [this](int row) {
        if (row != session_.Database.CurrentIndex())
            session_.Database.MoveTo(row);
    };
}

TransportKind TMainForm::ActiveTransport() const {
    return TransportForTab(MainTabControl->currentIndex());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AddBtn && event->type() == QEvent::MouseButtonPress && listEditor_)
        return AddBtnMouseDown(static_cast<QMouseEvent*>(event)->button());
    if (watched == Logo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        LogoClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::AddBtnMouseDown(Qt::MouseButton button) {
    if (button != Qt::RightButton && button != Qt::MiddleButton)
        return false; // the left button clicks
    if (AddBtn->isEnabled())
        listEditor_->Duplicate(button == Qt::MiddleButton);
    return true;
}

// The program has no home page; its logo leads to the About page. Not while a cycle runs: a
// tab change would stop it, and the page would not change until it had ended.
void TMainForm::LogoClick() {
    if (!session_.Cycle().CycleBusy)
        MainTabControl->setCurrentIndex(2);
}

void TMainForm::DatabaseAfterScroll() {
    gridSelection_.Request();
    session_.Cycle().DatabaseAfterScroll();
}

void TMainForm::SelectCurrentRecord() {
    RequestDBGrid->ShowCurrentRecord(session_.Database.CurrentIndex());
}

TUnsavedAnswer TMainForm::AskSaveChanges() {
    switch (QMessageBox::question(
        this, windowTitle(),
        Translate("The request list has changes that are not saved. Save them?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
        return TUnsavedAnswer::Save;
    case QMessageBox::Discard:
        return TUnsavedAnswer::Discard;
    default:
        return TUnsavedAnswer::Cancel;
    }
}

bool TMainForm::ConfirmDeleteRecord() {
    return QMessageBox::question(this, windowTitle(), Translate("Delete record?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TMainForm::RequestListChanged() {
    gridModel_.Refresh();
    session_.RequestsChanged();
    if (statisticsForm_)
        statisticsForm_->Refresh();
    RequestDBGrid->ShowCurrentRecord(session_.Database.CurrentIndex());
}

void TMainForm::FitGridColumns() {
    RequestDBGrid->FitGridColumns();
}

void TMainForm::RefreshResultTable() {
    session_.Results.RefreshResultTable();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FirstShow();
    }
    RequestDBGrid->FitGridColumns();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    RequestDBGrid->FitGridColumns();
}

void TMainForm::FlushRepaints() {
    gridRepaint_.Flush();
    gridSelection_.Flush();
    ResultRegisterSGrid->FlushRefresh();
    statisticsForm_->FlushRefresh();
    trackerForm_->Memo->FlushLines();
    debugForm_->Memo->FlushLines();
    watchWindows_->FlushRepaints();
}

void TMainForm::CreateCycle() {
    gridRepaint_.coalescing = [this] { return session_.CycleRunning(); };
    gridSelection_.coalescing = gridRepaint_.coalescing;
    RequestCycleHooks hooks;
    hooks.recordChanged = [this] { ShowRecordChange(); };
    hooks.processEvents = [] { QCoreApplication::processEvents(); };
    hooks.cycleEnded = [this] { CycleEnded(); };
    session_.StartCycle(static_cast<RequestCycleView&>(*this), std::move(hooks), MakeQtCycleTimer);
    connect(RequestBtn, &QPushButton::clicked, this,
            [this] { session_.Cycle().RequestBtnClick(); });
    connect(RequestAllBtn, &QPushButton::clicked, this,
            [this] { session_.Cycle().RequestAllBtnClick(); });
}

// The grid shows the record's outcome icon while it runs and once it has run.
void TMainForm::ShowRecordChange() {
    gridRepaint_.Request();
}

void TMainForm::SetRequestCaption(const QString& caption) {
    RequestBtn->setText(caption);
}

void TMainForm::SetRequestAllCaption(const QString& caption) {
    RequestAllBtn->setText(caption);
}

void TMainForm::SetRequestEnabled(bool enabled) {
    RequestBtn->setEnabled(enabled);
}

void TMainForm::SetRequestAllEnabled(bool enabled) {
    RequestAllBtn->setEnabled(enabled);
}

void TMainForm::SetCycleLockedControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             AddBtn, DelBtn, ClearBtn, OrderUpBtn, OrderDownBtn, TransferBtn, BusScanBtn, LoopCB,
             LoadBtn, SaveBtn, MapBtn, ExportBtn, SetupBtn, CheckAllBtn})
        control->setEnabled(enabled);
    UndoAction->setEnabled(enabled);
    RedoAction->setEnabled(enabled);
}

void TMainForm::SetDebugCheckEnabled(bool enabled) {
    DebugCB->setEnabled(enabled);
}

bool TMainForm::LoopChecked() const {
    return LoopCB->isChecked();
}

bool TMainForm::KeepSelectionChecked() const {
    return KeepSelectionAction->isChecked();
}

bool TMainForm::HexChecked() const {
    return session_.Frames.Hexadecimal();
}

int TMainForm::PollIntervalMs() const {
    return session_.PollIntervalMs();
}

void TMainForm::ShowStatus(const QString& text) {
    StatusText->setText(text);
}

void TMainForm::SetupBtnClick() {
    session_.OnTransport([this] { setupIPForm_->exec(); }, [this] { ShowSetupCOMForm(); });
}

void TMainForm::ShowSetupCOMForm() {
    if (!setupCOMForm_)
        setupCOMForm_ = std::make_unique<TSetupCOMForm>(session_.SerialMaster(),
                                                        session_.SerialPollInterval, this);
    setupCOMForm_->exec();
}

void TMainForm::BusScanBtnClick() {
    session_.OnTransport([this] { ShowScanIPForm(); }, [this] { ShowScanCOMForm(); });
}

void TMainForm::TransferBtnClick() {
    session_.OnTransport([this] { transferIPForm_->exec(); }, [this] { transferCOMForm_->exec(); });
}

// The window starts on the master's line settings; the port the master holds open is refused.
void TMainForm::MonitorBtnClick() {
    if (!monitorForm_) {
        TModBus& master = session_.SerialMaster();
        monitorForm_ = std::make_unique<TLineMonitorForm>(
            master.Settings(),
            [&master]() -> std::optional<std::string> {
                if (master.Connected())
                    return master.Settings().Port;
                return std::nullopt;
            },
            this);
    }
    monitorForm_->ShowWindow();
}

// The range of the window lives in the settings of section "Main" between two openings.
void TMainForm::ShowScanIPForm() {
    if (!scanIPForm_)
        scanIPForm_ = std::make_unique<TScanIPForm>(
            session_.TcpClient(), session_.TcpTimeoutSettings, ScanCustomRequest, *scanReqForm_,
            session_.Cycle().StopRequested, this);
    TScanIP& scan = scanIPForm_->Scanner();
    scan.SetPort(mainSettings_.scanPort);
    scan.SetEndSlave(mainSettings_.scanEndSlave);
    scan.SetStartSlave(mainSettings_.scanStartSlave);
    if (const std::optional<std::uint32_t> start = ParseIPv4(mainSettings_.scanStartIP))
        scan.SetStartIP(*start);
    if (const std::optional<std::uint32_t> end = ParseIPv4(mainSettings_.scanEndIP))
        scan.SetEndIP(*end);
    scanIPForm_->ShowRange();
    scanIPForm_->exec();
    mainSettings_.scanStartIP = IPv4Text(scan.StartIP());
    mainSettings_.scanEndIP = IPv4Text(scan.EndIP());
    mainSettings_.scanPort = scan.Port();
    mainSettings_.scanStartSlave = scan.StartSlave();
    mainSettings_.scanEndSlave = scan.EndSlave();
}

void TMainForm::ShowScanCOMForm() {
    if (!scanCOMForm_)
        scanCOMForm_ =
            std::make_unique<TScanCOMForm>(session_.SerialMaster(), ScanCustomRequest,
                                           *scanReqForm_, session_.Cycle().StopRequested, this);
    scanCOMForm_->exec();
}

void TMainForm::MainTabControlChange() {
    if (session_.Cycle().CycleBusy) {
        // The cycle ends after its current request; the page follows the tab when it has.
        session_.Cycle().StopRequested = true;
        return;
    }
    ShowTransport(ActiveTransport());
}

void TMainForm::CycleEnded() {
    // The last run shows whole before anything else looks at the windows.
    FlushRepaints();
    if (closeWait_)
        closeWait_->quit();
    ShowTransport(ActiveTransport());
}

void TMainForm::ShowTransport(TransportKind transport) {
    PageStack->setCurrentIndex(transport == TransportKind::About ? 1 : 0);
    ShowHelpPage(transport == TransportKind::About);
    if (transport == TransportKind::About)
        return;
    const bool tcp = transport == TransportKind::Tcp;
    MonitorBtn->setVisible(!tcp);
    RequestDBGrid->setColumnHidden(TRequestGridModel::FieldColumn(RequestField::IP), !tcp);
    RequestDBGrid->setColumnHidden(TRequestGridModel::FieldColumn(RequestField::PORT), !tcp);
    session_.TransportShown(transport);
    RequestDBGrid->FitGridColumns();
    watchWindows_->RefreshTitles();
}

void TMainForm::FirstShow() {
    ApplyWindowPlacement();
    FormShow();
    if (const QStringList problems = StartUpProblems(); !problems.isEmpty())
        ShowStatus(problems.join(u' '));
}

QStringList TMainForm::StartUpProblems() {
    QStringList problems;
    if (const std::optional<std::string> error = settings_.ReadError())
        problems << Translate("The settings file cannot be read, the defaults are used: %1")
                        .arg(QString::fromStdString(*error));
    if (const std::optional<QString>& error = Models.ReadError())
        problems
            << Translate("The model file %1 was not loaded: %2").arg(Models.FilePath(), *error);
    if (!Models.ReadWarning().isEmpty())
        problems << Translate("Model file %1: %2").arg(Models.FilePath(), Models.ReadWarning());
    if (const std::optional<QString>& error = files_->RecentListError())
        problems << Translate("The list of recent files cannot be read: %1").arg(*error);
    return problems;
}

void TMainForm::FormShow() {
    setWindowTitle(FormCaption + QStringLiteral(" [v%1]").arg(FileVersionText()));
    mainSettings_ = LoadMainSettings(settings_);
    if (requestForm_) {
        TRequestEditor& editor = requestForm_->Editor();
        editor.IPAdrEdit.SetAddress(mainSettings_.ip);
        editor.IPPortEdit.SetValue(mainSettings_.port);
        editor.SlaveAdrEdit.SetValue(mainSettings_.slave);
    }
    session_.TcpTimeoutSettings.SetRequestTimeout(mainSettings_.reqTimeout);
    session_.TcpTimeoutSettings.SetConnectTimeout(mainSettings_.connectTimeout);
    session_.TcpTimeoutSettings.SetAcceptAnyUnit(mainSettings_.acceptAnyUnit);
    ScanCustomRequest.SetAddress(mainSettings_.scanCustomReqVarAdr);
    ScanCustomRequest.SetLength(mainSettings_.scanCustomReqVarLength);
    ScanCustomRequest.SetFunction(mainSettings_.scanCustomReqFunction);
    ScanCustomRequest.active = mainSettings_.scanCustomReqActive;
    session_.Results.SetValueFormats(LoadResultFormats(settings_));
    session_.SetAddressNotation(LoadAddressNotation(settings_));
    const PollIntervals intervals = LoadPollIntervals(settings_);
    session_.TcpPollInterval.SetMs(intervals.tcp);
    session_.SerialPollInterval.SetMs(intervals.serial);
    KeepSelectionAction->setChecked(LoadKeepSelection(settings_));
    const TcpConnectionSettings connection = LoadTcpConnectionSettings(settings_);
    session_.TcpTimeoutSettings.SetKeepConnection(connection.keep);
    session_.TcpTimeoutSettings.SetIdleCloseMs(connection.idleCloseMs);
    session_.TcpTimeoutSettings.SetPollSideBySide(connection.sideBySide);
    session_.TcpTimeoutSettings.SetTls(LoadTlsSettings(settings_));
    SetRequestAreaHeight(LoadStoredSize(settings_, "REQPanel", REQPanel->height()));
    RequestDBGrid->FitGridColumns();
}

void TMainForm::SetRequestAreaHeight(int height) {
    QList<int> sizes = NetscapeSplitter->sizes();
    if (sizes.size() != 2 || height == REQPanel->height())
        return;
    const int change = height - REQPanel->height();
    sizes[0] += change;
    sizes[1] -= change;
    NetscapeSplitter->setSizes(sizes);
}

void TMainForm::ApplyWindowPlacement() {
    const QSize desktop = screen() ? screen()->size() : QSize();
    const std::optional<WindowPlacement> placement = LoadWindowPlacement(settings_, desktop);
    if (placement && placement->normal.isValid()) {
        QList<QRect> areas;
        for (const QScreen* each : QGuiApplication::screens())
            areas << each->availableGeometry();
        setGeometry(FitPlacementToScreens(placement->normal, areas));
        if (placement->showCmd == 3)
            showMaximized();
    } else {
        WidenForTypicalRequest();
    }
    const int requestHeight = LoadStoredSize(settings_, "ReqTabControl_Height", -1);
    const int resultHeight = LoadStoredSize(settings_, "ResTabControl_Height", -1);
    if (requestHeight > 0 && resultHeight > 0)
        NetscapeSplitter->setSizes({requestHeight, resultHeight});
}

// Without a stored placement the window opens wide enough for a typical request to show whole
// in every column of the request grid, titles in the language in use included, as far as the
// screen allows.
void TMainForm::WidenForTypicalRequest() {
    static const std::map<RequestField, QString> kTypicalTexts{
        {RequestField::IP, "192.168.100.200"},
        {RequestField::PORT, "65535"},
        {RequestField::SLAVE, "247"},
        {RequestField::FUNCTION, "ReadNHoldingRegister"},
        {RequestField::ADDRESS, "65535"},
        {RequestField::LENGTH, "125"},
        {RequestField::SWAP, "False"},
        {RequestField::VALUE, "65535"},
        {RequestField::RESULT, ""}, // an icon
        {RequestField::RESPONSE_TIME, "0s 1000ms"},
        {RequestField::NAME, "Holding registers 100-103"}};
    const QHeaderView* header = RequestDBGrid->horizontalHeader();
    const QFontMetrics metrics(RequestDBGrid->font());
    // The margins the grid's cells draw around their text.
    const int cellMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    int columns = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (RequestDBGrid->isColumnHidden(column))
            continue;
        const QString typical = column == TRequestGridModel::CheckColumn()
                                    ? Translate("Not checked")
                                    : kTypicalTexts.at(TRequestGridModel::ColumnField(column));
        const int value = typical.isEmpty() ? kResultIconSize : metrics.horizontalAdvance(typical);
        columns += std::max(header->sectionSizeHint(column), value + cellMargins) + kColumnMargin;
    }
    const int needed = width() - RequestDBGrid->viewport()->width() + columns;
    const int available = screen() ? screen()->availableGeometry().width() : needed;
    if (needed > width())
        resize(std::min(needed, available), height());
}

void TMainForm::StoreWindowPlacement() {
    WindowPlacement placement;
    placement.showCmd = isMinimized() ? 2 : isMaximized() ? 3 : 1;
    placement.pixelsPerInch = logicalDpiY();
    placement.normal = normalGeometry();
    ::StoreWindowPlacement(settings_, placement, screen() ? screen()->size() : QSize());
    StoreStoredSize(settings_, "ReqTabControl_Height", ReqTabControl->height());
    StoreStoredSize(settings_, "ResTabControl_Top", ResTabControl->y());
    StoreStoredSize(settings_, "ResTabControl_Height", ResTabControl->height());
    StoreStoredSize(settings_, "NetscapeSplitter_Top", NetscapeSplitter->y());
}

void TMainForm::StoreSettings() {
    StoreStoredSize(settings_, "REQPanel", REQPanel->height());
    if (requestForm_) {
        const TRequestEditor& editor = requestForm_->Editor();
        mainSettings_.ip = editor.IPAdrEdit.Address();
        mainSettings_.port = editor.IPPortEdit.Value();
        mainSettings_.slave = editor.SlaveAdrEdit.Value();
    }
    mainSettings_.reqTimeout = session_.TcpTimeoutSettings.RequestTimeout();
    mainSettings_.connectTimeout = session_.TcpTimeoutSettings.ConnectTimeout();
    mainSettings_.acceptAnyUnit = session_.TcpTimeoutSettings.AcceptAnyUnit();
    mainSettings_.scanCustomReqVarAdr = ScanCustomRequest.address;
    mainSettings_.scanCustomReqVarLength = ScanCustomRequest.length;
    mainSettings_.scanCustomReqFunction = ScanCustomRequest.function;
    mainSettings_.scanCustomReqActive = ScanCustomRequest.active;
    StoreMainSettings(settings_, mainSettings_);
    StoreResultFormats(settings_, session_.Results.ValueFormats());
    StoreAddressNotation(settings_, session_.Results.Notation());
    StorePollIntervals(settings_,
                       {session_.TcpPollInterval.Ms(), session_.SerialPollInterval.Ms()});
    StoreKeepSelection(settings_, KeepSelectionAction->isChecked());
    StoreTcpConnectionSettings(settings_, {session_.TcpTimeoutSettings.KeepConnection(),
                                           session_.TcpTimeoutSettings.IdleCloseMs(),
                                           session_.TcpTimeoutSettings.PollSideBySide()});
    StoreTlsSettings(settings_, session_.TcpTimeoutSettings.Tls());
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The placement is kept on every request to close, also on one refused below.
    try {
        StoreWindowPlacement();
    } catch (const IniFileError& error) {
        ShowStatus(QString::fromLocal8Bit(error.what()));
    }
    // The running requests are cut short rather than waited for.
    session_.Cycle().Stop();
    if (session_.Cycle().CycleBusy) {
        // Refused once: the cycle ends, the next close goes through. Requests side by side hand
        // their ends back at once; one waiting on this thread ends once this close returns.
        if (!session_.Cycle().RunWaitsHere())
            WaitForCycleEnd();
        event->ignore();
        return;
    }
    if (!files_->SettleUnsavedChanges()) {
        event->ignore();
        return;
    }
    StoreWatchPlaces(files_->FilePath());
    try {
        StoreSettings();
    } catch (const IniFileError& error) {
        ShowStatus(QString::fromLocal8Bit(error.what()));
    }
    SaveModels();
    event->accept();
}

void TMainForm::WaitForCycleEnd() {
    QEventLoop wait;
    closeWait_ = &wait;
    QTimer::singleShot(kCloseWaitMs, &wait, &QEventLoop::quit);
    wait.exec();
    closeWait_ = nullptr;
}

// A save or delete the model file did not take when it was made is tried once more.
void TMainForm::SaveModels() {
    if (!Models.Unsaved())
        return;
    if (const std::optional<QString> error = Models.Store())
        QMessageBox::warning(this, windowTitle(), *error);
}

void TMainForm::LoadBtnClick() {
    files_->LoadBtnClick();
}

void TMainForm::LoadFile(const QString& path) {
    files_->LoadFile(path);
}

void TMainForm::SaveBtnClick() {
    files_->SaveBtnClick();
}

void TMainForm::MRUItemClick(const QAction* entry) {
    files_->MRUItemClick(entry->data().toString());
}

void TMainForm::MRUClearListClick() {
    files_->MRUClearListClick();
}

void TMainForm::CheckAllBtnClick() {
    // "About" has no transport to check with.
    if (session_.CycleRunning() || !session_.ExecutorFor(session_.Transport()))
        return;
    LockForCheck(true);
    const CheckReport report = session_.CheckAll();
    LockForCheck(false);
    gridModel_.Refresh();
    ResultRegisterSGrid->viewport()->update();
    WriteAndOpenCheckReport(report);
}

void TMainForm::BuildStatusBar() {
    StatusText = new QLabel(Translate("Welcome..."), this);
    StatusText->setObjectName("StatusBar");
    statusBar()->addWidget(StatusText, 1);
    ReportFolderBtn = NamedButton(Translate("Open report folder"), "ReportFolderBtn", this);
    statusBar()->addPermanentWidget(ReportFolderBtn);
    ReportFolderBtn->hide(); // until a check has written its page
    connect(ReportFolderBtn, &QPushButton::clicked, this, [this] {
        if (OpenReportFolder)
            OpenReportFolder(CheckReportFolder(reportPath_));
    });
}

void TMainForm::LockForCheck(bool locked) {
    SetRequestEnabled(!locked);
    SetRequestAllEnabled(!locked);
    SetCycleLockedControlsEnabled(!locked);
}

void TMainForm::WriteAndOpenCheckReport(const CheckReport& report) {
    const QString& requestFile = files_->FilePath();
    const QString path = CheckReportPath(requestFile, report.started, QDir::tempPath());
    try {
        WriteFileAtomically(path, CheckReportHtml(report, requestFile));
    } catch (const AtomicFileError& error) {
        ShowStatus(CheckStatusText(report, {}));
        ShowFileError(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(error.what())));
        return;
    }
    reportPath_ = path;
    ShowStatus(CheckStatusText(report, path));
    ReportFolderBtn->show();
    if (OpenCheckReport)
        OpenCheckReport(path);
}

void TMainForm::ExportBtnClick() {
    files_->ExportBtnClick();
}

namespace {

// The dialogs are Qt's own, so that they look and behave the same on every desktop.
std::optional<QString> ExecuteFileDialog(QFileDialog& dialog, const TFileDialogState& state) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(state.folder);
    if (!state.fileName.isEmpty())
        dialog.selectFile(state.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

std::optional<QString> TMainForm::ExecuteOpenDialog(const TFileDialogState& state) {
    QFileDialog dialog(this);
    dialog.setObjectName("OpenDlg");
    dialog.setNameFilter(Translate("Request") + QStringLiteral(" (*.Req)"));
    dialog.setDefaultSuffix(QStringLiteral("Req"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return ExecuteFileDialog(dialog, state);
}

std::optional<QString> TMainForm::ExecuteSaveDialog(const TFileDialogState& state) {
    QFileDialog dialog(this);
    dialog.setObjectName("SaveDlg");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Translate("Request") + QStringLiteral(" (*.Req)"));
    dialog.setDefaultSuffix(QStringLiteral("Req"));
    return ExecuteFileDialog(dialog, state);
}

std::optional<QString> TMainForm::ExecuteExportDialog(const TFileDialogState& state) {
    QFileDialog dialog(this);
    dialog.setObjectName("SaveExportDlg");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Translate("Text") + QStringLiteral(" (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    return ExecuteFileDialog(dialog, state);
}

// Register maps are spreadsheets' CSV files.
std::optional<QString> TMainForm::ExecuteMapOpenDialog() {
    QFileDialog dialog(this);
    dialog.setObjectName("MapOpenDlg");
    dialog.setNameFilter(Translate("Register map") + QStringLiteral(" (*.csv)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return ExecuteFileDialog(dialog, {files_->OpenDlg().folder, QString()});
}

std::optional<QString> TMainForm::ExecuteMapSaveDialog() {
    QFileDialog dialog(this);
    dialog.setObjectName("MapSaveDlg");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Translate("Register map") + QStringLiteral(" (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    return ExecuteFileDialog(dialog, {files_->SaveDlg().folder, QString()});
}

void TMainForm::ShowMapProblems(const QString& message) {
    QMessageBox::information(this, windowTitle(), message);
}

void TMainForm::ShowFileError(const QString& message) {
    QMessageBox::warning(this, windowTitle(), message);
}

void TMainForm::ShowFileWarning(const QString& message) {
    ShowStatus(message);
}

void TMainForm::SetLoadingRequests(bool loading) {
    session_.Cycle().LoadingRequests = loading;
}

void TMainForm::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

// Rebuilt from the entries: the path entries after the separator, in the menu's own order.
void TMainForm::RecentMenuChanged() {
    const QList<QAction*> actions = MRUMenu->actions();
    for (QAction* action : actions) {
        // Later: the entry that was clicked may be the one whose signal runs this.
        if (action != MRUClearList && action != MRUBreak) {
            MRUMenu->removeAction(action);
            action->deleteLater();
        }
    }
    for (const TRecentMenuEntry& entry : files_->RecentMenu().Entries()) {
        // The caption shows the path as it is; "&" would otherwise mark a shortcut key.
        QString caption = entry.path;
        caption.replace(u'&', QStringLiteral("&&"));
        QAction* action = MRUMenu->addAction(caption);
        action->setData(entry.path);
        connect(action, &QAction::triggered, this, [this, action] { MRUItemClick(action); });
    }
}

void TMainForm::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TMainForm::RequestsReplaced(QList<TRequestRecord> before, int current) {
    session_.RequestsChanged();
    if (listEditor_)
        listEditor_->Replaced(std::move(before), current);
}

void TMainForm::LeavingRequestFile(const QString& path) {
    StoreWatchPlaces(path);
}

void TMainForm::RequestFileLoaded(const QString& path) {
    watchWindows_->Reopen(path);
}

// Remembering the windows is a convenience: a store that cannot be written does not stop a load
// or a close.
void TMainForm::StoreWatchPlaces(const QString& requestFile) {
    try {
        watchWindows_->StorePlaces(requestFile);
    } catch (const AtomicFileError& error) {
        ShowStatus(QString::fromStdString(error.what()));
    }
}
