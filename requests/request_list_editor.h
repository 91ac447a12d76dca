#pragma once

#include "platform/transport_kind.h"
#include "requests/request_editor.h"
#include "requests/request_list_history.h"
#include "requests/request_table.h"

#include <functional>

// What list editing asks of the window that shows the list.
class TRequestListUi {
public:
    virtual ~TRequestListUi() = default;
    // "Delete record?", answered Yes or No.
    virtual bool ConfirmDeleteRecord() = 0;
    // The records or their order changed: show them again, the current record selected.
    virtual void RequestListChanged() = 0;
    virtual void FitGridColumns() = 0;
    virtual void RefreshResultTable() = 0;
};

// The commands that change the request list. Each acts on the current record of the table;
// afterwards the current record is the one the command names.
class TRequestListEditor {
public:
    using TransportSource = std::function<TransportKind()>;

    TRequestListEditor(TRequestTable& table, TRequestEditor& editor, TRequestListUi& ui,
                       TransportSource activeTransport);

    // `AddBtnClick`: a new request in front of the current one, through the editor.
    void Add();
    // `AddBtnMouseDown`: a copy of the current request in front of it; with the next slave
    // address when `nextSlave`.
    void Duplicate(bool nextSlave);
    void Delete();
    // The grid's own deletion (Ctrl+Delete): after the user said Yes, deletes the record the
    // question was asked about, also when a looping walk has moved the cursor meanwhile.
    void DeleteAsked();
    void ClearAll();
    void MoveUp();
    void MoveDown();
    // `RequestDBGridDblClick`: changes the request at `index` (the row double-clicked, which a
    // looping walk may have left by then) in the editor; without an index, the current one.
    void Change();
    void Change(int index);

    // Changes the record of `key` in place, as a step Undo takes back, wherever the cursor
    // stands and without moving it; false when the record was deleted.
    bool Amend(TRequestTable::RecordKey key, const std::function<void(TRequestRecord&)>& change);

    // Takes back the latest change of the list, or does again the latest one taken back;
    // afterwards the record the change was about is current.
    void Undo();
    void Redo();
    // The list was replaced as a whole (a load); `before` was shown, `current` its current
    // record. Undo brings it back.
    void Replaced(QList<TRequestRecord> before, int current) {
        history_.Replaced(std::move(before), current);
    }

private:
    // Moves the current record `step` rows, keeping its key.
    void MoveCurrentBy(int step);
    // Shows the editor the way the active transport needs; About shows nothing (cancel).
    int ShowEditor();
    // Stores the editor's request into the record at `index`.
    void StoreChange(int index);
    // Deletes the record at `index`; the current record stays current unless it is that one.
    void DeleteAt(int index);
    // Stores `record` as a new record started by insert or append, and shows the list.
    void PostCopy(const TRequestRecord& record);

    TRequestTable& table_;
    TRequestEditor& editor_;
    TRequestListUi& ui_;
    TransportSource activeTransport_;
    TRequestListHistory history_{table_};
};
