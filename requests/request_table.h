#pragma once

#include "requests/request_record.h"

#include <QList>
#include <QtGlobal>
#include <functional>
#include <optional>

// The ordered list of requests with a cursor on the current record. Fields are read from the
// record being edited, else from the current one; they are set on the record being edited,
// which post stores.
class TRequestTable {
public:
    // A record's identity while it is in the table. Moves of the cursor, edits, and inserts
    // and deletes of other records keep it; no other record ever gets it. A run that lets
    // window events in while it waits stores its answer through it, never through a row.
    using RecordKey = quint64;

    // `DatabaseAfterScroll`: called after every move of the cursor.
    using ScrollHandler = std::function<void()>;
    void SetAfterScroll(ScrollHandler handler) { afterScroll_ = std::move(handler); }

    void Open();
    int RecordCount() const { return static_cast<int>(records_.size()); }
    bool IsEmpty() const { return records_.isEmpty(); }
    // Index of the current record; -1 in an empty table.
    int CurrentIndex() const { return current_; }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }

    void First();
    void Last();
    void Next();
    void Prior();
    void MoveTo(int index);

    void Insert();
    void Append();
    void Edit();
    void Post();
    bool Editing() const { return pending_.has_value(); }

    void Delete();
    void DeleteRange(int from, int to);
    // Moves the record at `from` to `to`, keeping its key (its run, statistics and plotted
    // lines stay with it); it becomes current. Indexes out of range change nothing.
    void MoveRecord(int from, int to);
    // Replaces every record; the first becomes current.
    void Assign(QList<TRequestRecord> records);
    // Adds `records` after the last one, with keys of their own; the records already there keep
    // theirs (their runs, checks, watches and plotted lines stay with them). The first added
    // becomes current.
    void AppendRecords(const QList<TRequestRecord>& records);

    // The record that field access reads: the one being edited, else the current one.
    // Throws std::logic_error in an empty table that is not editing.
    const TRequestRecord& Current() const;
    // The record being edited; throws std::logic_error when none is.
    TRequestRecord& Edited();
    const TRequestRecord& RecordAt(int index) const { return records_.at(index); }
    const QList<TRequestRecord>& Records() const { return records_; }

    // The key of the current record; 0 (no record's key) in an empty table.
    RecordKey CurrentKey() const;
    // The key of the record at `index`.
    RecordKey KeyAt(int index) const { return keys_.at(index); }
    // Where the record of `key` stands now; -1 when it was deleted.
    int IndexOfKey(RecordKey key) const { return static_cast<int>(keys_.indexOf(key)); }
    // The record of `key`, if it is still in the table.
    const TRequestRecord* RecordOfKey(RecordKey key) const;
    // Changes the record of `key` in place, wherever the cursor stands and without moving it;
    // false (and nothing changed) when that record was deleted.
    bool ChangeRecord(RecordKey key, const std::function<void(TRequestRecord&)>& change);

    QString AsString(RequestField field) const { return Current().AsString(field); }
    int AsInteger(RequestField field) const { return Current().AsInteger(field); }
    double AsFloat(RequestField field) const { return Current().AsFloat(field); }
    bool AsBoolean(RequestField field) const { return Current().AsBoolean(field); }
    QDateTime AsDateTime(RequestField field) const { return Current().AsDateTime(field); }

    // Replaces every record by those of the file, the first current, and returns the reader's
    // warning (empty when none). Throws RequestFileError, and keeps the records as they were,
    // when the file cannot be read whole.
    QString LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

private:
    enum class PendingKind { Insert, Append, Edit };

    void Start(PendingKind kind);
    void SetCursor(int index);
    void Scrolled();

    RecordKey NewKey() { return ++lastKey_; }
    void AssignKeys();

    QList<TRequestRecord> records_;
    // keys_[i] is the key of records_[i]; every change of records_ changes keys_ alike.
    QList<RecordKey> keys_;
    RecordKey lastKey_ = 0;
    int current_ = -1;
    bool bof_ = false;
    bool eof_ = false;
    std::optional<TRequestRecord> pending_;
    PendingKind pendingKind_ = PendingKind::Edit;
    ScrollHandler afterScroll_;
};
