#include "requests/request_list_history.h"

#include <algorithm>
#include <utility>

TRequestListHistory::TRequestListHistory(TRequestTable& table, int depth)
    : table_(table), depth_(static_cast<std::size_t>(std::max(depth, 1))) {}

void TRequestListHistory::Inserted(int index) {
    Record({Kind::Insert,
            index,
            0,
            {table_.RecordAt(index)},
            table_.RecordCount() - 1,
            table_.RecordCount()});
}

void TRequestListHistory::Deleted(int index, const TRequestRecord& record) {
    Record({Kind::Delete, index, 0, {record}, table_.RecordCount() + 1, table_.RecordCount()});
}

void TRequestListHistory::Replaced(QList<TRequestRecord> before, int current) {
    const int rows = static_cast<int>(before.size());
    Record({Kind::Replace, current, 0, std::move(before), rows, table_.RecordCount()});
}

void TRequestListHistory::Moved(int from, int to) {
    Record({Kind::Move, from, to, {}, table_.RecordCount(), table_.RecordCount()});
}

void TRequestListHistory::Changed(int index, const TRequestRecord& before,
                                  const TRequestRecord& after) {
    Record({Kind::Change, index, 0, {before, after}, table_.RecordCount(), table_.RecordCount()});
}

void TRequestListHistory::Record(Step step) {
    undone_.clear();
    done_.push_back(std::move(step));
    if (done_.size() > depth_)
        done_.pop_front();
}

void TRequestListHistory::Clear() {
    done_.clear();
    undone_.clear();
}

bool TRequestListHistory::Undo() {
    if (done_.empty() || !Fits(done_.back().rowsAfter))
        return false;
    Step step = std::move(done_.back());
    done_.pop_back();
    Apply(step, false);
    undone_.push_back(std::move(step));
    return true;
}

bool TRequestListHistory::Redo() {
    if (undone_.empty() || !Fits(undone_.back().rowsBefore))
        return false;
    Step step = std::move(undone_.back());
    undone_.pop_back();
    Apply(step, true);
    done_.push_back(std::move(step));
    return true;
}

bool TRequestListHistory::Fits(int rows) {
    if (table_.Editing())
        return false;
    // A list of another length is not the list the step was recorded on.
    if (table_.RecordCount() != rows) {
        Clear();
        return false;
    }
    return true;
}

void TRequestListHistory::Apply(Step& step, bool forward) {
    switch (step.kind) {
    case Kind::Insert:
        forward ? Present(step) : Absent(step);
        break;
    case Kind::Delete:
        forward ? Absent(step) : Present(step);
        break;
    case Kind::Replace:
        SwapLists(step);
        break;
    case Kind::Move:
        table_.MoveRecord(forward ? step.index : step.to, forward ? step.to : step.index);
        break;
    case Kind::Change:
        SetFields(step.index, step.records.at(forward ? 0 : 1), step.records.at(forward ? 1 : 0));
        break;
    }
}

void TRequestListHistory::Present(Step& step) {
    InsertAt(step.index, step.records.first());
}

void TRequestListHistory::Absent(Step& step) {
    step.records = {TakeAt(step.index)};
}

// Both ways alike: the list shown goes into the step as it stands now, outcomes included.
void TRequestListHistory::SwapLists(Step& step) {
    QList<TRequestRecord> shown = table_.Records();
    const int current = table_.CurrentIndex();
    table_.Assign(std::exchange(step.records, std::move(shown)));
    table_.MoveTo(step.index);
    step.index = current;
}

void TRequestListHistory::InsertAt(int index, const TRequestRecord& record) {
    if (index >= table_.RecordCount()) {
        table_.Append();
    } else {
        table_.MoveTo(index);
        table_.Insert();
    }
    table_.Edited() = record;
    table_.Post();
}

TRequestRecord TRequestListHistory::TakeAt(int index) {
    table_.MoveTo(index);
    TRequestRecord record = table_.Current();
    table_.Delete();
    return record;
}

// Only the fields the change made are set back: an outcome stored since stays.
void TRequestListHistory::SetFields(int index, const TRequestRecord& from,
                                    const TRequestRecord& to) {
    table_.MoveTo(index);
    table_.Edit();
    for (int field = 0; field < kRequestFieldCount; ++field) {
        const auto name = static_cast<RequestField>(field);
        if (from.Text(name) != to.Text(name))
            table_.Edited().SetText(name, to.Text(name));
    }
    // The fields beyond the sixteen too: a typed write, parameters, expectations.
    for (const TRequestRecord* record : {&from, &to}) {
        for (const ExtraFieldText& extra : record->ExtraFields()) {
            const QString name = DeclaredFieldName(extra.declaration);
            if (from.ExtraText(name) != to.ExtraText(name))
                table_.Edited().SetExtraText(extra.declaration, to.ExtraText(name));
        }
    }
    table_.Post();
}
