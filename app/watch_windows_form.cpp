#include "app/watch_windows_form.h"

#include "app/main_settings.h"
#include "results/request_watch_form.h"
#include "results/result_grid_form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

TWatchWindows::TWatchWindows(TSession& session, QWidget& owner, const QString& storePath)
    : session_(session), owner_(owner), store_(storePath), remembers_(!storePath.isEmpty()) {
    session_.Watches.changed = [this](TRequestWatch& watch) { ShowWatch(watch); };
    session_.Watches.closing = [this](TRequestWatch& watch) { Forget(watch); };
}

// The windows view the session's watches, which must outlive them.
TWatchWindows::~TWatchWindows() {
    session_.Watches.changed = nullptr;
    session_.Watches.closing = nullptr;
    for (const auto& [key, form] : forms_)
        delete form;
    for (TRequestWatchForm* form : closedForms_)
        delete form;
}

TRequestWatchForm* TWatchWindows::OpenRow(int row) {
    if (row < 0 || row >= session_.Database.RecordCount())
        return nullptr;
    TRequestWatch* watch = session_.Watches.Open(session_.Database.KeyAt(row));
    if (!watch)
        return nullptr;
    TRequestWatchForm* form = Show(*watch);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

TRequestWatchForm* TWatchWindows::Show(TRequestWatch& watch) {
    const auto open = forms_.find(watch.Key());
    if (open != forms_.end())
        return open->second;
    // A new window shows the values as the main grid does; the session gave it the notation.
    watch.Results.SetValueFormats(session_.Results.ValueFormats());
    auto* form = new TRequestWatchForm(watch, &owner_);
    form->Grid->CoalesceWhile([this] { return session_.CycleRunning(); });
    forms_[watch.Key()] = form;
    Wire(*form, watch.Key());
    ShowWatch(watch);
    return form;
}

void TWatchWindows::Wire(TRequestWatchForm& form, TRequestTable::RecordKey key) {
    TResultGrid& grid = *form.Grid;
    const TResultTable& results = form.Watch().Results;
    grid.onPlot = [this, &results, key](int row, int column) {
        if (onPlot)
            onPlot(results, key, row, column);
    };
    grid.canWrite = [this, &results, key](int row, int column) {
        return session_.WritableCell(results, key, row, column).has_value();
    };
    grid.onWrite = [this, &results, &form, key](int row, int column) {
        if (onWrite)
            onWrite(results, key, row, column, form);
    };
    grid.onAddressNotation = [this](AddressNotation notation) {
        session_.SetAddressNotation(notation);
    };
    QObject::connect(&grid, &QAbstractItemView::doubleClicked, &form, [this] {
        if (onNamed)
            onNamed();
    });
    form.onClosed = [this, key] { Closed(key); };
}

void TWatchWindows::ShowWatch(TRequestWatch& watch) {
    const auto open = forms_.find(watch.Key());
    const TRequestRecord* record = session_.Database.RecordOfKey(watch.Key());
    if (open == forms_.end() || !record)
        return;
    open->second->ShowWatch(watch.Title(session_.DeviceText(*record)));
}

void TWatchWindows::FlushRepaints() {
    for (const auto& [key, form] : forms_)
        form->Grid->FlushRefresh();
}

QList<TRequestWatchForm*> TWatchWindows::Forms() const {
    QList<TRequestWatchForm*> forms;
    for (const auto& watch : session_.Watches.All()) {
        if (const auto open = forms_.find(watch->Key()); open != forms_.end())
            forms.append(open->second);
    }
    return forms;
}

void TWatchWindows::RefreshTitles() {
    for (const auto& watch : session_.Watches.All())
        ShowWatch(*watch);
}

void TWatchWindows::Closed(TRequestTable::RecordKey key) {
    const auto open = forms_.find(key);
    if (open == forms_.end())
        return;
    TRequestWatchForm* form = open->second;
    forms_.erase(open);
    closedForms_.push_back(form);
    // After its close event; the watch goes after its grid, which views its table until it is
    // destroyed, unless the request was opened in a new window meanwhile.
    QTimer::singleShot(0, &owner_, [this, form, key] {
        std::erase(closedForms_, form);
        delete form;
        if (!forms_.contains(key))
            session_.Watches.Close(key);
    });
}

void TWatchWindows::Forget(const TRequestWatch& watch) {
    const auto open = forms_.find(watch.Key());
    if (open == forms_.end())
        return;
    deletedWindows_.append({RequestIdentity(watch.LastShown()), open->second->normalGeometry()});
    if (deletedWindows_.size() > kMaxUndeletable)
        deletedWindows_.removeFirst();
    delete open->second;
    forms_.erase(open);
}

void TWatchWindows::ReopenUndeleted() {
    QList<DeletedWindow> stillDeleted;
    for (const DeletedWindow& deleted : std::as_const(deletedWindows_)) {
        const int row = RowOfRequest(session_.Database, deleted.request);
        if (row < 0 || session_.Watches.Of(session_.Database.KeyAt(row))) {
            stillDeleted.append(deleted);
            continue;
        }
        if (TRequestWatchForm* form = OpenRow(row))
            form->setGeometry(deleted.geometry);
    }
    deletedWindows_ = std::move(stillDeleted);
}

void TWatchWindows::StorePlaces(const QString& requestFile) {
    if (!remembers_ || requestFile.isEmpty())
        return;
    QList<WatchWindowPlace> places;
    for (const auto& watch : session_.Watches.All()) {
        const auto open = forms_.find(watch->Key());
        const int row = session_.Database.IndexOfKey(watch->Key());
        if (open != forms_.end() && row >= 0)
            places.append({row, RequestIdentity(session_.Database.RecordAt(row)),
                           open->second->normalGeometry()});
    }
    store_.Store(requestFile, places);
}

void TWatchWindows::Reopen(const QString& requestFile) {
    // Requests deleted from the list before were not of this file.
    deletedWindows_.clear();
    if (!remembers_ || requestFile.isEmpty())
        return;
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    for (const WatchWindowPlace& place : store_.PlacesOf(requestFile)) {
        const int row = RowOfPlace(session_.Database, place);
        TRequestWatchForm* form = row >= 0 ? OpenRow(row) : nullptr;
        if (form && place.geometry.isValid())
            form->setGeometry(FitPlacementToScreens(place.geometry, areas));
    }
}
