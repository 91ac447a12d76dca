#pragma once

#include "execution/device_lanes.h"
#include "execution/request_executor.h"
#include "execution/request_run.h"
#include "execution/walk_tally.h"
#include "platform/run_stop.h"
#include "platform/transport_kind.h"
#include "requests/request_table.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The first tick of a cycle comes this long after the click; the wait between two runs is the
// view's poll interval, 100 ms unless the user set another.
inline constexpr int kFirstTickMs = 100;

// A one-shot timer of the cycle; the program arms a QTimer, tests fire ticks by hand.
class CycleTimer {
public:
    virtual ~CycleTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
};

// What the cycle shows: captions, enabled states, the status text, and what it reads from the
// window (the two check boxes and the transport of the main tab).
class RequestCycleView {
public:
    virtual ~RequestCycleView() = default;
    virtual void SetRequestCaption(const QString& caption) = 0;
    virtual void SetRequestAllCaption(const QString& caption) = 0;
    virtual void SetRequestEnabled(bool enabled) = 0;
    virtual void SetRequestAllEnabled(bool enabled) = 0;
    // The list, file, transfer, scan and setup buttons and `LoopCB`, locked while a cycle runs.
    virtual void SetCycleLockedControlsEnabled(bool enabled) = 0;
    virtual void SetDebugCheckEnabled(bool enabled) = 0;
    virtual void ShowStatus(const QString& text) = 0;
    virtual bool LoopChecked() const = 0;
    virtual bool HexChecked() const = 0;
    virtual TransportKind ActiveTransport() const = 0;
    // The wait between two runs, in ms; 0 runs the next request as soon as the window's
    // pending events are done.
    virtual int PollIntervalMs() const { return kFirstTickMs; }
    // "Request all" keeps the user's selection: the walk goes down the list by its own
    // position and leaves the cursor where the user put it. Read when a walk starts.
    virtual bool KeepSelectionChecked() const { return false; }
    // With "Loop", how many passes each device makes when its requests run side by side; 0 is
    // no limit.
    virtual int PassLimit() const { return 0; }
};

// The services a run reports to.
struct RequestCycleHooks {
    // New `LAST_CHANGE` of `record` (the record that ran, as it stands before the store) from
    // the new answer, the previous answer and the previous stamps.
    std::function<QString(const TRequestRecord& record, const QString& newData,
                          const QString& oldData, const QString& oldStamps)>
        trackChanges;
    std::function<void()> refreshResultTable;
    // Each with the device and request the frames belong to.
    std::function<void(const FrameOrigin& origin, const QString& text)> logSentFrame;
    std::function<void(const FrameOrigin& origin, const QString& text)> logReceivedFrame;
    // The protocol and cipher of a TLS connection a run made, before its frames.
    std::function<void(const FrameOrigin& origin, const QString& text)> logConnection;
    // After each store into the record that runs: "executing", then the outcome.
    std::function<void()> recordChanged;
    // After every run, with the index of the record that ran, unless it was deleted meanwhile.
    std::function<void(int index)> runFinished;
    // After every run, also of a record deleted meanwhile: its key, the record as it stood when
    // the run started, and what the run gave.
    std::function<void(TRequestTable::RecordKey key, const TRequestRecord& asked,
                       const RequestRunResult& run)>
        runEnded;
    // After the last tick of a cycle, once the buttons are back.
    std::function<void()> cycleEnded;
    // Milliseconds of the local wall clock.
    RunClock clock;
    // Lets the window see a click on "Stop" made during the run.
    std::function<void()> processEvents;
};

// "Request all" with every device polled side by side: whether the setup asks for it, read at
// the click, and how a lane's executor is made.
struct SideBySidePolling {
    std::function<bool()> wanted;
    LaneExecutorFactory makeExecutor;
};

// Runs the current request, or every request in turn, once or in a loop, through the executor
// of the active transport, and stores what came back in the record. Window events run while a
// request waits for its device, so each run pins its record (by key), its transport and its
// executor when it starts: the answer lands in the record that asked for it. Side by side,
// "Request all" walks each device's requests in list order in a lane of its own, and the
// cursor stays where the user put it.
class TRequestCycle {
public:
    TRequestCycle(TRequestTable& table, RequestCycleView& view, RequestCycleHooks hooks,
                  std::unique_ptr<CycleTimer> requestTimer,
                  std::unique_ptr<CycleTimer> requestAllTimer);

    // The executor that runs on the tab of `kind`; "About" has none.
    void SetExecutor(TransportKind kind, RequestExecutor* executor);
    // How the tab of `kind` polls its devices side by side; without it, one after another.
    void SetSideBySide(TransportKind kind, SideBySidePolling polling);

