#pragma once

#include "execution/transport_kind.h"
#include "requests/request_table.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The transport of the main tab with this index: 0 "Modbus IP", 1 "Modbus Serial", 2 "About".
TransportKind TransportForTab(int tabIndex);

// One transport's executor as the cycle sees it: run one request, then tell its outcome text
// and the frames of the exchange.
class RequestExecutor {
public:
    struct Request {
        int function = -1; // position of the function code, -1 when unknown
        QString ip;
        int port = 0;
        int slave = 0;
        int address = 0;
        int length = 0;
        float value = 0;
    };

    virtual ~RequestExecutor() = default;
    // Returns the outcome code and fills `answer`; a failing connection or port may throw.
    virtual int Execute(const Request& request, QString& answer) = 0;
    virtual QString OutcomeText() const = 0;
    virtual QString SentFrameText(bool hex) const = 0;
    virtual QString ReceivedFrameText(bool hex) const = 0;
};

// A one-shot timer of the cycle; the program arms a 100 ms QTimer, tests fire ticks by hand.
class CycleTimer {
public:
    virtual ~CycleTimer() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

// What the cycle shows: captions, enabled states, the status text, and what it reads from the
// window (the two check boxes and the main tab).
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
    virtual int MainTabIndex() const = 0;
};

// The services a run reports to.
struct RequestCycleHooks {
    // New `LAST_CHANGE` from the new answer, the previous answer and the previous stamps.
    std::function<QString(const QString& newData, const QString& oldData, const QString& oldStamps)>
        trackChanges;
    std::function<void()> refreshResultTable;
    std::function<void(const QString&)> logSentFrame;
    std::function<void(const QString&)> logReceivedFrame;
    // After each store into the current record: "executing", then the outcome.
    std::function<void()> recordChanged;
    // After every run, with the index of the record that ran.
    std::function<void(int index)> runFinished;
    // Milliseconds of the local wall clock.
    std::function<qint64()> clock;
    // Lets the window see a click on "Stop" made during the run.
    std::function<void()> processEvents;
};

// "%ds %dms"; whole seconds stay whole (61 500 ms read "61s 500ms").
QString ResponseTimeText(qint64 elapsedMs);

// Runs the current request, or every request in turn, once or in a loop, through the executor
// of the active transport, and stores what came back in the record.
class TRequestCycle {
public:
    TRequestCycle(TRequestTable& table, RequestCycleView& view, RequestCycleHooks hooks,
                  std::unique_ptr<CycleTimer> requestTimer,
                  std::unique_ptr<CycleTimer> requestAllTimer);

    void SetExecutor(TransportKind kind, RequestExecutor* executor);

    void RequestBtnClick();
    void RequestAllBtnClick();
    void RequestTimerTimer();
    void RequestAllTimerTimer();
    bool RunCurrentRequest();
    int ExecuteRequest(const RequestExecutor::Request& request, QString& answer);
    QString OutcomeText() const;
    void ShowStatus(const QString& text);
    void DatabaseAfterScroll();
    void ApplicationEventsIdle();
    TransportKind ActiveTransport() const;

    bool StopRequested = false;
    bool CycleBusy = false;
    bool IdleSeen = false;
    bool LoadingRequests = false;

private:
    enum class Mode { Single, Walk };

    void Click(Mode mode);
    void Tick(Mode mode);
    bool GoOn(Mode mode);
    void EndCycle(Mode mode);
    void LockControls(Mode mode, bool locked);
    void SetCaption(Mode mode, const QString& caption);
    const QString& Caption(Mode mode) const;
    CycleTimer& Timer(Mode mode);
    RequestExecutor* ActiveExecutor() const;
    RequestExecutor::Request ReadRequest() const;
    void StoreOutcome(int outcome, const QString& answer, const QString& oldData,
                      const QString& oldStamps, qint64 elapsedMs);
    void LogFrames(const RequestExecutor& executor);
    void RecordChanged();

    TRequestTable& table_;
    RequestCycleView& view_;
    RequestCycleHooks hooks_;
    std::unique_ptr<CycleTimer> requestTimer_;
    std::unique_ptr<CycleTimer> requestAllTimer_;
    RequestExecutor* tcpExecutor_ = nullptr;
    RequestExecutor* serialExecutor_ = nullptr;
    QString requestCaption_;
    QString requestAllCaption_;
    // The message of an error of the connection layer in the last run: that run's outcome text.
    std::optional<QString> runError_;
};
