#pragma once

#include "app/session.h"
#include "app/watch_window_store.h"

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QWidget;
class TRequestWatchForm;

// The windows of the watched requests over the main window: one per request, opened from the
// request grid, closed with its request, and remembered per request file.
class TWatchWindows {
public:
    // The windows are made over `owner`; an empty `storePath` remembers nothing.
    TWatchWindows(TSession& session, QWidget& owner, const QString& storePath);
    ~TWatchWindows();
    TWatchWindows(const TWatchWindows&) = delete;
    TWatchWindows& operator=(const TWatchWindows&) = delete;

    // "Plot" and "Write value..." of a window's grid, as the main window does them.
    std::function<void(const TResultTable& results, TRequestTable::RecordKey key, int row,
                       int column)>
        onPlot;
    std::function<void(const TResultTable& results, TRequestTable::RecordKey key, int row,
                       int column, QWidget& dialogParent)>
        onWrite;
    // A row of a window's grid was named.
    std::function<void()> onNamed;

    // "Open in a window": the window of the request at `row`, shown and raised; null for a row
    // the list does not have.
    TRequestWatchForm* OpenRow(int row);
    // The open windows, in the order they were opened.
    QList<TRequestWatchForm*> Forms() const;
    // The titles follow the transport shown: a tab change changes the device they name.
    void RefreshTitles();
    // The grid refreshes held back while a cycle ran, now.
    void FlushRepaints();

    // Before the list leaves `requestFile`: the places of the open windows are stored for it.
    // Throws AtomicFileError when the store cannot be written.
    void StorePlaces(const QString& requestFile);
    // After `requestFile` was loaded: its stored windows open where they were.
    void Reopen(const QString& requestFile);
    // After an undo: the windows that closed with their requests open again, where they were,
    // over those of their requests that are back.
    void ReopenUndeleted();

private:
    TRequestWatchForm* Show(TRequestWatch& watch);
    void Wire(TRequestWatchForm& form, TRequestTable::RecordKey key);
    void ShowWatch(TRequestWatch& watch);
    // The user closed the window of `key`: it goes once its close event is over.
    void Closed(TRequestTable::RecordKey key);
    void Forget(const TRequestWatch& watch);

    TSession& session_;
    QWidget& owner_;
    TWatchWindowStore store_;
    bool remembers_;
    std::map<TRequestTable::RecordKey, TRequestWatchForm*> forms_;
    // A window closed with its request: the request as it showed it, and where it stood.
    struct DeletedWindow {
        QStringList request;
        QRect geometry;
    };
    // The latest last; at most `kMaxUndeletable`.
    QList<DeletedWindow> deletedWindows_;
    static constexpr int kMaxUndeletable = 50;
    // Closed by the user, to be destroyed once their close events are over.
    std::vector<TRequestWatchForm*> closedForms_;
};
