#include "execution/request_cycle.h"

#include "platform/translation.h"
#include "requests/function_codes.h"

#include <exception>

namespace {

const QString kStopCaption = QStringLiteral("Stop");

} // namespace

TRequestCycle::TRequestCycle(TRequestTable& table, RequestCycleView& view, RequestCycleHooks hooks,
                             std::unique_ptr<CycleTimer> requestTimer,
                             std::unique_ptr<CycleTimer> requestAllTimer)
    : table_(table), view_(view), hooks_(std::move(hooks)), requestTimer_(std::move(requestTimer)),
      requestAllTimer_(std::move(requestAllTimer)) {
    if (!hooks_.clock)
        hooks_.clock = WallClockMs;
    SetCaption(Mode::Single, Translate("Request"));
    SetCaption(Mode::Walk, Translate("Request all"));
}

void TRequestCycle::SetExecutor(TransportKind kind, RequestExecutor* executor) {
    executors_[kind] = executor;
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
    if (mode == Mode::Walk) {
        walkKeepsSelection_ = view_.KeepSelectionChecked();
        walkPosition_ = 0;
        if (!walkKeepsSelection_)
            table_.First();
    }
    SetCaption(mode, kStopCaption);
    Timer(mode).Start(kFirstTickMs);
}

void TRequestCycle::Tick(Mode mode) {
    Timer(mode).Stop();
    const bool ownWalk = mode == Mode::Walk && walkKeepsSelection_;
    // Records deleted between two runs may have left the walk past the end of the list.
    if (ownWalk && !WalkPositionInList()) {
        EndCycle(mode);
        return;
    }
    if (ownWalk)
        PinWalkRecord();
    LockControls(mode, true);
    CycleBusy = true;
    try {
        ShowStatus(Translate("Request in progress... "));
        bool ok = false;
        try {
            ok = ownWalk ? RunRecord(walkRanKey_) : RunCurrentRequest();
        } catch (...) {
            // A run that raised is a failed run; the status below says so and the cycle goes on.
        }
        const QString outcome = TranslateStored(OutcomeText());
        ShowStatus(ok ? Translate("Request ok")
                      : Translate("Request error: %s").replace(QStringLiteral("%s"), outcome));
    } catch (...) {
        // The status text is only shown; failing to make it must not stop the loop.
    }
    if (ownWalk)
        AdvanceWalkPosition();
    else if (mode == Mode::Walk)
        table_.Next();
    if (GoOn(mode))
        Timer(mode).Start(view_.PollIntervalMs());
    else
        EndCycle(mode);
}

bool TRequestCycle::GoOn(Mode mode) {
    if (StopRequested)
        return false;
    const bool loop = view_.LoopChecked();
    if (mode == Mode::Single)
        return loop;
    if (walkKeepsSelection_)
        return WalkPositionInList();
    if (!loop && table_.Eof())
        return false;
    if (table_.Eof())
        table_.First();
    return true;
}

// Past the last record the walk ends, or starts again at the first with "Loop".
bool TRequestCycle::WalkPositionInList() {
    if (table_.IsEmpty())
        return false;
    if (walkPosition_ < table_.RecordCount())
        return true;
    if (!view_.LoopChecked())
        return false;
    walkPosition_ = 0;
    return true;
}

// Pinned before the wait, in which the list may change.
void TRequestCycle::PinWalkRecord() {
    walkRanKey_ = table_.KeyAt(walkPosition_);
    walkRanIndex_ = walkPosition_;
    walkFollowerKey_ =
        walkPosition_ + 1 < table_.RecordCount() ? table_.KeyAt(walkPosition_ + 1) : 0;
}

// Next is the record after the one that ran, wherever inserts and deletes during the wait put
// it; when the one that ran is gone, the record that took its place.
void TRequestCycle::AdvanceWalkPosition() {
    if (const int ran = table_.IndexOfKey(walkRanKey_); ran >= 0)
        walkPosition_ = ran + 1;
    else if (const int follower = walkFollowerKey_ ? table_.IndexOfKey(walkFollowerKey_) : -1;
             follower >= 0)
        walkPosition_ = follower;
    else
        walkPosition_ = walkRanIndex_;
}

