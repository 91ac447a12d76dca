#include "app/request_files.h"

#include "maps/register_map.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/translation.h"
#include "requests/request_file.h"
#include "results/result_export.h"

#include <QFileInfo>

namespace {

// Sets the flag for the time of a load and clears it again, also when the load stops.
class LoadingScope {
public:
    explicit LoadingScope(TRequestFilesView& view) : view_(view) { view_.SetLoadingRequests(true); }
    ~LoadingScope() { view_.SetLoadingRequests(false); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    TRequestFilesView& view_;
};

QString ErrorText(const std::exception& error) {
    return QString::fromStdString(error.what());
}

QList<TRequestRecord> WithoutOutcomes(QList<TRequestRecord> records) {
    for (TRequestRecord& record : records)
        ClearOutcome(record);
    return records;
}

// The device of the current request, where imported requests go too.
MapTarget CurrentTarget(const TRequestTable& table) {
    MapTarget target;
    if (table.IsEmpty())
        return target;
    const TRequestRecord& record = table.Current();
    if (!record.IsNull(RequestField::IP))
        target.host = record.AsString(RequestField::IP);
    if (!record.IsNull(RequestField::PORT))
        target.port = record.AsInteger(RequestField::PORT);
    if (!record.IsNull(RequestField::SLAVE))
        target.slave = record.AsInteger(RequestField::SLAVE);
    return target;
}

QString ProblemsText(const std::vector<MapProblem>& problems) {
    QStringList lines;
    for (const MapProblem& problem : problems)
        lines << Translate("Line %1: %2").arg(problem.line).arg(problem.reason);
    return lines.join(u'\n');
}

} // namespace

TRequestFiles::TRequestFiles(TRequestTable& table, const TResultTable& results,
                             TRequestFilesView& view, QString recentStorePath,
                             const QString& programFolder, QString formCaption)
    : table_(table), results_(results), view_(view),
      recent_(std::move(recentStorePath)), openDlg_{programFolder, QString()},
      formCaption_(std::move(formCaption)) {
    MarkSaved();
}

void TRequestFiles::OpenRecentList() {
    recentListError_ = recent_.Open();
    menu_.AddPaths(recent_.Paths());
    view_.RecentMenuChanged();
}

void TRequestFiles::LoadBtnClick() {
    if (!SettleUnsavedChanges())
        return;
    if (const std::optional<QString> path = view_.ExecuteOpenDialog(openDlg_))
        Load(*path);
}

void TRequestFiles::LoadFile(const QString& path) {
    if (SettleUnsavedChanges())
        Load(path);
}

bool TRequestFiles::HasUnsavedChanges() const {
    return WithoutOutcomes(table_.Records()) != savedRequests_;
}

bool TRequestFiles::SettleUnsavedChanges() {
    if (!HasUnsavedChanges())
        return true;
    switch (view_.AskSaveChanges()) {
    case TUnsavedAnswer::Save:
        return listIsWholeFile_ ? SaveTo(filePath_) : SaveBtnClick();
    case TUnsavedAnswer::Discard:
        return true;
    case TUnsavedAnswer::Cancel:
        break;
    }
    return false;
}

void TRequestFiles::MarkSaved() {
    savedRequests_ = WithoutOutcomes(table_.Records());
}

void TRequestFiles::Load(const QString& path) {
    // A file that is gone (deleted, or its drive removed) must not cost the list on screen.
    if (!QFileInfo::exists(path)) {
        view_.ShowFileError(Translate("File not found: %s").replace(QStringLiteral("%s"), path));
        return;
    }
    LoadingScope loading(view_);
    QList<TRequestRecord> before = table_.Records();
    const int current = table_.CurrentIndex();
    QString warning;
    view_.LeavingRequestFile(filePath_);
    try {
        warning = table_.LoadFromFile(path);
    } catch (const RequestFileError& error) {
        view_.ShowFileError(ErrorText(error));
        return;
    }
    MarkSaved();
    listIsWholeFile_ = warning.isEmpty();
    view_.RequestsReplaced(std::move(before), current);
    view_.RequestListChanged();
    view_.ProcessPendingEvents();
    view_.FitGridColumns();
    Remember(path);
    view_.RefreshResultTable();
    ShowFileCaption(path);
    view_.RequestFileLoaded(filePath_);
    if (!warning.isEmpty())
        view_.ShowFileWarning(warning);
}

bool TRequestFiles::SaveBtnClick() {
    const std::optional<QString> path = view_.ExecuteSaveDialog(saveDlg_);
    return path && SaveTo(*path);
}

bool TRequestFiles::SaveTo(const QString& path) {
    try {
        WriteRequestFile(path, table_.Records());
    } catch (const RequestFileError& error) {
        view_.ShowFileError(ErrorText(error));
        return false;
    }
    MarkSaved();
    listIsWholeFile_ = true;
    Remember(path);
    ShowFileCaption(path);
    return true;
}

void TRequestFiles::MRUItemClick(const QString& path) {
    LoadFile(path);
}

void TRequestFiles::MRUClearListClick() {
    menu_.Clear();
    view_.RecentMenuChanged();
    try {
        recent_.Clear();
    } catch (const AtomicFileError& error) {
        view_.ShowFileError(ErrorText(error));
    }
}

void TRequestFiles::ExportBtnClick() {
    if (table_.IsEmpty())
        return;
    const std::optional<QString> path = view_.ExecuteExportDialog({QStringLiteral("."), QString()});
    if (!path)
        return;
    try {
        WriteFileAtomically(*path, FormatResultExport(results_));
    } catch (const AtomicFileError& error) {
        view_.ShowFileError(ErrorText(error));
    }
}

void TRequestFiles::ImportMapClick() {
    const std::optional<QString> path = view_.ExecuteMapOpenDialog();
    if (!path)
        return;
    MapImport imported;
    try {
        imported = ReadRegisterMapFile(*path);
    } catch (const FileReadError& error) {
        view_.ShowFileError(ErrorText(error));
        return;
    }
    const QList<TRequestRecord> records =
        MapRequests(imported.rows, CurrentTarget(table_), imported.problems);
    if (!records.isEmpty()) {
        QList<TRequestRecord> before = table_.Records();
        const int current = table_.CurrentIndex();
        table_.AppendRecords(records);
        view_.RequestsReplaced(std::move(before), current);
        view_.RequestListChanged();
        view_.FitGridColumns();
        view_.RefreshResultTable();
    }
    if (!imported.problems.empty())
        view_.ShowMapProblems(
            Translate("%1 requests imported; these lines were left out:").arg(records.size()) +
            u'\n' + ProblemsText(imported.problems));
}

void TRequestFiles::ExportMapClick() {
    const std::optional<QString> path = view_.ExecuteMapSaveDialog();
    if (!path)
        return;
    try {
        WriteFileAtomically(*path, RegisterMapCsv(table_.Records()));
    } catch (const AtomicFileError& error) {
        view_.ShowFileError(ErrorText(error));
    }
}

void TRequestFiles::Remember(const QString& path) {
    filePath_ = QFileInfo(path).absoluteFilePath();
    AddToRecentList(path);
    const QFileInfo info(path);
    openDlg_ = {info.absolutePath(), info.fileName()};
    saveDlg_ = openDlg_;
}

void TRequestFiles::ShowFileCaption(const QString& path) {
    view_.SetCaption(formCaption_ + QStringLiteral(" - ") + QFileInfo(path).fileName());
}

void TRequestFiles::AddToRecentList(const QString& path) {
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    try {
        recent_.Add(fullPath);
    } catch (const AtomicFileError& error) {
        // The file itself was loaded or saved; only remembering it failed.
        view_.ShowFileError(ErrorText(error));
    }
    menu_.AddPaths(recent_.Paths());
    view_.RecentMenuChanged();
}
