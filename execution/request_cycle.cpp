#include "execution/request_cycle.h"

#include "platform/translation.h"
#include "requests/function_codes.h"

#include <QScopeGuard>
#include <algorithm>
#include <exception>

namespace {

const QString kStopCaption = QStringLiteral("Stop");

// A device of a lane: the IP and port its requests go to.
QString DeviceOf(const TRequestRecord& record) {
    return record.AsString(RequestField::IP).trimmed() + QLatin1Char(':') +
           record.AsString(RequestField::PORT).trimmed();
}

// Whom a run's frames belong to, named as it starts: the list may change during its wait.
FrameOrigin RunOrigin(const TRequestRecord& record, int index, const ExecutorRequest& request,
                      const RequestExecutor* executor) {
    const QString name = record.AsString(RequestField::NAME).trimmed();
    return {executor ? executor->DeviceText(request) : QString(),
            name.isEmpty() ? Translate("row %1").arg(index + 1) : name};
}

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

void TRequestCycle::SetSideBySide(TransportKind kind, SideBySidePolling polling) {
    sideBySide_[kind] = std::move(polling);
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
        // A request waiting for its device is cut short; the cycle ends at its current or next
        // tick.
        Stop();
        return;
    }
    StopRequested = false;
    if (mode == Mode::Walk) {
        const TransportKind transport = ActiveTransport();
        sideBySideTransport_.reset();
        if (SideBySideWanted(transport))
            sideBySideTransport_ = transport;
        walkKeepsSelection_ = view_.KeepSelectionChecked();
        walk_ = {};
        walkTally_.Clear();
        runCutShort_ = false;
        if (!walkKeepsSelection_ && !sideBySideTransport_)
            table_.First();
    }
    SetCaption(mode, kStopCaption);
    Timer(mode).Start(kFirstTickMs);
}

void TRequestCycle::Stop() {
    StopRequested = true;
    runStop_.Raise();
    if (sideBySideTransport_ && lanes_ && CycleBusy)
        StopLanes();
}

void TRequestCycle::Tick(Mode mode) {
    Timer(mode).Stop();
    if (mode == Mode::Walk && sideBySideTransport_) {
        StartLanes();
        return;
    }
    if (mode == Mode::Walk)
        FollowKeepSelection();
    const bool ownWalk = mode == Mode::Walk && walkKeepsSelection_;
    // Records deleted between two runs may have left the walk past the end of the list.
    if (ownWalk && !WalkPositionInList()) {
        EndCycle(mode);
        return;
    }
    if (ownWalk)
        walk_.Pin(table_, walk_.position);
    LockControls(mode, true);
    CycleBusy = true;
    try {
        ShowStatus(Translate("Request in progress... "));
        bool ok = false;
        try {
            ok = ownWalk ? RunRecord(walk_.ranKey) : RunCurrentRequest();
        } catch (...) {
            // A run that raised is a failed run; the status below says so and the cycle goes on.
        }
        if (lastRun_ && lastRun_->stopped) {
            ShowStatus(Translate("Stopped"));
        } else {
            if (mode == Mode::Walk && lastRun_)
                walkTally_.Count(lastRun_->end);
            ShowRunStatus(ok);
        }
    } catch (...) {
        // The status text is only shown; failing to make it must not stop the loop.
    }
    if (ownWalk)
        walk_.Advance(table_);
    else if (mode == Mode::Walk)
        table_.Next();
    if (GoOn(mode))
        Timer(mode).Start(view_.PollIntervalMs());
    else
        EndCycle(mode);
}

// "Keep the selection while looping" acts from the next run on: the walk goes on from the
// record it would run next, by its own place or by the cursor.
void TRequestCycle::FollowKeepSelection() {
    const bool keep = view_.KeepSelectionChecked();
    if (keep == walkKeepsSelection_ || table_.IsEmpty())
        return;
    walkKeepsSelection_ = keep;
    if (keep)
        walk_ = {.position = std::max(table_.CurrentIndex(), 0)};
    else
        table_.MoveTo(std::min(walk_.position, table_.RecordCount() - 1));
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
    if (walk_.position < table_.RecordCount())
        return true;
    if (!view_.LoopChecked())
        return false;
    walk_.position = 0;
    return true;
}

void TRequestCycle::WalkPlace::Pin(const TRequestTable& table, int index) {
    ranKey = table.KeyAt(index);
    ranIndex = index;
    followerKey = index + 1 < table.RecordCount() ? table.KeyAt(index + 1) : 0;
}

void TRequestCycle::WalkPlace::Advance(const TRequestTable& table) {
    if (const int ran = table.IndexOfKey(ranKey); ran >= 0)
        position = ran + 1;
    else if (const int follower = followerKey ? table.IndexOfKey(followerKey) : -1; follower >= 0)
        position = follower;
    else
        position = ranIndex;
}

