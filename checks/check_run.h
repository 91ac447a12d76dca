#pragma once

#include "checks/check_evaluation.h"
#include "execution/request_executor.h"
#include "execution/request_run.h"
#include "requests/address_notation.h"
#include "requests/request_table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The frames of one exchange of a check, kept as its evidence.
struct CheckFrames {
    QString exchange; // "Request", "Read back"
    QString sent;
    QString received;
};

// One request checked: the record as it ran, what was compared, and the frames.
struct CheckEntry {
    TRequestTable::RecordKey key = 0;
    int index = 0; // where the record stood when it ran
    TRequestRecord asked;
    QString device;
    CheckEvaluation evaluation;
    qint64 responseMs = 0;
    std::vector<CheckFrames> frames;
};

// A walk of the list, each request checked once: what a report hands over.
struct CheckReport {
    QDateTime started;
    std::vector<CheckEntry> entries;

    int PassedCount() const;
    int FailedCount() const;
    // Every device the walk reached, in the order of the list, each once.
    QStringList Devices() const;
};

// What a check needs from the session that runs it.
struct CheckServices {
    // Runs the record of `key` as "Request" runs it, storing its outcome in the record and
    // feeding what every run feeds; none when no record has the key.
    std::function<std::optional<RequestRunResult>(TRequestTable::RecordKey key)> runRecord;
    // One more exchange on the same transport, stored nowhere: the read-back of a write.
    std::function<RequestRunResult(const ExecutorRequest& request)> runExchange;
    // The device a record's requests reach: "127.0.0.1:502", or the serial port.
    std::function<QString(const TRequestRecord& record)> device;
    // How the expected values name their addresses.
    AddressNotation notation = AddressNotation::Protocol;
};

// Runs the record of `key` once and checks it; a write whose expectations ask for it, and that
// the device confirmed, is read back (also when it came too late). None when the record is gone
// before it ran.
std::optional<CheckEntry> CheckRecord(const TRequestTable& table, TRequestTable::RecordKey key,
                                      const CheckServices& services);

// Every record of the table in turn, pinned by key when the walk starts, so that a record
// deleted during the walk is left out and one added is not run.
CheckReport CheckAll(const TRequestTable& table, const CheckServices& services,
                     const QDateTime& started);
