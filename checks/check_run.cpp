#include "checks/check_run.h"

#include "platform/translation.h"

#include <algorithm>

namespace {

void ReadBack(const TRequestRecord& asked, const RequestRunResult& write,
              const CheckServices& services, CheckEntry& entry) {
    if (!ReadExpectations(asked).verifyWrite || write.outcome != Outcome::Success)
        return;
    const ExecutorRequest request = RecordRequest(asked);
    const std::optional<std::vector<std::uint16_t>> written = WrittenItems(request);
    if (!written)
        return;
    const RequestRunResult read =
        services.runExchange(ReadBackRequest(request, static_cast<int>(written->size())));
    entry.evaluation.items.push_back(ReadBackItem(*written, read));
    entry.frames.push_back({Translate("Read back"), read.sentFrame, read.receivedFrame});
}

} // namespace

int CheckReport::PassedCount() const {
    return static_cast<int>(std::ranges::count_if(
        entries, [](const CheckEntry& entry) { return entry.evaluation.Passed(); }));
}

int CheckReport::FailedCount() const {
    return static_cast<int>(entries.size()) - PassedCount();
}

QStringList CheckReport::Devices() const {
    QStringList devices;
    for (const CheckEntry& entry : entries) {
        if (!devices.contains(entry.device))
            devices << entry.device;
    }
    return devices;
}

std::optional<CheckEntry> CheckRecord(const TRequestTable& table, TRequestTable::RecordKey key,
                                      const CheckServices& services) {
    const TRequestRecord* record = table.RecordOfKey(key);
    if (!record)
        return std::nullopt;
    CheckEntry entry;
    entry.key = key;
    entry.index = table.IndexOfKey(key);
    entry.asked = *record;
    entry.device = services.device(*record);
    const std::optional<RequestRunResult> run = services.runRecord(key);
    if (!run)
        return std::nullopt;
    entry.evaluation = EvaluateRun(entry.asked, *run, services.notation);
    entry.responseMs = run->elapsedMs;
    entry.frames.push_back({Translate("Request"), run->sentFrame, run->receivedFrame});
    ReadBack(entry.asked, *run, services, entry);
    return entry;
}

CheckReport CheckAll(const TRequestTable& table, const CheckServices& services,
                     const QDateTime& started) {
    std::vector<TRequestTable::RecordKey> keys;
    for (int index = 0; index < table.RecordCount(); ++index)
        keys.push_back(table.KeyAt(index));
    CheckReport report{started, {}};
    for (const TRequestTable::RecordKey key : keys) {
        if (std::optional<CheckEntry> entry = CheckRecord(table, key, services))
            report.entries.push_back(std::move(*entry));
    }
    return report;
}
