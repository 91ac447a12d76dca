#include "requests/request_table.h"

#include "requests/request_file.h"

#include <stdexcept>

void TRequestTable::Open() {
    records_.clear();
    keys_.clear();
    pending_.reset();
    SetCursor(-1);
    Scrolled();
}

void TRequestTable::First() {
    SetCursor(IsEmpty() ? -1 : 0);
    Scrolled();
}

void TRequestTable::Last() {
    SetCursor(RecordCount() - 1);
    Scrolled();
}

void TRequestTable::Next() {
    if (current_ + 1 < RecordCount()) {
        SetCursor(current_ + 1);
    } else {
        SetCursor(current_);
        eof_ = true;
    }
    Scrolled();
}

void TRequestTable::Prior() {
    if (current_ > 0) {
        SetCursor(current_ - 1);
    } else {
        SetCursor(current_);
        bof_ = true;
    }
    Scrolled();
}

void TRequestTable::MoveTo(int index) {
    if (index < 0 || index >= RecordCount())
        return;
    SetCursor(index);
    Scrolled();
}

void TRequestTable::Insert() {
    Start(PendingKind::Insert);
    Scrolled();
}

void TRequestTable::Append() {
    Start(PendingKind::Append);
    Scrolled();
}

void TRequestTable::Edit() {
    if (IsEmpty())
        throw std::logic_error("edit on an empty request table");
    Start(PendingKind::Edit);
}

void TRequestTable::Post() {
    if (!pending_)
        throw std::logic_error("post without insert, append or edit");
    switch (pendingKind_) {
    case PendingKind::Insert: {
        const int at = current_ < 0 ? 0 : current_;
        records_.insert(at, *pending_);
        keys_.insert(at, NewKey());
        SetCursor(at);
        break;
    }
    case PendingKind::Append:
        records_.append(*pending_);
        keys_.append(NewKey());
        SetCursor(RecordCount() - 1);
        break;
    case PendingKind::Edit:
        records_[current_] = *pending_;
        break;
    }
    pending_.reset();
}

void TRequestTable::Delete() {
    if (IsEmpty())
        return;
    pending_.reset();
    records_.removeAt(current_);
    keys_.removeAt(current_);
    SetCursor(std::min(current_, RecordCount() - 1));
    Scrolled();
}

void TRequestTable::MoveRecord(int from, int to) {
    if (from < 0 || from >= RecordCount() || to < 0 || to >= RecordCount())
        return;
    pending_.reset();
    records_.move(from, to);
    keys_.move(from, to);
    SetCursor(to);
    Scrolled();
}

void TRequestTable::DeleteRange(int from, int to) {
    if (to < from)
        return;
    from = std::max(from, 0);
    to = std::min(to, RecordCount() - 1);
    if (from > to)
        return;
    pending_.reset();
    records_.remove(from, to - from + 1);
    keys_.remove(from, to - from + 1);
    if (IsEmpty())
        SetCursor(-1);
    else
        SetCursor(current_ < RecordCount() ? 0 : RecordCount() - 1);
    Scrolled();
}

void TRequestTable::Assign(QList<TRequestRecord> records) {
    pending_.reset();
    records_ = std::move(records);
    AssignKeys();
    SetCursor(IsEmpty() ? -1 : 0);
    Scrolled();
}

void TRequestTable::AppendRecords(const QList<TRequestRecord>& records) {
    if (records.isEmpty())
        return;
    pending_.reset();
    const int first = RecordCount();
    for (const TRequestRecord& record : records) {
        records_.append(record);
        keys_.append(NewKey());
    }
    SetCursor(first);
    Scrolled();
}

const TRequestRecord& TRequestTable::Current() const {
    if (pending_)
        return *pending_;
    if (current_ < 0)
        throw std::logic_error("no current record in an empty request table");
    return records_.at(current_);
}

TRequestRecord& TRequestTable::Edited() {
    if (!pending_)
        throw std::logic_error("request table is not editing");
    return *pending_;
}

QString TRequestTable::LoadFromFile(const QString& path) {
    // Read whole before anything changes: a file that stops keeps the records as they were.
    RequestFileContent file = ReadRequestFile(path);
    Assign(std::move(file.records));
    return file.warning;
}

void TRequestTable::SaveToFile(const QString& path) const {
    WriteRequestFile(path, records_);
}

TRequestTable::RecordKey TRequestTable::CurrentKey() const {
    return current_ < 0 ? 0 : keys_.at(current_);
}

const TRequestRecord* TRequestTable::RecordOfKey(RecordKey key) const {
    const int index = IndexOfKey(key);
    return index < 0 ? nullptr : &records_.at(index);
}

bool TRequestTable::ChangeRecord(RecordKey key,
                                 const std::function<void(TRequestRecord&)>& change) {
    const int index = IndexOfKey(key);
    if (index < 0)
        return false;
    change(records_[index]);
    // An edit of that record in progress must not post its older copy over the change.
    if (pending_ && pendingKind_ == PendingKind::Edit && index == current_)
        change(*pending_);
    return true;
}

void TRequestTable::AssignKeys() {
    keys_.clear();
    keys_.reserve(records_.size());
    for (qsizetype i = 0; i < records_.size(); ++i)
        keys_.append(NewKey());
}

void TRequestTable::Start(PendingKind kind) {
    pendingKind_ = kind;
    pending_ = kind == PendingKind::Edit ? records_.at(current_) : TRequestRecord();
}

void TRequestTable::SetCursor(int index) {
    current_ = index;
    bof_ = false;
    eof_ = false;
}

void TRequestTable::Scrolled() {
    if (afterScroll_)
        afterScroll_();
}
