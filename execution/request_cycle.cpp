#include "execution/request_cycle.h"

#include "app/translation.h"
#include "requests/function_codes.h"

#include <exception>

namespace {

const QString kStopCaption = QStringLiteral("Stop");

constexpr int kOutcomeOk = 1;
constexpr int kOutcomeExecuting = 2;
constexpr int kOutcomeException = 4;
constexpr int kOutcomeFailure = -1;

} // namespace

TransportKind TransportForTab(int tabIndex) {
    switch (tabIndex) {
    case 0:
        return TransportKind::Tcp;
    case 1:
        return TransportKind::Serial;
    default:
        return TransportKind::About;
    }
}

QString ResponseTimeText(qint64 elapsedMs) {
    return QStringLiteral("%1s %2ms").arg(elapsedMs / 1000).arg(elapsedMs % 1000);
}

TRequestCycle::TRequestCycle(TRequestTable& table, RequestCycleView& view, RequestCycleHooks hooks,
                             std::unique_ptr<CycleTimer> requestTimer,
                             std::unique_ptr<CycleTimer> requestAllTimer)
    : table_(table), view_(view), hooks_(std::move(hooks)), requestTimer_(std::move(requestTimer)),
      requestAllTimer_(std::move(requestAllTimer)) {
    if (!hooks_.clock)
        hooks_.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    SetCaption(Mode::Single, Translate("Request"));
    SetCaption(Mode::Walk, Translate("Request all"));
}

void TRequestCycle::SetExecutor(TransportKind kind, RequestExecutor* executor) {
    if (kind == TransportKind::Tcp)
        tcpExecutor_ = executor;
    else if (kind == TransportKind::Serial)
        serialExecutor_ = executor;
}

void TRequestCycle::RequestBtnClick() {
    Click(Mode::Single);
}

void TRequestCycle::RequestAllBtnClick() {
    Click(Mode::Walk);
}

void TRequestCycle::RequestTimerTimer() {
    Tick(Mode::Single);
}

void TRequestCycle::RequestAllTimerTimer() {
    Tick(Mode::Walk);
}

void TRequestCycle::Click(Mode mode) {
    if (table_.IsEmpty())
        return;
    if (Caption(mode) == kStopCaption) {
        // The cycle ends at the end of its current or next tick.
        StopRequested = true;
        return;
    }
    StopRequested = false;
    if (mode == Mode::Walk)
        table_.First();
    SetCaption(mode, kStopCaption);
    Timer(mode).Start();
}

void TRequestCycle::Tick(Mode mode) {
    Timer(mode).Stop();
    LockControls(mode, true);
    CycleBusy = true;
    try {
        ShowStatus(Translate("Request in progress... "));
        bool ok = false;
        try {
            ok = RunCurrentRequest();
        } catch (...) {
        }
        const QString outcome = Translate(OutcomeText().toUtf8().constData());
        ShowStatus(ok ? Translate("Request ok")
                      : Translate("Request error: %s").replace(QStringLiteral("%s"), outcome));
    } catch (...) {
    }
    if (mode == Mode::Walk)
        table_.Next();
    if (GoOn(mode))
        Timer(mode).Start();
    else
        EndCycle(mode);
}

bool TRequestCycle::GoOn(Mode mode) {
    if (StopRequested)
        return false;
    const bool loop = view_.LoopChecked();
    if (mode == Mode::Single)
        return loop;
    if (!loop && table_.Eof())
        return false;
    if (table_.Eof())
        table_.First();
    return true;
}

void TRequestCycle::EndCycle(Mode mode) {
    CycleBusy = false;
    SetCaption(mode, Translate(mode == Mode::Single ? "Request" : "Request all"));
    LockControls(mode, false);
    view_.SetDebugCheckEnabled(true);
}

void TRequestCycle::LockControls(Mode mode, bool locked) {
    view_.SetCycleLockedControlsEnabled(!locked);
    if (mode == Mode::Single)
        view_.SetRequestAllEnabled(!locked);
    else
        view_.SetRequestEnabled(!locked);
}

void TRequestCycle::SetCaption(Mode mode, const QString& caption) {
    if (mode == Mode::Single) {
        requestCaption_ = caption;
        view_.SetRequestCaption(caption);
    } else {
        requestAllCaption_ = caption;
        view_.SetRequestAllCaption(caption);
    }
}

const QString& TRequestCycle::Caption(Mode mode) const {
    return mode == Mode::Single ? requestCaption_ : requestAllCaption_;
}

CycleTimer& TRequestCycle::Timer(Mode mode) {
    return mode == Mode::Single ? *requestTimer_ : *requestAllTimer_;
}