void TRequestCycle::EndCycle(Mode mode) {
    // The last run's status would speak for one request of the many the walk ran.
    // A run cut short leaves "Stopped" as the last word.
    if (mode == Mode::Walk && walkTally_.Runs() > 1 && !runCutShort_)
        ShowStatus(walkTally_.SummaryText());
    CycleBusy = false;
    SetCaption(mode, mode == Mode::Single ? Translate("Request") : Translate("Request all"));
    LockControls(mode, false);
    view_.SetDebugCheckEnabled(true);
    if (hooks_.cycleEnded)
        hooks_.cycleEnded();
}

void TRequestCycle::ShowRunStatus(bool ok) {
    const QString outcome = TranslateStored(OutcomeText());
    ShowStatus(ok ? Translate("Request ok")
                  : Translate("Request error: %s").replace(QStringLiteral("%s"), outcome));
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
    // A stop asked for before this run (after the last one ended) is no stop of it.
    runStop_.Clear();
    try {
        // Pinned before the wait, in which the cursor, the tab and the list may all change.
        RequestExecutor* executor = ExecutorFor(ActiveTransport());
        const std::optional<StartedRun> started = StartRun(key, executor);
        if (!started)
            return false;
        try {
            const StopSignalScope scope(runStop_);
            runWaitsHere_ = true;
            const auto waited = qScopeGuard([this] { runWaitsHere_ = false; });
            lastRun_ = RunRequest(executor, started->request, view_.HexChecked(), hooks_.clock);
        } catch (const RunStopped&) {
            lastRun_ = StoppedRun();
            EndStoppedRun(*started);
            return false;
        }
        EndRun(*started, *lastRun_, true);
    } catch (...) {
        // Whatever the table or a hook raised, the run counts as failed and the cycle goes on.
    }
    return lastRun_ && lastRun_->outcome == Outcome::Success;
}

// Nothing, and nothing marked, when no record has the key.
std::optional<TRequestCycle::StartedRun> TRequestCycle::StartRun(TRequestTable::RecordKey key,
                                                                 const RequestExecutor* executor) {
    const TRequestRecord* stored = table_.RecordOfKey(key);
    if (!stored)
        return std::nullopt;
    StartedRun started{key, *stored, RecordRequest(*stored), {}, {}};
    started.origin = RunOrigin(*stored, table_.IndexOfKey(key), started.request, executor);
    MarkExecuting(key);
    const TRequestRecord* marked = table_.RecordOfKey(key);
    started.oldData = (marked ? *marked : started.asked).AsString(RequestField::DATA);
    return started;
}

// `pumpEvents`: a run that waited on this thread lets the window see what happened meanwhile.
void TRequestCycle::EndRun(const StartedRun& started, const RequestRunResult& run,
                           bool pumpEvents) {
    LogFrames(started.origin, run);
    StoreOutcome(started.key, run, started.oldData);
    if (hooks_.runEnded)
        hooks_.runEnded(started.key, started.asked, run);
    if (pumpEvents && hooks_.processEvents)
        hooks_.processEvents();
    if (const int index = table_.IndexOfKey(started.key); index >= 0 && hooks_.runFinished)
        hooks_.runFinished(index);
    if (hooks_.refreshResultTable)
        hooks_.refreshResultTable();
}

void TRequestCycle::EndStoppedRun(const StartedRun& started) {
    runCutShort_ = true;
    const FieldText before = started.asked.Text(RequestField::RESULT);
    table_.ChangeRecord(started.key, [&before](TRequestRecord& record) {
        record.SetText(RequestField::RESULT, before);
    });
    RecordChanged();
    if (hooks_.refreshResultTable)
        hooks_.refreshResultTable();
}

bool TRequestCycle::SideBySideWanted(TransportKind transport) const {
    const auto found = sideBySide_.find(transport);
    return found != sideBySide_.end() && found->second.wanted && found->second.wanted();
}

void TRequestCycle::StartLanes() {
    LockControls(Mode::Walk, true);
    CycleBusy = true;
    ShowStatus(Translate("Request in progress... "));
    lanes_ = std::make_unique<TDeviceLanes>(sideBySide_.at(*sideBySideTransport_).makeExecutor);
    lanesHexFrames_ = view_.HexChecked();
    laneWalks_.clear();
    StartNewLanes();
    EndLanesWhenDone();
}

// A lane for each device of the list that has none, or whose requests were all gone.
void TRequestCycle::StartNewLanes() {
    for (int index = 0; index < table_.RecordCount(); ++index) {
        const QString device = DeviceOf(table_.RecordAt(index));
        const auto [walk, added] = laneWalks_.try_emplace(device);
        if (!added && walk->second.state != LaneState::Empty)
            continue;
        walk->second = {};
        RunLane(device);
    }
}

