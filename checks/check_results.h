#pragma once

#include "checks/check_run.h"

#include <QString>
#include <map>
#include <set>

enum class CheckVerdict { NotChecked, Passed, Failed };

// The verdicts of the last "Check all", by record: what the request grid's "Check" column and
// the result grid show. A record added since, or never reached, is not checked.
class TCheckResults {
public:
    // Replaces every verdict by those of `report`.
    void Take(const CheckReport& report);
    void Clear() { entries_.clear(); }
    // Drops the verdicts of records deleted or changed since they were checked: an edit of
    // what a request asks or expects leaves it not checked. Names and outcomes do not count.
    void ForgetChanged(const TRequestTable& table);
    // The tool tips name the value rows' addresses in `notation` from now on.
    void SetAddressNotation(AddressNotation notation);

    CheckVerdict VerdictOf(TRequestTable::RecordKey key) const;
    // The column's text: "Passed", "Failed" or "Not checked".
    QString VerdictText(TRequestTable::RecordKey key) const;
    // Why a check failed, or what it compared when it passed; empty when not checked.
    QString ToolTipOf(TRequestTable::RecordKey key) const;
    // The value rows (from 0) whose expected value the check did not find.
    std::set<int> FailedRows(TRequestTable::RecordKey key) const;

private:
    const CheckEntry* EntryOf(TRequestTable::RecordKey key) const;

    std::map<TRequestTable::RecordKey, CheckEntry> entries_;
};
