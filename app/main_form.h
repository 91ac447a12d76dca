#pragma once

#include "app/main_settings.h"
#include "app/request_files.h"
#include "app/session.h"
#include "app/watch_windows_form.h"
#include "execution/request_cycle.h"
#include "platform/ini_file.h"
#include "platform/repaint_throttle.h"
#include "platform/transport_kind.h"
#include "requests/request_grid_model.h"
#include "requests/request_list_editor.h"
#include "requests/request_models.h"
#include "scan/scan_req.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QKeySequence;
class QEventLoop;
class QHBoxLayout;
class QStackedWidget;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabBar;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TDebugForm;
class TLineMonitorForm;
class THelpForm;
class TRequestForm;
class TRecordButton;
class TRequestGrid;
class TResultGrid;
class TScanCOMForm;
class TScanIPForm;
class TScanReqForm;
class TSetupCOMForm;
class TSetupIPForm;
class TStatisticsForm;
class TTrackerForm;
class TTrendForm;
class TTransfertCOMForm;
class TTransfertIPForm;

// The files the main window reads at start and writes back.
struct TMainFormFiles {
    // The settings file, "Corvanel.ini" beside the program.
    QString settings;
    // "Corvanel.mod" of the folder that is current when the program starts.
    QString models;
    // The user's recent request files.
    QString recentList;
    // The watch windows open over each request file; empty, none are remembered.
    QString watchWindows;
};

