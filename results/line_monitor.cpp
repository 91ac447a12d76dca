#include "results/line_monitor.h"

#include "platform/line_listener.h"
#include "platform/translation.h"
#include "results/monitor_texts.h"
#include "results/run_recording.h"

#include <QLocale>
#include <algorithm>
#include <limits>
#include <span>

namespace {

QString FaultText(MonitorFault fault) {
    switch (fault) {
    case MonitorFault::None:
        return {};
    case MonitorFault::NoAnswer:
        return Translate("no answer");
    case MonitorFault::AnswerWithoutRequest:
        return Translate("answer without request");
    case MonitorFault::CrcError:
        return Translate("CRC error");
    case MonitorFault::CutFrame:
        return Translate("cut frame");
    case MonitorFault::Noise:
        return Translate("noise");
    }
    return {};
}

// "1200, 2400, 4800"
QString RatesText(std::span<const int> rates) {
    QStringList texts;
    for (const int rate : rates)
        texts << QString::number(rate);
    return texts.join(QStringLiteral(", "));
}

bool NumberColumn(int column) {
    return column != TMonitorTable::Time && column != TMonitorTable::Values &&
           column != TMonitorTable::Error;
}

} // namespace

int TMonitorTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TMonitorTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

TMonitorTable::TMonitorTable()
    : style_{.withDate = false,
             .decimalPoint = QLocale::system().decimalPoint(),
             .faultText = FaultText} {}

QStringList TMonitorTable::Cells(int row, bool withDate, const QString& decimalPoint) const {
    MonitorCellStyle style = style_;
    style.withDate = withDate;
    style.decimalPoint = decimalPoint;
    return MonitorCells(Exchange(row), style);
}

QString TMonitorTable::BytesTip(int row) const {
    const MonitoredExchange& exchange = Exchange(row);
    if (!exchange.raw.empty())
        return Translate("Bytes: %1").arg(MonitorHexText(exchange.raw));
    QString tip = Translate("Request: %1").arg(MonitorHexText(exchange.request));
    if (!exchange.answer.empty())
        tip += u'\n' + Translate("Answer: %1").arg(MonitorHexText(exchange.answer));
    return tip;
}

QVariant TMonitorTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return MonitorCellText(Exchange(index.row()), static_cast<MonitorColumn>(index.column()),
                               style_);
    case Qt::ToolTipRole:
        return BytesTip(index.row());
    case Qt::TextAlignmentRole:
        return static_cast<int>((NumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft) |
                                Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TMonitorTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const LaterText kHeaders[] = {
        TranslateLater("Time"),      TranslateLater("Slave"),         TranslateLater("Function"),
        TranslateLater("Address"),   TranslateLater("Count"),         TranslateLater("Values"),
        TranslateLater("Exception"), TranslateLater("Response (ms)"), TranslateLater("Error")};
    return section >= 0 && section < kColumns ? Translate(kHeaders[section]) : QVariant();
}

void TMonitorTable::SetValueFormat(WriteFormat format) {
    style_.format = format;
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, Values), index(rowCount() - 1, Values));
}

void TMonitorTable::Append(const std::vector<MonitoredRow>& rows) {
    if (rows.empty())
        return;
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), rows.begin(), rows.end());
    endInsertRows();
}

void TMonitorTable::Replace(std::vector<MonitoredRow> rows) {
    beginResetModel();
    rows_.assign(rows.begin(), rows.end());
    endResetModel();
}

void TMonitorTable::DropFront(int count) {
    if (count <= 0)
        return;
    beginRemoveRows({}, 0, count - 1);
    rows_.erase(rows_.begin(), rows_.begin() + count);
    endRemoveRows();
}

void TMonitorTable::Clear() {
    Replace({});
}

int TMonitorSummary::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(slaves_.size());
}

int TMonitorSummary::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString TMonitorSummary::Cell(int row, int column) const {
    const auto& [slave, traffic] = slaves_[static_cast<std::size_t>(row)];
    const bool timed = traffic.answers > 0;
    switch (column) {
    case Slave:
        return QString::number(slave);
    case Requests:
        return QString::number(traffic.requests);
    case Answers:
        return QString::number(traffic.answers);
    case Exceptions:
        return QString::number(traffic.exceptions);
    case NoAnswer:
        return QString::number(traffic.noAnswers);
    case MinMs:
        return timed ? MonitorMsText(traffic.minResponseUs) : QString();
    case MeanMs:
        return timed ? MonitorMsText(traffic.MeanResponseUs()) : QString();
    default:
        return timed ? MonitorMsText(traffic.maxResponseUs) : QString();
    }
}