    void RequestBtnClick();
    // Asks the cycle to end and cuts its running requests short: a run waiting for its device
    // ends at once and leaves its record as it was, "Stopped" in the status bar.
    void Stop();
    void RequestAllBtnClick();
    void RequestTimerTimer();
    void RequestAllTimerTimer();
    bool RunCurrentRequest();
    // Runs the record of `key` as the current one would run, wherever the cursor stands and
    // without moving it; false, and nothing run, when no record has that key.
    bool RunRecord(TRequestTable::RecordKey key);
    // The outcome text of the last run, from the executor that ran it; empty before any run
    // and for a run on "About".
    QString OutcomeText() const;
    // What the last run gave; none before any run and when the record to run was gone.
    const std::optional<RequestRunResult>& LastRun() const { return lastRun_; }
    void ShowStatus(const QString& text);
    void DatabaseAfterScroll();
    void ApplicationEventsIdle();
    TransportKind ActiveTransport() const;
    // A cycle was started and has not ended, its first tick possibly still to come: its
    // link may be in use, and its runs store into the list.
    bool Running() const;
    // A run waits for its device on this thread, pumping events: whatever asked from within
    // them can only end once they return to it.
    bool RunWaitsHere() const { return runWaitsHere_; }

    bool StopRequested = false;
    bool CycleBusy = false;
    bool IdleSeen = false;
    bool LoadingRequests = false;

private:
    enum class Mode { Single, Walk };

    // Where a walk stands in the list: the position of its next record; and the record it
    // runs now, where that stood, and the record after it then, which takes its place when it
    // is deleted during its wait.
    struct WalkPlace {
        int position = 0;
        TRequestTable::RecordKey ranKey = 0;
        int ranIndex = 0;
        TRequestTable::RecordKey followerKey = 0;

        // Pinned before the wait, in which the list may change.
        void Pin(const TRequestTable& table, int index);
        // Next is the record after the one that ran, wherever inserts and deletes during the
        // wait put it; when the one that ran is gone, the record that took its place.
        void Advance(const TRequestTable& table);
    };

    // A run from its start to its end: what was asked, pinned when it started.
    struct StartedRun {
        TRequestTable::RecordKey key = 0;
        TRequestRecord asked;
        ExecutorRequest request;
        QString oldData;
        FrameOrigin origin;
    };

    // A device's walk when devices are polled side by side. Empty: the list had no request of
    // the device when the lane looked for its next one; a later pass may find one again.
    enum class LaneState { Running, Empty, Done };
    struct LaneWalk {
        WalkPlace place;
        int passes = 0;
        LaneState state = LaneState::Running;
    };

    void Click(Mode mode);
    void Tick(Mode mode);
    void FollowKeepSelection();
    bool GoOn(Mode mode);
    bool WalkPositionInList();
    void EndCycle(Mode mode);
    void ShowRunStatus(bool ok);
    // `executor` runs it, and names the device its frames go to.
    std::optional<StartedRun> StartRun(TRequestTable::RecordKey key,
                                       const RequestExecutor* executor);
    void EndRun(const StartedRun& started, const RequestRunResult& run, bool pumpEvents);
    // A run cut short: its record gets back the outcome it had, and nothing counts the run.
    void EndStoppedRun(const StartedRun& started);
    bool SideBySideWanted(TransportKind transport) const;
    void StartLanes();
    void StartNewLanes();
    void RunLane(const QString& device);
    std::optional<int> NextLaneRecord(const QString& device, LaneWalk& lane);
    std::optional<int> DeviceRecordFrom(const QString& device, int position) const;
    void LaneRunEnded(const QString& device, const StartedRun& started,
                      const RequestRunResult& run);
    void StopLanes();
    void EndLanesWhenDone();
    void LockControls(Mode mode, bool locked);
    void SetCaption(Mode mode, const QString& caption);
    const QString& Caption(Mode mode) const;
    CycleTimer& Timer(Mode mode);
    RequestExecutor* ExecutorFor(TransportKind transport) const;
    void MarkExecuting(TRequestTable::RecordKey key);
    void StoreOutcome(TRequestTable::RecordKey key, const RequestRunResult& run,
                      const QString& oldData);
    void LogFrames(const FrameOrigin& origin, const RequestRunResult& run);
    void RecordChanged();

    TRequestTable& table_;
    RequestCycleView& view_;
    RequestCycleHooks hooks_;
    std::unique_ptr<CycleTimer> requestTimer_;
    std::unique_ptr<CycleTimer> requestAllTimer_;
    std::map<TransportKind, RequestExecutor*> executors_;
    std::map<TransportKind, SideBySidePolling> sideBySide_;
    QString requestCaption_;
    QString requestAllCaption_;
    std::optional<RequestRunResult> lastRun_;
    // Raised by Stop: what the runs on this thread wait on beside their device.
    StopSignal runStop_;
    bool runWaitsHere_ = false;
    // A run of the walk was cut short by Stop.
    bool runCutShort_ = false;
    // The walk that keeps the selection (read at its click and before each run), and where it
    // stands in the list.
    bool walkKeepsSelection_ = false;
    WalkPlace walk_;
    // How the runs of the walk ended, told when it ends.
    TWalkTally walkTally_;
    // The walk side by side, pinned at its click: its transport, its frame notation and the
    // walk of each device.
    std::optional<TransportKind> sideBySideTransport_;
    bool lanesHexFrames_ = false;
    std::map<QString, LaneWalk> laneWalks_;
    // Last: freed first, it waits for the lanes' running requests and drops what they give.
    std::unique_ptr<TDeviceLanes> lanes_;
};