// `TMainForm`: the tab bar that chooses the transport, the request list with its buttons, the
// result area and the status bar. It forwards events to its session and shows its state.
class TMainForm : public QMainWindow,
                  private TRequestListUi,
                  private RequestCycleView,
                  private TRequestFilesView {
public:
    // The model file in the working folder and the user's recent list.
    explicit TMainForm(const QString& settingsPath, TransportSetup transports = WindowTransports());
    explicit TMainForm(const TMainFormFiles& files, TransportSetup transports = WindowTransports());
    ~TMainForm() override;

    // The request editor is created after the main window; list editing needs it.
    void AttachRequestForm(TRequestForm& requestForm);
    // The help window is created after the main window; the "About" tab shows its page.
    void AttachHelpForm(THelpForm& helpForm);

    TransportKind ActiveTransport() const override;

    // The models and their table `DatabaseModel`.
    TRequestModels Models;
    // The custom probe of both bus scans, edited by the custom scan request dialog.
    TScanRequest ScanCustomRequest;
    // The caption after translation, before the version was appended.
    QString FormCaption;

    TSession& Session() { return session_; }
    const TSession& Session() const { return session_; }
    void ShowStatus(const QString& text) override;
    void MainTabControlChange();
    // A load without a dialog, as from a recent entry.
    void LoadFile(const QString& path);
    TRequestFiles& Files() { return *files_; }
    // Opens the page of a check; the system's browser unless replaced.
    std::function<void(const QString& path)> OpenCheckReport;
    // Opens the folder of the last check's page; the system's file manager unless replaced.
    std::function<void(const QString& folder)> OpenReportFolder;

    QTabBar* MainTabControl = nullptr;
    QLabel* Logo = nullptr;
    QTabWidget* ReqTabControl = nullptr;
    QWidget* REQPanel = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* ClearBtn = nullptr;
    QPushButton* OrderUpBtn = nullptr;
    QPushButton* OrderDownBtn = nullptr;
    // "Load", with the recent files on its drop-down part.
    QToolButton* LoadBtn = nullptr;
    QMenu* MRUMenu = nullptr;
    QAction* MRUClearList = nullptr;
    QAction* MRUBreak = nullptr;
    QPushButton* SaveBtn = nullptr;
    // "Map": "Import map..." and "Export map...", register maps as CSV files.
    QToolButton* MapBtn = nullptr;
    QAction* ImportMapAction = nullptr;
    QAction* ExportMapAction = nullptr;
    QPushButton* SetupBtn = nullptr;
    QPushButton* BusScanBtn = nullptr;
    QPushButton* TransferBtn = nullptr;
    // "Monitor...", on the serial tab: listens to a line without sending.
    QPushButton* MonitorBtn = nullptr;
    QPushButton* RequestBtn = nullptr;
    QPushButton* RequestAllBtn = nullptr;
    // "Check all": the list once, each request checked, the report opened.
    QPushButton* CheckAllBtn = nullptr;
    QCheckBox* LoopCB = nullptr;
    TRecordButton* RecordBtn = nullptr;
    QCheckBox* StatisticsCB = nullptr;
    QCheckBox* DebugCB = nullptr;
    QCheckBox* TrackerCB = nullptr;
    QPushButton* ExportBtn = nullptr;
    QStackedWidget* PageStack = nullptr;
    QWidget* AboutPage = nullptr;
    QVBoxLayout* AboutPageLayout = nullptr;
    TRequestGrid* RequestDBGrid = nullptr;
    QSplitter* NetscapeSplitter = nullptr;
    QTabWidget* ResTabControl = nullptr;
    QWidget* ResPanel = nullptr;
    QLabel* StatusText = nullptr;
    // "Open report folder", in the status bar once a check has written its page.
    QPushButton* ReportFolderBtn = nullptr;
    // Ctrl+Z and Ctrl+Shift+Z: take back, or do again, a change of the request list.
    QAction* UndoAction = nullptr;
    QAction* RedoAction = nullptr;
    TResultGrid* ResultRegisterSGrid = nullptr;
    // The request grid's menu: "Open in a window" (also a key of the whole window) and the
    // option "Keep the selection while looping".
    QMenu* RequestGridMenu = nullptr;
    QAction* OpenWindowAction = nullptr;
    QAction* KeepSelectionAction = nullptr;
    TWatchWindows& WatchWindows() { return *watchWindows_; }
    // Null until "Monitor..." first opens it.
    TLineMonitorForm* MonitorForm() { return monitorForm_.get(); }

    // Places the later parts of the window fill: the setup, scan and transfer buttons left of
    // the logo; "Load" and "Save" after the list buttons; the request buttons, the tracker and
    // debug boxes and "Export Result" below the grid; the result grid in `ResPanel`.
    QHBoxLayout* ToolRowLayout = nullptr;
    QHBoxLayout* RequestTopLayout = nullptr;
    QHBoxLayout* RequestBottomLayout = nullptr;
    QVBoxLayout* ResPanelLayout = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildMainPage();
    QWidget* BuildAboutPage();
    QWidget* BuildToolRow();
    void BuildRequestButtons();
    QAction* ListAction(const QKeySequence& key, const char* name);
    void CreateCycle();
    void FirstShow();
    void FormShow();
    // What could not be read at start (settings, models, the recent list): the defaults or an
    // empty list are in use, and the status bar says why.
    QStringList StartUpProblems();
    void StoreSettings();
    void ApplyWindowPlacement();
    void WidenForTypicalRequest();
    void StoreWindowPlacement();
    void SetRequestAreaHeight(int height);
    void BuildLoadButton(QWidget* parent);
    void BuildMapButton(QWidget* parent);
    void LoadBtnClick();
    void SaveBtnClick();
    void MRUItemClick(const QAction* entry);
    void MRUClearListClick();
    void ExportBtnClick();
    // At the end of closing; a file that cannot be written is reported and the close goes on.
    void SaveModels();
    void SetupBtnClick();
    void ShowSetupCOMForm();
    void BusScanBtnClick();
    void ShowScanIPForm();
    void ShowScanCOMForm();
    void TransferBtnClick();
    void MonitorBtnClick();
    void CheckAllBtnClick();
    // The request and list controls, off while "Check all" waits for devices.
    void LockForCheck(bool locked);
    void WriteAndOpenCheckReport(const CheckReport& report);
    void BuildStatusBar();
    void CreateWindows();
    void ConnectRunWatch();
    void ConnectWatchWindows();
    void BuildRequestGridMenu();
    // "Plot" of a result grid showing the request of `key`: the row, in the column's format.
    void PlotResultRow(const TResultTable& results, TRequestTable::RecordKey key, int row,
                       int column);
    // "Write value..." of such a grid, its dialog over `dialogParent`.
    void WriteResultCell(const TResultTable& results, TRequestTable::RecordKey key, int row,
                         int column, QWidget* dialogParent);
    void StoreWatchPlaces(const QString& requestFile);
    // Waits, with the window alive, until the running cycle has seen its stop request.
    void WaitForCycleEnd();
    void ShowRecordChange();
    void ShowHelpPage(bool show);
    QWidget* BuildRequestArea();
    QWidget* BuildRequestTopPanel();
    QWidget* BuildResultArea();
    void ConnectRequestList();
    void CopyCaptionsToHints();

    // `AddBtnMouseDown`: the right and middle buttons duplicate the current request.
    bool AddBtnMouseDown(Qt::MouseButton button);
    void LogoClick();
    void DatabaseAfterScroll();

    bool ConfirmDeleteRecord() override;
    void RequestListChanged() override;
    void FitGridColumns() override;
    void RefreshResultTable() override;

    void SetRequestCaption(const QString& caption) override;
    void SetRequestAllCaption(const QString& caption) override;
    void SetRequestEnabled(bool enabled) override;
    void SetRequestAllEnabled(bool enabled) override;
    void SetCycleLockedControlsEnabled(bool enabled) override;
    void SetDebugCheckEnabled(bool enabled) override;
    bool LoopChecked() const override;
    bool KeepSelectionChecked() const override;
    bool HexChecked() const override;
    int PollIntervalMs() const override;
    // After a cycle: the columns, the serial port and the pages follow the tab shown now, also
    // when it was changed while the cycle ran.
    void CycleEnded();
    // The repaints the windows held back, now.
    void FlushRepaints();
    void SelectCurrentRecord();
    void ShowTransport(TransportKind transport);

    std::optional<QString> ExecuteOpenDialog(const TFileDialogState& state) override;
    std::optional<QString> ExecuteSaveDialog(const TFileDialogState& state) override;
    std::optional<QString> ExecuteExportDialog(const TFileDialogState& state) override;
    std::optional<QString> ExecuteMapOpenDialog() override;
    std::optional<QString> ExecuteMapSaveDialog() override;
    void ShowMapProblems(const QString& message) override;
    TUnsavedAnswer AskSaveChanges() override;
    void ShowFileError(const QString& message) override;
    void ShowFileWarning(const QString& message) override;
    void SetLoadingRequests(bool loading) override;
    void ProcessPendingEvents() override;
    void RecentMenuChanged() override;
    void SetCaption(const QString& caption) override;
    void RequestsReplaced(QList<TRequestRecord> before, int current) override;
    void LeavingRequestFile(const QString& path) override;
    void RequestFileLoaded(const QString& path) override;

    IniFile settings_;
    // The keys of "Main" that belong to windows not built yet are kept as they were read.
    MainSettings mainSettings_;
    TRequestForm* requestForm_ = nullptr;
    THelpForm* helpForm_ = nullptr;
    TSession session_;
    TRequestGridModel gridModel_{session_.Database};
    // The outcome icons of the runs and the row of the walk, repainted at most every repaint gap
    // while a cycle runs.
    TRepaintThrottle gridRepaint_{[this] { gridModel_.Refresh(); }};
    TRepaintThrottle gridSelection_{[this] { SelectCurrentRecord(); }};
    std::unique_ptr<TRequestListEditor> listEditor_;
    // Declared after the session whose logs, tables and transports they show, so they go first.
    std::unique_ptr<TTrackerForm> trackerForm_;
    std::unique_ptr<TStatisticsForm> statisticsForm_;
    std::unique_ptr<TTrendForm> trendForm_;
    std::unique_ptr<TDebugForm> debugForm_;
    std::unique_ptr<TSetupIPForm> setupIPForm_;
    std::unique_ptr<TSetupCOMForm> setupCOMForm_;
    std::unique_ptr<TScanReqForm> scanReqForm_;
    // Made when first opened.
    std::unique_ptr<TScanIPForm> scanIPForm_;
    std::unique_ptr<TScanCOMForm> scanCOMForm_;
    std::unique_ptr<TTransfertIPForm> transferIPForm_;
    std::unique_ptr<TTransfertCOMForm> transferCOMForm_;
    std::unique_ptr<TLineMonitorForm> monitorForm_;
    std::unique_ptr<TRequestFiles> files_;
    std::unique_ptr<TWatchWindows> watchWindows_;
    QString watchStorePath_;
    QString reportPath_;
    QEventLoop* closeWait_ = nullptr;
    bool shown_ = false;
};