QVariant TMonitorSummary::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    return role == Qt::DisplayRole ? Cell(index.row(), index.column()) : QVariant();
}

QVariant TMonitorSummary::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const LaterText kHeaders[] = {TranslateLater("Slave"),     TranslateLater("Requests"),
                                         TranslateLater("Answers"),   TranslateLater("Exceptions"),
                                         TranslateLater("No answer"), TranslateLater("Min (ms)"),
                                         TranslateLater("Mean (ms)"), TranslateLater("Max (ms)")};
    return section >= 0 && section < kColumns ? Translate(kHeaders[section]) : QVariant();
}

void TMonitorSummary::Set(const std::map<int, SlaveTraffic>& traffic) {
    const bool sameSlaves =
        traffic.size() == slaves_.size() &&
        std::equal(traffic.begin(), traffic.end(), slaves_.begin(),
                   [](const auto& a, const auto& b) { return a.first == b.first; });
    if (!sameSlaves)
        beginResetModel();
    slaves_.assign(traffic.begin(), traffic.end());
    if (!sameSlaves)
        endResetModel();
    else if (!slaves_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

TLineMonitor::TLineMonitor(MasterPort masterPort, std::size_t rowCap)
    : masterPort_(std::move(masterPort)), rowCap_(rowCap) {
    batchTimer_.setInterval(kMonitorBatchMs);
    QObject::connect(&batchTimer_, &QTimer::timeout, [this] { TakeBatch(); });
}

TLineMonitor::~TLineMonitor() {
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

std::optional<QString> TLineMonitor::Start(const SerialSettings& settings) {
    if (Listening())
        return Translate("The monitor is already listening.");
    const int baud = BaudRateValue(settings);
    if (const std::span<const int> rates = ListenedRates();
        std::find(rates.begin(), rates.end(), baud) == rates.end())
        return Translate("Baud rate %1: the monitor listens at %2 or %3 baud.")
            .arg(baud)
            .arg(RatesText(rates.first(rates.size() - 1)))
            .arg(rates.back());
    const QString port = QString::fromStdString(settings.Port);
    if (settings.Port.empty())
        return Translate("Choose the port to listen on.");
    if (const std::optional<std::string> master = masterPort_ ? masterPort_() : std::nullopt;
        master && PortIdentity(*master) == PortIdentity(settings.Port))
        return Translate("%1 is open for the requests of the serial tab: listening on it too "
                         "would take bytes from their answers. Listen on another port, or choose "
                         "the \"Modbus IP\" tab, which closes it.")
            .arg(port);
    table_.Clear();
    summary_.Set({});
    store_.clear();
    faults_ = {};
    exchangeCount_ = 0;
    heldCount_ = 0;
    slaves_.clear();
    functions_.clear();
    claim_ = std::make_unique<TPortClaim>(settings.Port);
    shared_ = std::make_shared<Shared>();
    stop_ = false;
    worker_ = std::thread([this, settings] { Listen(settings); });
    batchTimer_.start();
    return std::nullopt;
}

void TLineMonitor::Stop() {
    stop_ = true;
}

// The worker: opens the line, decodes it, and leaves what it decoded where TakeBatch finds it.
void TLineMonitor::Listen(SerialSettings settings) {
    const std::shared_ptr<Shared> shared = shared_;
    const int baud = BaudRateValue(settings);
    try {
        TLineListener listener(settings, FrameSilenceUs(baud));
        TBusMonitor monitor(baud);
        monitor.onExchange = [&](const MonitoredExchange& exchange) {
            const std::lock_guard lock(shared->mutex);
            shared->batch.exchanges.push_back(exchange);
            shared->batch.traffic = monitor.Traffic();
            shared->batch.faults = monitor.Faults();
        };
        const bool stayed = listener.Monitor(monitor, std::numeric_limits<std::int64_t>::max(),
                                             [this] { return stop_.load(); });
        const std::lock_guard lock(shared->mutex);
        shared->batch.traffic = monitor.Traffic();
        shared->batch.faults = monitor.Faults();
        if (!stayed)
            shared->problem = "the line went away";
    } catch (const std::exception& error) {
        const std::lock_guard lock(shared->mutex);
        shared->problem = error.what();
    }
    const std::lock_guard lock(shared->mutex);
    shared->ended = true;
}

void TLineMonitor::TakeBatch() {
    MonitorBatch batch;
    bool finished = false;
    std::optional<std::string> problem;
    {
        const std::lock_guard lock(shared_->mutex);
        std::swap(batch, shared_->batch);
        finished = shared_->ended;
        problem = shared_->problem;
    }
    if (!batch.exchanges.empty() || !batch.traffic.empty())
        Deliver(std::move(batch));
    if (!finished)
        return;
    batchTimer_.stop();
    worker_.join();
    claim_.reset();
    if (ended)
        ended(problem ? QString::fromLocal8Bit(problem->c_str()) : QString());
}

void TLineMonitor::Deliver(MonitorBatch batch) {
    std::vector<MonitoredRow> shown;
    for (MonitoredExchange& exchange : batch.exchanges) {
        if (exchange.raw.empty()) {
            slaves_.insert(exchange.slave);
            functions_.insert(exchange.function);
        }
        auto row = std::make_shared<const MonitoredExchange>(std::move(exchange));
        if (!paused_ && Shown(*row))
            shown.push_back(row);
        store_.emplace_back(exchangeCount_++, std::move(row));
        heldCount_ += paused_ ? 1 : 0;
    }
    table_.Append(shown);
    Trim();
    summary_.Set(batch.traffic);
    faults_ = batch.faults;
    if (changed)
        changed();
}

// The store and the table keep the newest rows; a paused table keeps what it shows, so at most
// twice the rows are held.
void TLineMonitor::Trim() {
    while (store_.size() > rowCap_)
        store_.pop_front();
    table_.DropFront(table_.rowCount() - static_cast<int>(rowCap_));
}

bool TLineMonitor::Shown(const MonitoredExchange& exchange) const {
    if (slaveFilter_ && (!exchange.raw.empty() || exchange.slave != *slaveFilter_))
        return false;
    return !functionFilter_ || (exchange.raw.empty() && exchange.function == *functionFilter_);
}

// The kept exchanges before `beforeSeq` that the filters let through.
std::vector<MonitoredRow> TLineMonitor::ShownRows(std::int64_t beforeSeq) const {
    std::vector<MonitoredRow> rows;
    for (const auto& [seq, row] : store_) {
        if (seq < beforeSeq && Shown(*row))
            rows.push_back(row);
    }
    return rows;
}

void TLineMonitor::SetPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    if (paused)
        return;
    std::vector<MonitoredRow> held;
    for (auto at = store_.end() - std::min<std::ptrdiff_t>(heldCount_, std::ssize(store_));
         at != store_.end(); ++at) {
        if (Shown(*at->second))
            held.push_back(at->second);
    }
    heldCount_ = 0;
    table_.Append(held);
    Trim();
}

void TLineMonitor::SetFilters(std::optional<int> slave, std::optional<int> function) {
    slaveFilter_ = slave;
    functionFilter_ = function;
    table_.Replace(ShownRows(exchangeCount_ - heldCount_));
}

void TLineMonitor::SetSlaveFilter(std::optional<int> slave) {
    SetFilters(slave, functionFilter_);
}

void TLineMonitor::SetFunctionFilter(std::optional<int> function) {
    SetFilters(slaveFilter_, function);
}

QByteArray TLineMonitor::CsvText() const {
    QStringList header;
    for (int column = 0; column < TMonitorTable::kColumns; ++column)
        header << table_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    header << Translate("Bytes");
    QString text = CsvLine(header) + u'\n';
    for (int row = 0; row < table_.rowCount(); ++row)
        text += CsvLine(table_.Cells(row, true, QStringLiteral(".")) +
                        QStringList{MonitorBytesText(table_.Exchange(row))}) +
                u'\n';
    return text.toUtf8();
}
