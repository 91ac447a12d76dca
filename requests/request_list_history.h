#pragma once

#include "requests/request_table.h"

#include <QList>
#include <deque>

// The undo history of the request list. Each command that changes the list records one step
// after it has changed the table; `Undo` takes the latest step back and `Redo` does it again.
// A step names records by their place in the list; a step that replaced the whole list (a
// load, "Clear all") keeps the other list whole. Undoing gives back what the command changed and
// nothing more: outcomes that runs stored since stay in their records.
class TRequestListHistory {
public:
    static constexpr int kDefaultDepth = 100;

    explicit TRequestListHistory(TRequestTable& table, int depth = kDefaultDepth);

    // A new record stands at `index` (add, duplicate).
    void Inserted(int index);
    // `record` stood at `index` and was deleted.
    void Deleted(int index, const TRequestRecord& record);
    // The whole list was replaced (by a load, or by none at all); `before` was the list and
    // `current` its current record.
    void Replaced(QList<TRequestRecord> before, int current);
    void Moved(int from, int to);
    // The record at `index` was changed from `before` to `after`.
    void Changed(int index, const TRequestRecord& before, const TRequestRecord& after);

    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    // Each returns false, and changes nothing, when there is no step or the list no longer
    // is the one the step was recorded on (the history is then cleared).
    bool Undo();
    bool Redo();
    void Clear();

private:
    enum class Kind { Insert, Delete, Replace, Move, Change };

    struct Step {
        Kind kind;
        // The record's place; the place it moved from; the current record of a replaced list.
        int index = 0;
        int to = 0; // the place a record moved to
        // Insert and delete: the record; replace: the list not shown; change: before and after.
        QList<TRequestRecord> records;
        int rowsBefore = 0;
        int rowsAfter = 0;
    };

    void Record(Step step);
    // Whether the table is the list the step expects, `rows` long; clears the history if not.
    bool Fits(int rows);
    void Apply(Step& step, bool forward);
    void Present(Step& step);   // the record of an insert or delete comes back
    void Absent(Step& step);    // the record of an insert or delete goes, as it stands now
    void SwapLists(Step& step); // the list not shown comes back, the one shown is kept
    void InsertAt(int index, const TRequestRecord& record);
    TRequestRecord TakeAt(int index);
    void SetFields(int index, const TRequestRecord& from, const TRequestRecord& to);

    TRequestTable& table_;
    std::size_t depth_;
    std::deque<Step> done_;
    std::deque<Step> undone_;
};
