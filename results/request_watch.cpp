#include "results/request_watch.h"

#include "platform/outcome.h"
#include "platform/translation.h"

#include <algorithm>
#include <array>

namespace {

// The fields that say what a run reads: values read under others describe something else.
constexpr std::array kAskedFields{RequestField::IP,      RequestField::PORT,
                                  RequestField::SLAVE,   RequestField::FUNCTION,
                                  RequestField::ADDRESS, RequestField::LENGTH};

bool SucceededCode(const TRequestRecord& record) {
    return record.AsInteger(RequestField::RESULT) == OutcomeCode(Outcome::Success);
}

QString RecordCaption(const TRequestRecord& record) {
    const QString name = record.AsString(RequestField::NAME).trimmed();
    if (!name.isEmpty())
        return name;
    return QStringLiteral("%1 %2").arg(record.AsString(RequestField::FUNCTION),
                                       record.AsString(RequestField::ADDRESS));
}

} // namespace

TRequestWatch::TRequestWatch(TRequestTable& table, TRequestTable::RecordKey key, QLocale locale)
    : Results(ResultSource{[this] { return Shown(); },
                           [this](const QString& names) {
                               table_.ChangeRecord(key_, [&names](TRequestRecord& record) {
                                   record.SetString(RequestField::NAME_RESULT, names);
                               });
                           }},
              locale),
      table_(table), key_(key), dateTimeFormat_(locale) {
    // The values the record holds from a run before the window opened count as good.
    if (const TRequestRecord* record = table_.RecordOfKey(key_); record && SucceededCode(*record))
        held_ = *record;
}

QString TRequestWatch::Title(const QString& device) const {
    const TRequestRecord* record = table_.RecordOfKey(key_);
    if (!record)
        return QString();
    return Translate("%1 - %2, slave %3")
        .arg(RecordCaption(*record), device, record->AsString(RequestField::SLAVE));
}

QString TRequestWatch::StatusText() const {
    const auto readAt = [this] {
        return dateTimeFormat_.Text({lastGoodRead_->date(), lastGoodRead_->time()});
    };
    if (!stale_)
        return lastGoodRead_ ? Translate("Read at %1").arg(readAt()) : QString();
    const QString outcome = TranslateStored(lastOutcomeText_);
    if (!held_)
        return outcome;
    if (!lastGoodRead_)
        return Translate("%1. The values shown are old.").arg(outcome);
    return Translate("%1. The values shown are old: read at %2.").arg(outcome, readAt());
}

void TRequestWatch::RunEnded(const RequestRunResult& run, const QDateTime& at) {
    const TRequestRecord* record = table_.RecordOfKey(key_);
    if (!record)
        return;
    lastOutcomeText_ = run.outcomeText;
    stale_ = run.outcome != Outcome::Success;
    if (!stale_) {
        held_ = *record;
        lastGoodRead_ = at;
    }
    Refresh();
}

const TRequestRecord* TRequestWatch::Shown() {
    const TRequestRecord* record = table_.RecordOfKey(key_);
    if (!record)
        return nullptr;
    shown_ = *record;
    if (stale_ && held_ && HeldValuesFit(*record)) {
        for (const RequestField field : {RequestField::DATA, RequestField::LAST_CHANGE})
            shown_.SetString(field, held_->AsString(field));
        shown_.SetInteger(RequestField::RESULT, OutcomeCode(Outcome::Success));
    }
    return &shown_;
}

bool TRequestWatch::HeldValuesFit(const TRequestRecord& record) const {
    return std::all_of(kAskedFields.begin(), kAskedFields.end(), [&](RequestField field) {
        return record.AsString(field) == held_->AsString(field);
    });
}

TRequestWatch* TRequestWatches::Open(TRequestTable::RecordKey key) {
    if (TRequestWatch* open = Of(key))
        return open;
    if (table_.IndexOfKey(key) < 0)
        return nullptr;
    watches_.push_back(std::make_unique<TRequestWatch>(table_, key));
    // Refreshes the new table.
    watches_.back()->Results.SetAddressNotation(notation_);
    return watches_.back().get();
}

void TRequestWatches::SetAddressNotation(AddressNotation notation) {
    notation_ = notation;
    for (const auto& watch : watches_)
        watch->Results.SetAddressNotation(notation);
}

void TRequestWatches::Close(TRequestTable::RecordKey key) {
    std::erase_if(watches_, [key](const auto& watch) { return watch->Key() == key; });
}

TRequestWatch* TRequestWatches::Of(TRequestTable::RecordKey key) {
    const auto found = std::find_if(watches_.begin(), watches_.end(),
                                    [key](const auto& watch) { return watch->Key() == key; });
    return found == watches_.end() ? nullptr : found->get();
}

QList<int> TRequestWatches::WatchedRows() const {
    QList<int> rows;
    for (const auto& watch : watches_)
        rows.append(table_.IndexOfKey(watch->Key()));
    return rows;
}

void TRequestWatches::RunEnded(TRequestTable::RecordKey key, const RequestRunResult& run,
                               const QDateTime& at) {
    TRequestWatch* watch = Of(key);
    if (!watch)
        return;
    watch->RunEnded(run, at);
    if (changed)
        changed(*watch);
}

void TRequestWatches::RequestsChanged() {
    // A copy: `closing` may close other windows, and closing erases from the list.
    std::vector<TRequestTable::RecordKey> keys;
    for (const auto& watch : watches_)
        keys.push_back(watch->Key());
    for (const TRequestTable::RecordKey key : keys) {
        TRequestWatch* watch = Of(key);
        if (!watch)
            continue;
        if (!watch->Alive()) {
            if (closing)
                closing(*watch);
            Close(key);
            continue;
        }
        watch->Refresh();
        if (changed)
            changed(*watch);
    }
}