void TRequestCycle::EndCycle(Mode mode) {
    CycleBusy = false;
    SetCaption(mode, mode == Mode::Single ? Translate("Request") : Translate("Request all"));
    LockControls(mode, false);
    view_.SetDebugCheckEnabled(true);
    if (hooks_.cycleEnded)
        hooks_.cycleEnded();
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

bool TRequestCycle::RunCurrentRequest() {
    return RunRecord(table_.CurrentKey());
}

bool TRequestCycle::RunRecord(TRequestTable::RecordKey key) {
    lastRun_.reset();
    try {
        const TRequestRecord* stored = table_.RecordOfKey(key);
        if (!stored)
            return false;
        // Pinned before the wait, in which the cursor, the tab and the list may all change.
        RequestExecutor* executor = ExecutorFor(ActiveTransport());
        const TRequestRecord asked = *stored;
        const ExecutorRequest request = RecordRequest(asked);
        MarkExecuting(key);
        const TRequestRecord* marked = table_.RecordOfKey(key);
        const QString oldData = (marked ? *marked : asked).AsString(RequestField::DATA);
        lastRun_ = RunRequest(executor, request, view_.HexChecked(), hooks_.clock);
        LogFrames(*lastRun_);
        StoreOutcome(key, *lastRun_, oldData);
        if (hooks_.runEnded)
            hooks_.runEnded(key, asked, *lastRun_);
        if (hooks_.processEvents)
            hooks_.processEvents();
        if (const int index = table_.IndexOfKey(key); index >= 0 && hooks_.runFinished)
            hooks_.runFinished(index);
        if (hooks_.refreshResultTable)
            hooks_.refreshResultTable();
    } catch (...) {
        // Whatever the table or a hook raised, the run counts as failed and the cycle goes on.
    }
    return lastRun_ && lastRun_->outcome == Outcome::Success;
}

void TRequestCycle::MarkExecuting(TRequestTable::RecordKey key) {
    table_.ChangeRecord(key, [](TRequestRecord& record) {
        record.SetInteger(RequestField::RESULT, OutcomeCode(Outcome::Executing));
    });
    RecordChanged();
}

void TRequestCycle::RecordChanged() {
    if (hooks_.recordChanged)
        hooks_.recordChanged();
}

// A record deleted while it ran receives nothing.
void TRequestCycle::StoreOutcome(TRequestTable::RecordKey key, const RequestRunResult& run,
                                 const QString& oldData) {
    const TRequestRecord* ran = table_.RecordOfKey(key);
    if (!ran)
        return;
    const QString oldStamps = ran->AsString(RequestField::LAST_CHANGE);
    const QString stamps =
        hooks_.trackChanges ? hooks_.trackChanges(*ran, run.answer, oldData, oldStamps) : oldStamps;
    table_.ChangeRecord(key, [&run, &stamps](TRequestRecord& record) {
        record.SetString(RequestField::DATA, run.answer);
        record.SetInteger(RequestField::RESULT, OutcomeCode(run.outcome));
        record.SetString(RequestField::RESULT_MSG, run.outcomeText);
        record.SetString(RequestField::LAST_CHANGE, stamps);
        record.SetString(RequestField::RESPONSE_TIME, ResponseTimeText(run.elapsedMs));
    });
    RecordChanged();
}

void TRequestCycle::LogFrames(const RequestRunResult& run) {
    if (!DeviceAnswered(run.outcome))
        return;
    if (hooks_.logSentFrame)
        hooks_.logSentFrame(run.sentFrame);
    // An exception's frame is followed by what it means: "(Exception 2: illegal data address)".
    if (hooks_.logReceivedFrame)
        hooks_.logReceivedFrame(run.outcome == Outcome::Exception
                                    ? run.receivedFrame + QStringLiteral("  (") + run.outcomeText +
                                          QLatin1Char(')')
                                    : run.receivedFrame);
}

QString TRequestCycle::OutcomeText() const {
    return lastRun_ ? lastRun_->outcomeText : QString();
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
        // A cursor move only refreshes what is shown; the list itself is unchanged.
    }
}

void TRequestCycle::ApplicationEventsIdle() {
    IdleSeen = true;
}

TransportKind TRequestCycle::ActiveTransport() const {
    return view_.ActiveTransport();
}

bool TRequestCycle::Running() const {
    return CycleBusy || requestCaption_ == kStopCaption || requestAllCaption_ == kStopCaption;
}

// "About" has none.
RequestExecutor* TRequestCycle::ExecutorFor(TransportKind transport) const {
    const auto found = executors_.find(transport);
    return found == executors_.end() ? nullptr : found->second;
}
