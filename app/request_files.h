#pragma once

#include "requests/recent_list.h"
#include "requests/request_table.h"
#include "results/result_table.h"

#include <QString>
#include <optional>

// Where a file dialog opens and the file name it offers.
struct TFileDialogState {
    QString folder;
    QString fileName;
    bool operator==(const TFileDialogState&) const = default;
};

// The user's answer when the list holds changes no file has.
enum class TUnsavedAnswer { Save, Discard, Cancel };

// What loading, saving and exporting ask of the main window.
class TRequestFilesView {
public:
    virtual ~TRequestFilesView() = default;
    // The file dialogs (`OpenDlg`, `SaveDlg` asking before it overwrites, `SaveExportDlg`
    // asking too); nothing when the user cancels.
    virtual std::optional<QString> ExecuteOpenDialog(const TFileDialogState& state) = 0;
    virtual std::optional<QString> ExecuteSaveDialog(const TFileDialogState& state) = 0;
    virtual std::optional<QString> ExecuteExportDialog(const TFileDialogState& state) = 0;
    // The list holds changes that no file has: save them first, drop them, or stay.
    virtual TUnsavedAnswer AskSaveChanges() = 0;
    // A command stopped: the file system's message, or why the file was refused.
    virtual void ShowFileError(const QString& message) = 0;
    // A load went through, but the reader warned of what the user should know.
    virtual void ShowFileWarning(const QString& message) = 0;
    virtual void SetLoadingRequests(bool loading) = 0;
    // The records were replaced: show them, the first one selected.
    virtual void RequestListChanged() = 0;
    virtual void ProcessPendingEvents() = 0;
    virtual void FitGridColumns() = 0;
    virtual void RefreshResultTable() = 0;
    virtual void RecentMenuChanged() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // A load replaced the records; `before` was the list shown, `current` its current record.
    virtual void RequestsReplaced(QList<TRequestRecord> before, int current) = 0;
    // The list is about to be replaced by a load: it came from `path` (empty: from no file).
    virtual void LeavingRequestFile(const QString& path) { Q_UNUSED(path); }
    // The list was loaded from `path`, made absolute.
    virtual void RequestFileLoaded(const QString& path) { Q_UNUSED(path); }
    // The dialogs of "Import map..." and "Export map..." (CSV files); nothing when cancelled.
    virtual std::optional<QString> ExecuteMapOpenDialog() { return std::nullopt; }
    virtual std::optional<QString> ExecuteMapSaveDialog() { return std::nullopt; }
    // The lines of a map that were left out, one per line of `message`.
    virtual void ShowMapProblems(const QString& message) { ShowFileWarning(message); }
};

// Loading and saving the request list, its recent list with the menu on "Load", and the
// export of the result table.
class TRequestFiles {
public:
    // `programFolder`: where the first load starts; `formCaption`: the window's caption
    // without the version, to which the file name is added.
    TRequestFiles(TRequestTable& table, const TResultTable& results, TRequestFilesView& view,
                  QString recentStorePath, const QString& programFolder, QString formCaption);

    // Opens the stored recent list and builds its menu; a store that cannot be read gives an
    // empty list and keeps why (`RecentListError`).
    void OpenRecentList();
    const std::optional<QString>& RecentListError() const { return recentListError_; }

    // `LoadBtnClick` from the button: through `OpenDlg`.
    void LoadBtnClick();
    // A load without a dialog (a recent entry, the program's own callers). A missing file or
    // one that cannot be read whole changes nothing but says why; the reader's warning of a
    // load that went through is shown after it. Both loads settle unsaved changes first.
    void LoadFile(const QString& path);
    // Whether the list was written to a file.
    bool SaveBtnClick();

    // Whether the requests differ from those last loaded or saved; what runs stored in them
    // (results, data, stamps, times) does not count.
    bool HasUnsavedChanges() const;
    // Before the list is replaced or the window closes: asks about unsaved changes and saves
    // them when the user says so: into the list's own file when it was loaded whole or saved,
    // otherwise through the save dialog. False when the user stays (Cancel, or a save that did
    // not happen).
    bool SettleUnsavedChanges();
    // `MRUItemClick`: loads the entry's path.
    void MRUItemClick(const QString& path);
    void MRUClearListClick();
    void ExportBtnClick();
    // "Import map...": the reads of a register map appended to the list, to the device of the
    // current request (127.0.0.1:502, slave 1 in an empty list); the lines that could not be
    // used are shown with their numbers and reasons.
    void ImportMapClick();
    // "Export map...": the register map of the list's reads.
    void ExportMapClick();

    const TRecentList& RecentList() const { return recent_; }
    const TRecentMenu& RecentMenu() const { return menu_; }
    const TFileDialogState& OpenDlg() const { return openDlg_; }
    const TFileDialogState& SaveDlg() const { return saveDlg_; }
    // The absolute path of the file last loaded or saved; empty before either.
    const QString& FilePath() const { return filePath_; }

private:
    void Load(const QString& path);
    bool SaveTo(const QString& path);
    // After a successful load or save: the recent list and the dialogs' folder and name.
    void Remember(const QString& path);
    void MarkSaved();
    void ShowFileCaption(const QString& path);
    void AddToRecentList(const QString& path);

    TRequestTable& table_;
    const TResultTable& results_;
    TRequestFilesView& view_;
    TRecentList recent_;
    TRecentMenu menu_;
    std::optional<QString> recentListError_;
    TFileDialogState openDlg_;
    TFileDialogState saveDlg_{QStringLiteral("."), QString()};
    QString formCaption_;
    QString filePath_;
    // The file at `filePath_` holds no line the list left out when it was loaded, so saving
    // over it without asking loses nothing.
    bool listIsWholeFile_ = false;
    // The requests as last loaded or saved, without what runs stored.
    QList<TRequestRecord> savedRequests_;
};
