#include "checks/check_results.h"

#include "platform/translation.h"

#include <QStringList>

namespace {

// What a run stores and how its rows are named: changing them changes nothing a check judged.
TRequestRecord CheckedPart(TRequestRecord record) {
    ClearOutcome(record);
    record.Clear(RequestField::NAME);
    record.Clear(RequestField::NAME_RESULT);
    return record;
}

} // namespace

void TCheckResults::Take(const CheckReport& report) {
    entries_.clear();
    for (const CheckEntry& entry : report.entries)
        entries_[entry.key] = entry;
}

void TCheckResults::ForgetChanged(const TRequestTable& table) {
    std::erase_if(entries_, [&table](const auto& entry) {
        const TRequestRecord* record = table.RecordOfKey(entry.first);
        return !record || CheckedPart(*record) != CheckedPart(entry.second.asked);
    });
}

void TCheckResults::SetAddressNotation(AddressNotation notation) {
    for (auto& [key, entry] : entries_)
        entry.evaluation.NameAddresses(entry.asked, notation);
}

const CheckEntry* TCheckResults::EntryOf(TRequestTable::RecordKey key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

CheckVerdict TCheckResults::VerdictOf(TRequestTable::RecordKey key) const {
    const CheckEntry* entry = EntryOf(key);
    if (!entry)
        return CheckVerdict::NotChecked;
    return entry->evaluation.Passed() ? CheckVerdict::Passed : CheckVerdict::Failed;
}

QString TCheckResults::VerdictText(TRequestTable::RecordKey key) const {
    switch (VerdictOf(key)) {
    case CheckVerdict::Passed:
        return Translate("Passed");
    case CheckVerdict::Failed:
        return Translate("Failed");
    case CheckVerdict::NotChecked:
        break;
    }
    return Translate("Not checked");
}

QString TCheckResults::ToolTipOf(TRequestTable::RecordKey key) const {
    const CheckEntry* entry = EntryOf(key);
    if (!entry)
        return {};
    if (!entry->evaluation.Passed())
        return entry->evaluation.Reason();
    QStringList lines;
    for (const CheckItem& item : entry->evaluation.items)
        lines << QStringLiteral("%1: %2").arg(item.Expected(), item.actual);
    return lines.join(u'\n');
}

std::set<int> TCheckResults::FailedRows(TRequestTable::RecordKey key) const {
    std::set<int> rows;
    if (const CheckEntry* entry = EntryOf(key)) {
        for (const CheckItem& item : entry->evaluation.items) {
            if (!item.passed && item.row >= 0)
                rows.insert(item.row);
        }
    }
    return rows;
}