// Runs the lane's next request, or ends the lane when it has none.
void TRequestCycle::RunLane(const QString& device) {
    LaneWalk& lane = laneWalks_.at(device);
    if (lane.state != LaneState::Running || lanes_->Busy(device))
        return;
    if (StopRequested) {
        lane.state = LaneState::Done;
        return;
    }
    const std::optional<int> next = NextLaneRecord(device, lane);
    if (!next)
        return;
    lane.place.Pin(table_, *next);
    std::optional<StartedRun> started;
    try {
        started = StartRun(lane.place.ranKey, ExecutorFor(*sideBySideTransport_));
    } catch (...) {
        // The record could not be marked; the lane goes on with its next request.
    }
    if (!started) {
        lane.place.Advance(table_);
        lanes_->After(0, [this, device] {
            RunLane(device);
            EndLanesWhenDone();
        });
        return;
    }
    try {
        lanes_->Run(device, started->request, lanesHexFrames_,
                    [this, device, started = *started](const RequestRunResult& run) {
                        LaneRunEnded(device, started, run);
                    });
    } catch (const std::exception& error) {
        // No thread for the lane: its request fails with the reason, as a failing link's would.
        RequestRunResult failed;
        failed.outcomeText = QString::fromLocal8Bit(error.what());
        LaneRunEnded(device, *started, failed);
    }
}

// The lane's next request from where it stands; past its last, the next pass with "Loop",
// which also gives devices new in the list a lane.
std::optional<int> TRequestCycle::NextLaneRecord(const QString& device, LaneWalk& lane) {
    if (const std::optional<int> next = DeviceRecordFrom(device, lane.place.position))
        return next;
    ++lane.passes;
    const int limit = view_.PassLimit();
    if (!view_.LoopChecked() || (limit > 0 && lane.passes >= limit)) {
        lane.state = LaneState::Done;
        return std::nullopt;
    }
    lane.place.position = 0;
    const std::optional<int> first = DeviceRecordFrom(device, 0);
    if (!first)
        lane.state = LaneState::Empty;
    StartNewLanes();
    return first;
}

std::optional<int> TRequestCycle::DeviceRecordFrom(const QString& device, int position) const {
    for (int index = std::max(position, 0); index < table_.RecordCount(); ++index) {
        if (DeviceOf(table_.RecordAt(index)) == device)
            return index;
    }
    return std::nullopt;
}

void TRequestCycle::LaneRunEnded(const QString& device, const StartedRun& started,
                                 const RequestRunResult& run) {
    if (run.stopped) {
        EndStoppedRun(started);
        ShowStatus(Translate("Stopped"));
        laneWalks_.at(device).state = LaneState::Done;
        EndLanesWhenDone();
        return;
    }
    lastRun_ = run;
    walkTally_.Count(run.end);
    try {
        EndRun(started, run, false);
        ShowRunStatus(run.outcome == Outcome::Success);
    } catch (...) {
        // Whatever the table or a hook raised, the lanes go on.
    }
    laneWalks_.at(device).place.Advance(table_);
    if (StopRequested) {
        laneWalks_.at(device).state = LaneState::Done;
        EndLanesWhenDone();
        return;
    }
    lanes_->After(view_.PollIntervalMs(), [this, device] {
        RunLane(device);
        EndLanesWhenDone();
    });
}

// Lanes between two runs end at once; a running one is cut short and ends when it hands back.
void TRequestCycle::StopLanes() {
    lanes_->StopRuns();
    for (auto& [device, lane] : laneWalks_) {
        if (!lanes_->Busy(device))
            lane.state = LaneState::Done;
    }
    EndLanesWhenDone();
}

void TRequestCycle::EndLanesWhenDone() {
    if (!CycleBusy || lanes_->AnyBusy())
        return;
    for (const auto& [device, lane] : laneWalks_) {
        if (lane.state == LaneState::Running)
            return;
    }
    lanes_->Close();
    EndCycle(Mode::Walk);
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

void TRequestCycle::LogFrames(const FrameOrigin& origin, const RequestRunResult& run) {
    if (hooks_.logConnection && !run.session.isEmpty())
        hooks_.logConnection(origin, run.session);
    if (!DeviceAnswered(run.outcome))
        return;
    if (hooks_.logSentFrame)
        hooks_.logSentFrame(origin, run.sentFrame);
    // An exception's frame is followed by what it means: "(Exception 2: illegal data address)".
    if (hooks_.logReceivedFrame)
        hooks_.logReceivedFrame(origin, run.outcome == Outcome::Exception
                                            ? run.receivedFrame + QStringLiteral("  (") +
                                                  run.outcomeText + QLatin1Char(')')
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
