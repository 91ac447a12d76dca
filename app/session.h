#pragma once

#include "checks/check_results.h"
#include "checks/check_run.h"
#include "checks/expectation.h"
#include "execution/poll_interval.h"
#include "execution/request_cycle.h"
#include "execution/request_executor.h"
#include "execution/serial_request_executor.h"
#include "execution/tcp_request_executor.h"
#include "execution/tcp_timeouts.h"
#include "modbus_rtu/serial_link.h"
#include "modbus_rtu/serial_settings.h"
#include "platform/transport_kind.h"
#include "requests/request_list_editor.h"
#include "requests/request_table.h"
#include "results/cell_write.h"
#include "results/frame_log.h"
#include "results/request_watch.h"
#include "results/result_table.h"
#include "results/run_watch.h"
#include "results/tracker.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

// What the transports of a session are made of.
struct TransportSetup {
    // The Modbus TCP client of the "Modbus IP" tab.
    bool tcp = true;
    // The link of the RTU master of the "Modbus Serial" tab; none, no serial transport.
    std::unique_ptr<SerialLink> serialLink;
    // The file the master's port settings are read from when it is made and stored into when it
    // ends; empty, no file.
    std::string serialSettingsPath;
    // Port settings that take the place of the file's: the command line names its line.
    std::optional<SerialSettings> serialSettings;
};

// The window's: both transports, the serial one on the system's serial ports and on serial
// device servers ("tcp://HOST:PORT").
TransportSetup WindowTransports(std::string serialSettingsPath = {});
// A command line job's: the one transport it runs on.
TransportSetup TcpTransport();
// A "tcp://HOST:PORT" port name reaches a serial device server.
TransportSetup SerialLineTransport(const SerialSettings& settings);

// The program's transports, one per tab, from construction to destruction, and the executor of
// the request cycle on each. They are made and freed in this one place.
class TTransports {
public:
    // The TCP executor reads `timeouts` at the start of every run; without them, the defaults.
    TTransports(TransportSetup setup, const TcpTimeouts& timeouts);
    explicit TTransports(TransportSetup setup);
    ~TTransports();
    TTransports(const TTransports&) = delete;
    TTransports& operator=(const TTransports&) = delete;

    // Throw std::logic_error for a transport the setup did not ask for.
    TModbusTcpClient& TcpClient();
    TModBus& SerialMaster();
    // Null for "About" and for a transport the setup did not ask for.
    RequestExecutor* ExecutorFor(TransportKind transport);

private:
    std::unique_ptr<TcpRequestExecutor> tcpExecutor_;
    std::unique_ptr<SerialRequestExecutor> serialExecutor_;
};

// What a write from a cell of the result table gave.
struct CellWriteOutcome {
    bool written = false;
    // Translated: why nothing was written, or the write's outcome.
    QString text;
};

// Makes a timer of the cycle that calls `tick` when it fires.
using CycleTimerFactory = std::function<std::unique_ptr<CycleTimer>(std::function<void()> tick)>;

// `TSession`: what the program works on, below any view: the request list and its results, the
// transports, the request cycle and what every run feeds (tracker, frame log, statistics,
// recording, trend). The window and corvanel-cli each build one and show it their own way.
class TSession {
public:
    explicit TSession(TransportSetup transports);
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // The cycle shows its captions in `view` from the start, so a window gives it once its
    // controls exist. `viewHooks` are what the view does after runs (recordChanged, runFinished,
    // cycleEnded, processEvents, clock); the session adds the ones that feed its own parts.
    // `timers` makes the timer of "Request", then that of "Request all".
    void StartCycle(RequestCycleView& view, RequestCycleHooks viewHooks,
                    const CycleTimerFactory& timers);

