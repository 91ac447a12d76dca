#include "requests/request_list_editor.h"

#include <QDateTime>
#include <algorithm>

namespace {
constexpr int kMaxSlave = 255;
}

TRequestListEditor::TRequestListEditor(TRequestTable& table, TRequestEditor& editor,
                                       TRequestListUi& ui, TransportSource activeTransport)
    : table_(table), editor_(editor), ui_(ui), activeTransport_(std::move(activeTransport)) {}

int TRequestListEditor::ShowEditor() {
    switch (activeTransport_()) {
    case TransportKind::Tcp:
        return editor_.EditIPReq();
    case TransportKind::Serial:
        return editor_.EditCOMReq();
    case TransportKind::About:
        break;
    }
    return TRequestEditor::kModalCancel;
}

void TRequestListEditor::Add() {
    editor_.NameResult.clear();
    if (ShowEditor() == TRequestEditor::kModalOk) {
        table_.Insert();
        TRequestRecord& record = table_.Edited();
        record.SetDateTime(RequestField::ID, QDateTime::currentDateTime());
        editor_.StoreIntoRecord(record);
        table_.Post();
        history_.Inserted(table_.CurrentIndex());
        ui_.RequestListChanged();
    }
    ui_.FitGridColumns();
}

void TRequestListEditor::Duplicate(bool nextSlave) {
    if (table_.IsEmpty())
        return;
    TRequestRecord copy = table_.Current();
    // A missing slave address stays missing; only a present one is counted on.
    if (!copy.IsNull(RequestField::SLAVE)) {
        const int slave = copy.AsInteger(RequestField::SLAVE);
        const int copySlave = std::min(slave + (nextSlave ? 1 : 0), kMaxSlave);
        copy.SetInteger(RequestField::SLAVE, copySlave);
        // Another device has not answered yet: its copy shows no result of the original's.
        if (copySlave != slave)
            ClearOutcome(copy);
    }
    table_.Insert();
    PostCopy(copy);
    history_.Inserted(table_.CurrentIndex());
    ui_.RefreshResultTable();
}

void TRequestListEditor::Delete() {
    if (!table_.IsEmpty())
        DeleteAt(table_.CurrentIndex());
}

void TRequestListEditor::DeleteAsked() {
    if (table_.IsEmpty())
        return;
    // The question is modal, but a looping walk goes on moving the cursor while it is open;
    // nothing else changes the list's rows meanwhile, so the row still names the record.
    const int asked = table_.CurrentIndex();
    if (ui_.ConfirmDeleteRecord() && asked < table_.RecordCount())
        DeleteAt(asked);
}

void TRequestListEditor::DeleteAt(int index) {
    const int current = table_.CurrentIndex();
    if (current != index)
        table_.MoveTo(index);
    const TRequestRecord deleted = table_.Current();
    table_.Delete();
    history_.Deleted(index, deleted);
    if (current != index)
        table_.MoveTo(current > index ? current - 1 : current);
    ui_.RequestListChanged();
}

void TRequestListEditor::ClearAll() {
    if (table_.IsEmpty())
        return;
    QList<TRequestRecord> records = table_.Records();
    const int current = table_.CurrentIndex();
    table_.DeleteRange(0, table_.RecordCount() - 1);
    history_.Replaced(std::move(records), current);
    ui_.RequestListChanged();
}

void TRequestListEditor::MoveDown() {
    if (!table_.IsEmpty() && table_.CurrentIndex() < table_.RecordCount() - 1)
        MoveCurrentBy(1);
}

void TRequestListEditor::MoveUp() {
    if (!table_.IsEmpty() && table_.CurrentIndex() > 0)
        MoveCurrentBy(-1);
}

void TRequestListEditor::MoveCurrentBy(int step) {
    const int from = table_.CurrentIndex();
    table_.MoveRecord(from, from + step);
    ui_.RequestListChanged();
    history_.Moved(from, table_.CurrentIndex());
    ui_.RefreshResultTable();
}

void TRequestListEditor::Change() {
    Change(table_.CurrentIndex());
}

void TRequestListEditor::Change(int index) {
    if (index < 0 || index >= table_.RecordCount())
        return;
    editor_.LoadFromRecord(table_.RecordAt(index));
    if (ShowEditor() == TRequestEditor::kModalOk)
        StoreChange(index);
    ui_.RefreshResultTable();
}

void TRequestListEditor::StoreChange(int index) {
    if (index >= table_.RecordCount())
        return;
    // A looping "Request all" moves the cursor on while the editor is open; the change belongs
    // to the record that was opened, and the cycle goes on where it was.
    const int current = table_.CurrentIndex();
    if (current != index)
        table_.MoveTo(index);
    const TRequestRecord before = table_.Current();
    table_.Edit();
    editor_.StoreIntoRecord(table_.Edited());
    table_.Post();
    if (table_.Current() != before)
        history_.Changed(index, before, table_.Current());
    if (current != index)
        table_.MoveTo(current);
    ui_.RequestListChanged();
}

bool TRequestListEditor::Amend(TRequestTable::RecordKey key,
                               const std::function<void(TRequestRecord&)>& change) {
    const int index = table_.IndexOfKey(key);
    if (index < 0)
        return false;
    const TRequestRecord before = table_.RecordAt(index);
    table_.ChangeRecord(key, change);
    if (table_.RecordAt(index) != before)
        history_.Changed(index, before, table_.RecordAt(index));
    ui_.RequestListChanged();
    return true;
}

void TRequestListEditor::Undo() {
    if (!history_.Undo())
        return;
    ui_.RequestListChanged();
    ui_.RefreshResultTable();
}

void TRequestListEditor::Redo() {
    if (!history_.Redo())
        return;
    ui_.RequestListChanged();
    ui_.RefreshResultTable();
}

void TRequestListEditor::PostCopy(const TRequestRecord& record) {
    table_.Edited() = record;
    table_.Post();
    ui_.RequestListChanged();
}