RequestExecutor::Request TRequestCycle::ReadRequest() const {
    RequestExecutor::Request request;
    request.function = RequestFunctionPosition(table_.AsString(RequestField::FUNCTION));
    request.ip = table_.AsString(RequestField::IP);
    request.port = table_.AsInteger(RequestField::PORT);
    request.slave = table_.AsInteger(RequestField::SLAVE);
    request.address = table_.AsInteger(RequestField::ADDRESS);
    request.length = table_.AsInteger(RequestField::LENGTH);
    request.value = static_cast<float>(table_.AsFloat(RequestField::VALUE));
    return request;
}

bool TRequestCycle::RunCurrentRequest() {
    runError_.reset();
    int outcome = kOutcomeFailure;
    try {
        const RequestExecutor::Request request = ReadRequest();
        table_.Edit();
        table_.Edited().SetInteger(RequestField::RESULT, kOutcomeExecuting);
        table_.Post();
        RecordChanged();
        const QString oldData = table_.AsString(RequestField::DATA);
        const qint64 started = hooks_.clock();
        QString answer;
        try {
            outcome = ExecuteRequest(request, answer);
        } catch (const std::exception& error) {
            // A connection that fails mid-exchange is this run's outcome, not a stale record.
            runError_ = QString::fromLocal8Bit(error.what());
            outcome = kOutcomeFailure;
            answer.clear();
        }
        const qint64 elapsed = hooks_.clock() - started;
        StoreOutcome(outcome, answer, oldData, table_.AsString(RequestField::LAST_CHANGE), elapsed);
        RecordChanged();
        if (hooks_.processEvents)
            hooks_.processEvents();
        if (hooks_.runFinished)
            hooks_.runFinished(table_.CurrentIndex());
        if (hooks_.refreshResultTable)
            hooks_.refreshResultTable();
    } catch (...) {
    }
    return outcome == kOutcomeOk;
}

void TRequestCycle::RecordChanged() {
    if (hooks_.recordChanged)
        hooks_.recordChanged();
}

void TRequestCycle::StoreOutcome(int outcome, const QString& answer, const QString& oldData,
                                 const QString& oldStamps, qint64 elapsedMs) {
    const QString stamps =
        hooks_.trackChanges ? hooks_.trackChanges(answer, oldData, oldStamps) : oldStamps;
    table_.Edit();
    TRequestRecord& record = table_.Edited();
    record.SetString(RequestField::DATA, answer);
    record.SetInteger(RequestField::RESULT, outcome);
    record.SetString(RequestField::RESULT_MSG, OutcomeText());
    record.SetString(RequestField::LAST_CHANGE, stamps);
    record.SetString(RequestField::RESPONSE_TIME, ResponseTimeText(elapsedMs));
    table_.Post();
}

int TRequestCycle::ExecuteRequest(const RequestExecutor::Request& request, QString& answer) {
    answer.clear();
    RequestExecutor* executor = ActiveExecutor();
    if (!executor)
        return kOutcomeFailure;
    const int outcome = executor->Execute(request, answer);
    if (outcome == kOutcomeOk || outcome == kOutcomeException)
        LogFrames(*executor);
    return outcome;
}

void TRequestCycle::LogFrames(const RequestExecutor& executor) {
    const bool hex = view_.HexChecked();
    if (hooks_.logSentFrame)
        hooks_.logSentFrame(executor.SentFrameText(hex));
    if (hooks_.logReceivedFrame)
        hooks_.logReceivedFrame(executor.ReceivedFrameText(hex));
}

QString TRequestCycle::OutcomeText() const {
    if (runError_)
        return *runError_;
    const RequestExecutor* executor = ActiveExecutor();
    return executor ? executor->OutcomeText() : QString();
}

void TRequestCycle::ShowStatus(const QString& text) {
    view_.ShowStatus(text);
}

void TRequestCycle::DatabaseAfterScroll() {
    if (LoadingRequests)
        return;
    try {
        if (hooks_.refreshResultTable)
            hooks_.refreshResultTable();
        if (!CycleBusy && IdleSeen)
            ShowStatus(table_.IsEmpty() ? QString() : table_.AsString(RequestField::RESULT_MSG));
    } catch (...) {
    }
}

void TRequestCycle::ApplicationEventsIdle() {
    IdleSeen = true;
}

TransportKind TRequestCycle::ActiveTransport() const {
    return TransportForTab(view_.MainTabIndex());
}

RequestExecutor* TRequestCycle::ActiveExecutor() const {
    switch (ActiveTransport()) {
    case TransportKind::Tcp:
        return tcpExecutor_;
    case TransportKind::Serial:
        return serialExecutor_;
    case TransportKind::About:
        break;
    }
    return nullptr;
}