    // Edited by the TCP setup dialog; every TCP exchange reads them at its start.
    TcpTimeouts TcpTimeoutSettings;
    // The wait between two runs of a cycle on each transport, edited by its setup dialog.
    PollInterval TcpPollInterval;
    PollInterval SerialPollInterval;
    TRequestTable Database;
    TResultTable Results{Database};
    TTracker Tracker;
    TFrameLog Frames;
    // Statistics, recording and trend of every run.
    TRunWatch Watch;
    // The requests watched in windows of their own; each takes its record's runs.
    TRequestWatches Watches{Database};
    // The verdicts of the last "Check all".
    TCheckResults CheckResults;

    // After StartCycle.
    TRequestCycle& Cycle() { return *cycle_; }
    // A cycle was started and has not ended; false before StartCycle.
    bool CycleRunning() const { return cycle_ && cycle_->CycleBusy; }
    // The transport of the view's tab; after StartCycle, as the three below.
    TransportKind Transport() const { return cycle_->ActiveTransport(); }
    // The poll interval of that transport; the first tick's wait on "About".
    int PollIntervalMs() const;
    // Runs the action of that transport; nothing on "About".
    void OnTransport(const std::function<void()>& tcp, const std::function<void()>& serial) const;
    // The serial port is held while the serial tab may use it; the TCP tab lets it go.
    void TransportShown(TransportKind transport);

    // After the request list or a row's name changed: the trend's lines of deleted requests
    // go, the others take the current names; the watches of deleted requests close, the others
    // show their requests as they stand.
    void RequestsChanged();
    // How every text names the values' addresses (%MW100, 101 or 40101): the result tables,
    // the watches, the change log, the trend's legend and the checks. `Results` holds it.
    void SetAddressNotation(AddressNotation notation);
    // "Plot" of a result table (`results`, showing the record of `key`): value `row` in the
    // format of `column`. False when no record has the key.
    bool PlotRow(const TResultTable& results, TRequestTable::RecordKey key, int row, int column);
    // "Write value..." of such a table: how column `column` takes a value for value row `row`.
    // Nothing when no record has the key, while a cycle runs (its link may wait and its runs
    // store into the list), on a tab without a transport, and for a cell that takes no value.
    std::optional<CellColumn> WritableCell(const TResultTable& results,
                                           TRequestTable::RecordKey key, int row, int column);
    // Writes `text` into that row through the transport of the view's tab; once written, runs
    // the request again as "Request" runs it, unless it was deleted during the wait.
    CellWriteOutcome WriteRow(TRequestTable::RecordKey key, int row, CellColumn column,
                              const QString& text);
    // "Expect this value" of a result table showing the record of `key`: value `row` expected
    // to stay what it is, read as column `column` reads it, which the list's editing stores in
    // place of the row's expectation; why not, when it cannot be.
    std::variant<ValueExpectation, QString> ExpectedRowValue(const TResultTable& results,
                                                             TRequestTable::RecordKey key, int row,
                                                             int column) const;
    // Stores that expectation through `editor`, so that Undo takes it back; why not, when it
    // cannot be.
    std::optional<QString> ExpectRowValue(TRequestListEditor& editor, const TResultTable& results,
                                          TRequestTable::RecordKey key, int row, int column);
    // "Check all": every request once, as "Request" runs it on the view's tab, each checked
    // against its expectations; a write that asks for it is read back on the same transport.
    // The verdicts go to CheckResults. After StartCycle; nothing runs while a cycle does.
    CheckReport CheckAll();
    // The device of `record` as the view's tab reaches it: "127.0.0.1:502", or the serial port.
    QString DeviceText(const TRequestRecord& record);

    TModbusTcpClient& TcpClient() { return transports_.TcpClient(); }
    TModBus& SerialMaster() { return transports_.SerialMaster(); }
    RequestExecutor* ExecutorFor(TransportKind transport) {
        return transports_.ExecutorFor(transport);
    }

private:
    RequestCycleHooks FeedingHooks(RequestCycleHooks hooks);

    // Made after the settings it reads, freed before the tables its runs fill.
    TTransports transports_;
    std::unique_ptr<TRequestCycle> cycle_;
};
