#include "app/session.h"

#include "checks/expected_value.h"
#include "execution/serial_request_executor.h"
#include "execution/tcp_request_executor.h"
#include "platform/tcp_serial_link.h"
#include "platform/translation.h"

#include <QDateTime>
#include <QLocale>
#include <stdexcept>

namespace {

const TcpTimeouts kDefaultTimeouts;

} // namespace

TransportSetup WindowTransports(std::string serialSettingsPath) {
    TransportSetup setup;
    setup.serialLink = std::make_unique<SerialOrTcpLink>();
    setup.serialSettingsPath = std::move(serialSettingsPath);
    return setup;
}

TransportSetup TcpTransport() {
    return TransportSetup{};
}

TransportSetup SerialLineTransport(const SerialSettings& settings) {
    TransportSetup setup;
    setup.tcp = false;
    setup.serialLink = std::make_unique<SerialOrTcpLink>();
    setup.serialSettings = settings;
    return setup;
}

TTransports::TTransports(TransportSetup setup, const TcpTimeouts& timeouts) {
    if (setup.tcp)
        tcpExecutor_ = std::make_unique<TcpRequestExecutor>(timeouts);
    if (setup.serialLink) {
        serialExecutor_ = std::make_unique<SerialRequestExecutor>(std::move(setup.serialLink),
                                                                  setup.serialSettingsPath);
        if (setup.serialSettings)
            serialExecutor_->Master().SetSettings(*setup.serialSettings);
    }
}

TTransports::TTransports(TransportSetup setup) : TTransports(std::move(setup), kDefaultTimeouts) {}

// The serial executor stores the port settings into the setup's file as it ends.
TTransports::~TTransports() = default;

TModbusTcpClient& TTransports::TcpClient() {
    if (!tcpExecutor_)
        throw std::logic_error("The session has no TCP transport");
    return tcpExecutor_->Client();
}

TModBus& TTransports::SerialMaster() {
    if (!serialExecutor_)
        throw std::logic_error("The session has no serial transport");
    return serialExecutor_->Master();
}

RequestExecutor* TTransports::ExecutorFor(TransportKind transport) {
    switch (transport) {
    case TransportKind::Tcp:
        return tcpExecutor_.get();
    case TransportKind::Serial:
        return serialExecutor_.get();
    case TransportKind::About:
        break;
    }
    return nullptr;
}

TSession::TSession(TransportSetup transports)
    : transports_(std::move(transports), TcpTimeoutSettings) {}

TSession::~TSession() {
    Database.SetAfterScroll({});
}

void TSession::StartCycle(RequestCycleView& view, RequestCycleHooks viewHooks,
                          const CycleTimerFactory& timers) {
    // Made in this order, as the factory's contract says; arguments would come in any order.
    std::unique_ptr<CycleTimer> requestTimer = timers([this] { cycle_->RequestTimerTimer(); });
    std::unique_ptr<CycleTimer> requestAllTimer =
        timers([this] { cycle_->RequestAllTimerTimer(); });
    cycle_ = std::make_unique<TRequestCycle>(Database, view, FeedingHooks(std::move(viewHooks)),
                                             std::move(requestTimer), std::move(requestAllTimer));
    for (const TransportKind transport : {TransportKind::Tcp, TransportKind::Serial})
        cycle_->SetExecutor(transport, ExecutorFor(transport));
    // A serial line carries one exchange at a time: its requests stay one after another.
    if (ExecutorFor(TransportKind::Tcp)) {
        cycle_->SetSideBySide(TransportKind::Tcp,
                              {[this] { return TcpTimeoutSettings.PollSideBySide(); },
                               [this] {
                                   return std::make_unique<TcpRequestExecutor>(
                                       TcpTimeoutSettings, nullptr,
                                       TcpRequestExecutor::IdleClose::AtNextRun);
                               }});
    }
    Database.SetAfterScroll([this] { cycle_->DatabaseAfterScroll(); });
}

RequestCycleHooks TSession::FeedingHooks(RequestCycleHooks hooks) {
    hooks.trackChanges = [this](const TRequestRecord& record, const QString& newData,
                                const QString& oldData, const QString& oldStamps) {
        // Change lines name the values as the result table shows them for the record that ran.
        const TrackedRequest request{record.AsString(RequestField::NAME),
                                     [&record, notation = Results.Notation()](int index) {
                                         return ValueAddressLabel(record, index, notation);
                                     }};
        return Tracker.TrackChanges(newData, oldData, oldStamps, QDateTime::currentDateTime(),
                                    request);
    };
    hooks.refreshResultTable = [this] { Results.RefreshResultTable(); };
    hooks.logSentFrame = [this](const FrameOrigin& origin, const QString& text) {
        Frames.LogSentFrame(origin, text);
    };
    hooks.logReceivedFrame = [this](const FrameOrigin& origin, const QString& text) {
        Frames.LogReceivedFrame(origin, text);
    };
    hooks.logConnection = [this](const FrameOrigin& origin, const QString& text) {
        Frames.LogConnection(origin, text);
    };
    hooks.runEnded = [this](TRequestTable::RecordKey key, const TRequestRecord& asked,
                            const RequestRunResult& run) {
        Watch.RunEnded(key, asked, run);
        Watches.RunEnded(key, run, Watch.now());
    };
    return hooks;
}

