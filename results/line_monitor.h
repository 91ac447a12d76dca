#pragma once

#include "modbus_rtu/bus_monitor.h"
#include "modbus_rtu/serial_settings.h"
#include "platform/port_claims.h"
#include "results/monitor_texts.h"
#include "results/value_formats.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

// The monitor window's logic: a listener on a worker thread decodes the line and hands its
// exchanges over in batches; the window's thread shows them in a table with filters, a pause
// and a per-slave summary.

// The exchanges the table and the store keep; older ones leave as new ones come, so a day on a
// busy line holds a bounded memory. The summary counts every exchange.
inline constexpr std::size_t kMonitorRows = 50000;
// How often the window's thread takes what the listener decoded.
inline constexpr int kMonitorBatchMs = 50;

using MonitoredRow = std::shared_ptr<const MonitoredExchange>;

// What the listener decoded since the last batch, and the counts as they stand.
struct MonitorBatch {
    std::vector<MonitoredExchange> exchanges;
    std::map<int, SlaveTraffic> traffic;
    LineFaults faults;
};

// The table of exchanges, rows inserted in batches.
class TMonitorTable : public QAbstractTableModel {
public:
    enum Column { Time, Slave, Function, Address, Count, Values, Exception, Response, Error };
    static constexpr int kColumns = Error + 1;
    static_assert(kColumns == kMonitorColumns);

    TMonitorTable();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The registers' reading, int16 among them; bits stay 0 and 1.
    void SetValueFormat(WriteFormat format);
    void Append(const std::vector<MonitoredRow>& rows);
    void Replace(std::vector<MonitoredRow> rows);
    // The oldest rows leave.
    void DropFront(int count);
    void Clear();
    const MonitoredExchange& Exchange(int row) const { return *rows_[static_cast<size_t>(row)]; }
    // A row's cells as shown, the time with its date when asked, the values with `decimalPoint`.
    QStringList Cells(int row, bool withDate, const QString& decimalPoint) const;
    // The bytes of a row, for its tool tip.
    QString BytesTip(int row) const;

private:
    std::deque<MonitoredRow> rows_;
    // The time without its date, the values with the system's decimal point.
    MonitorCellStyle style_;
};

// One row per slave: requests, answers, exceptions, no answer, response time min / mean / max.
class TMonitorSummary : public QAbstractTableModel {
public:
    enum Column { Slave, Requests, Answers, Exceptions, NoAnswer, MinMs, MeanMs, MaxMs };
    static constexpr int kColumns = MaxMs + 1;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Set(const std::map<int, SlaveTraffic>& traffic);
    QString Cell(int row, int column) const;

private:
    std::vector<std::pair<int, SlaveTraffic>> slaves_;
};

class TLineMonitor {
public:
    // The port the program's own master holds open, if it does.
    using MasterPort = std::function<std::optional<std::string>()>;

    explicit TLineMonitor(MasterPort masterPort, std::size_t rowCap = kMonitorRows);
    ~TLineMonitor();
    TLineMonitor(const TLineMonitor&) = delete;
    TLineMonitor& operator=(const TLineMonitor&) = delete;

    // Starts listening with `settings` (pinned for the whole listening); what was shown before
    // goes. Returns why it cannot: the master's own port, a rate the listener does not take.
    // A port that cannot be opened is told through `ended`, as the listener opens it on its
    // thread (a serial device server may take seconds to answer).
    std::optional<QString> Start(const SerialSettings& settings);
    // Asks the listener to end; `ended` comes once it has.
    void Stop();
    bool Listening() const { return worker_.joinable(); }

    // The table stops moving; exchanges are still counted, and shown when it resumes.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // Nothing: every slave, every function. Both at once rebuild the table once.
    void SetFilters(std::optional<int> slave, std::optional<int> function);
    void SetSlaveFilter(std::optional<int> slave);
    void SetFunctionFilter(std::optional<int> function);
    void SetValueFormat(WriteFormat format) { table_.SetValueFormat(format); }

    TMonitorTable& Table() { return table_; }
    TMonitorSummary& Summary() { return summary_; }
    const LineFaults& Faults() const { return faults_; }
    // Every exchange since the start, and those that came while paused.
    std::int64_t ExchangeCount() const { return exchangeCount_; }
    std::int64_t HeldCount() const { return heldCount_; }
    // The slaves and functions seen, for the filters.
    const std::set<int>& Slaves() const { return slaves_; }
    const std::set<int>& Functions() const { return functions_; }

    // The rows shown, as CSV: a header, then per row its time with the date, the cells shown
    // with "." as decimal point, and the bytes.
    QByteArray CsvText() const;

    // What the listener decoded; the worker's batches come this way, and tests hand theirs.
    void Deliver(MonitorBatch batch);

    // After each batch: counts, summary and filters may have changed.
    std::function<void()> changed;
    // Listening ended: by Stop (no text), or the line went away or never opened (its text).
    std::function<void(const QString& problem)> ended;

private:
    struct Shared {
        std::mutex mutex;
        MonitorBatch batch;
        bool ended = false;
        std::optional<std::string> problem;
    };

    void Listen(SerialSettings settings);
    void TakeBatch();
    bool Shown(const MonitoredExchange& exchange) const;
    std::vector<MonitoredRow> ShownRows(std::int64_t beforeSeq) const;
    void Trim();

    MasterPort masterPort_;
    std::size_t rowCap_;
    TMonitorTable table_;
    TMonitorSummary summary_;
    LineFaults faults_;
    // Every exchange kept, with its number since the start.
    std::deque<std::pair<std::int64_t, MonitoredRow>> store_;
    std::int64_t exchangeCount_ = 0;
    std::int64_t heldCount_ = 0;
    bool paused_ = false;
    std::optional<int> slaveFilter_;
    std::optional<int> functionFilter_;
    std::set<int> slaves_;
    std::set<int> functions_;

    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<TPortClaim> claim_;
    QTimer batchTimer_;
};
