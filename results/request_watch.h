#pragma once

#include "execution/request_run.h"
#include "requests/request_table.h"
#include "results/date_time_text.h"
#include "results/result_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One request watched in a window of its own: its result table follows the record of its key
// whatever the cursor does. A run that gave no values leaves the values of the last good run
// in the table, marked as old, rather than a blank table.
class TRequestWatch {
public:
    TRequestWatch(TRequestTable& table, TRequestTable::RecordKey key,
                  QLocale locale = QLocale::system());
    TRequestWatch(const TRequestWatch&) = delete;
    TRequestWatch& operator=(const TRequestWatch&) = delete;

    TRequestTable::RecordKey Key() const { return key_; }
    // The record is still in the list.
    bool Alive() const { return table_.IndexOfKey(key_) >= 0; }
    // The values shown are those of an earlier run: the last run of the record gave none.
    bool Stale() const { return stale_; }
    // When the values shown were read; none before a good run was seen here.
    const std::optional<QDateTime>& LastGoodRead() const { return lastGoodRead_; }

    // Name, device and slave of the record: "Boiler - 127.0.0.1:502, slave 1". `device` is the
    // device as the transport in use reaches it.
    QString Title(const QString& device) const;
    // Translated: when the values were read, or what went wrong and since when they are old.
    QString StatusText() const;

    // The record as the window last showed it; it outlives the record's delete.
    const TRequestRecord& LastShown() const { return shown_; }
    // A run of the record ended at `at` and stored its outcome.
    void RunEnded(const RequestRunResult& run, const QDateTime& at);
    // Shows the record as it stands: after renames, edits and format changes.
    void Refresh() { Results.RefreshResultTable(); }

    TResultTable Results;

private:
    const TRequestRecord* Shown();
    // The values of `record`'s last good run still describe it: same device and range.
    bool HeldValuesFit(const TRequestRecord& record) const;

    TRequestTable& table_;
    TRequestTable::RecordKey key_;
    TLocalDateTimeFormat dateTimeFormat_;
    // The record as its last good run left it.
    std::optional<TRequestRecord> held_;
    std::optional<QDateTime> lastGoodRead_;
    bool stale_ = false;
    // Untranslated, as the record stores it.
    QString lastOutcomeText_;
    // What the table shows: the record, with the held values while they are old.
    TRequestRecord shown_;
};

// The watches open, one per record at most, in the order they were opened.
class TRequestWatches {
public:
    explicit TRequestWatches(TRequestTable& table) : table_(table) {}

    // Called before the watch of a deleted record goes; its window closes.
    std::function<void(TRequestWatch& watch)> closing;
    // After a watch showed something new: a run, or a change of the list.
    std::function<void(TRequestWatch& watch)> changed;

    // The watch of `key`, opened unless it is open; null for a key no record has.
    TRequestWatch* Open(TRequestTable::RecordKey key);
    void Close(TRequestTable::RecordKey key);
    TRequestWatch* Of(TRequestTable::RecordKey key);
    const std::vector<std::unique_ptr<TRequestWatch>>& All() const { return watches_; }
    // The rows of the watched records, in the order the watches were opened.
    QList<int> WatchedRows() const;
    // How the tables of the watches open now and later name their addresses.
    void SetAddressNotation(AddressNotation notation);

    // A run of the record of `key` ended; its watch, if one is open, shows it.
    void RunEnded(TRequestTable::RecordKey key, const RequestRunResult& run, const QDateTime& at);
    // After the list or a record changed: the watches of deleted records close, the others
    // show their records as they stand.
    void RequestsChanged();

private:
    TRequestTable& table_;
    std::vector<std::unique_ptr<TRequestWatch>> watches_;
    AddressNotation notation_ = AddressNotation::Protocol;
};