int TSession::PollIntervalMs() const {
    switch (Transport()) {
    case TransportKind::Tcp:
        return TcpPollInterval.Ms();
    case TransportKind::Serial:
        return SerialPollInterval.Ms();
    case TransportKind::About:
        break;
    }
    return kFirstTickMs;
}

void TSession::OnTransport(const std::function<void()>& tcp,
                           const std::function<void()>& serial) const {
    switch (Transport()) {
    case TransportKind::Tcp:
        tcp();
        break;
    case TransportKind::Serial:
        serial();
        break;
    case TransportKind::About:
        break;
    }
}

void TSession::RequestsChanged() {
    Watch.Trend.FollowTable(Database);
    Watches.RequestsChanged();
    CheckResults.ForgetChanged(Database);
}

void TSession::SetAddressNotation(AddressNotation notation) {
    Results.SetAddressNotation(notation);
    Watches.SetAddressNotation(notation);
    Watch.Trend.SetAddressNotation(notation, Database);
    CheckResults.SetAddressNotation(notation);
}

bool TSession::PlotRow(const TResultTable& results, TRequestTable::RecordKey key, int row,
                       int column) {
    const TRequestRecord* record = Database.RecordOfKey(key);
    if (!record)
        return false;
    Watch.Trend.Plot(*record, key, row, ColumnPlotFormat(results, column));
    return true;
}

std::optional<CellColumn> TSession::WritableCell(const TResultTable& results,
                                                 TRequestTable::RecordKey key, int row,
                                                 int column) {
    const TRequestRecord* record = Database.RecordOfKey(key);
    if (!cycle_ || !record || cycle_->Running() || !ExecutorFor(Transport()))
        return std::nullopt;
    return ::WritableCell(results, *record, row, column);
}

CellWriteOutcome TSession::WriteRow(TRequestTable::RecordKey key, int row, CellColumn column,
                                    const QString& text) {
    const TRequestRecord* record = Database.RecordOfKey(key);
    if (!cycle_ || !record || cycle_->Running())
        return {false, Translate("Stop the running requests first")};
    // Pinned before the wait, in which the cursor, the tab and the list may all change.
    RequestExecutor* executor = ExecutorFor(Transport());
    // The table shows floats with the system's decimal point, and the field starts with them.
    const std::variant<ExecutorRequest, QString> write =
        CellWriteRequest(*record, row, column, text, QLocale::system().decimalPoint());
    if (const auto* refusal = std::get_if<QString>(&write))
        return {false, *refusal};
    const RequestRunResult run = RunRequest(executor, std::get<ExecutorRequest>(write), false);
    const QString outcome = TranslateStored(run.outcomeText);
    if (run.outcome != Outcome::Success)
        return {false, outcome};
    if (Database.IndexOfKey(key) >= 0 && !cycle_->Running())
        cycle_->RunRecord(key);
    return {true, outcome};
}

std::variant<ValueExpectation, QString> TSession::ExpectedRowValue(const TResultTable& results,
                                                                   TRequestTable::RecordKey key,
                                                                   int row, int column) const {
    const TRequestRecord* record = Database.RecordOfKey(key);
    if (!record)
        return Translate("The request is no longer in the list");
    return ExpectHeldValue(*record, row, ColumnExpectFormat(results, column));
}

std::optional<QString> TSession::ExpectRowValue(TRequestListEditor& editor,
                                                const TResultTable& results,
                                                TRequestTable::RecordKey key, int row, int column) {
    const auto expected = ExpectedRowValue(results, key, row, column);
    if (const auto* refusal = std::get_if<QString>(&expected))
        return *refusal;
    editor.Amend(key, [&expected](TRequestRecord& record) {
        PutValueExpectation(record, std::get<ValueExpectation>(expected));
    });
    return std::nullopt;
}

CheckReport TSession::CheckAll() {
    const QDateTime started = QDateTime::currentDateTime();
    if (cycle_->Running())
        return {started, {}};
    // Pinned before the first wait, in which the tab may change.
    RequestExecutor* executor = ExecutorFor(Transport());
    const CheckServices services{
        [this](TRequestTable::RecordKey key) {
            cycle_->RunRecord(key);
            return cycle_->LastRun();
        },
        // In the frames' radix of the window, as the cycle's own runs.
        [executor, hex = Frames.Hexadecimal()](const ExecutorRequest& request) {
            return RunRequest(executor, request, hex);
        },
        [this](const TRequestRecord& record) { return DeviceText(record); }, Results.Notation()};
    CheckReport report = ::CheckAll(Database, services, started);
    CheckResults.Take(report);
    return report;
}

QString TSession::DeviceText(const TRequestRecord& record) {
    if (Transport() == TransportKind::Serial && ExecutorFor(TransportKind::Serial))
        return QString::fromStdString(SerialMaster().Settings().Port);
    return QStringLiteral("%1:%2").arg(record.AsString(RequestField::IP),
                                       record.AsString(RequestField::PORT));
}

void TSession::TransportShown(TransportKind transport) {
    if (transport != TransportKind::Tcp || !ExecutorFor(TransportKind::Serial))
        return;
    if (TModBus& master = SerialMaster(); master.Connected())
        master.Close();
}
