#pragma once

#include "execution/request_executor.h"
#include "execution/request_run.h"
#include "platform/run_stop.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QObject;
class QSocketNotifier;

// Makes the executor of a new lane: a transport of its own, with a connection of its own.
using LaneExecutorFactory = std::function<std::unique_ptr<RequestExecutor>()>;

// Devices polled side by side: each device has a lane, a thread with an executor of its own,
// which runs one request at a time and hands what the run gave back to the thread that made
// the lanes: through a queue under a std::mutex, with an eventfd that only wakes that thread's
// event loop, so that nothing crosses threads unseen by the thread sanitizer. Nothing in a lane
// touches the request list, and its links wait in one poll, beside the lane's stop signal, without
// pumping the window's events.
class TDeviceLanes {
public:
    explicit TDeviceLanes(LaneExecutorFactory makeExecutor);
    // Stops the running requests and waits for their threads; their ends are not delivered.
    ~TDeviceLanes();
    TDeviceLanes(const TDeviceLanes&) = delete;
    TDeviceLanes& operator=(const TDeviceLanes&) = delete;

    using RunDone = std::function<void(const RequestRunResult& run)>;
    // Runs `request` in the lane of `device`, made at its first use; `done` follows on the
    // owning thread once the run ended. A lane that runs takes no second request.
    void Run(const QString& device, const ExecutorRequest& request, bool hexFrames, RunDone done);
    bool Busy(const QString& device) const;
    bool AnyBusy() const { return !busy_.empty(); }
    // Cuts the running requests short: their links stop waiting at once, and each hands back
    // a run marked `stopped`. A lane takes no request after it until `Close`.
    void StopRuns();
    // Calls `then` on the owning thread after `ms`, unless the lanes are freed first.
    void After(int ms, std::function<void()> then);
    // Ends every lane once none runs: their threads end and their connections close.
    void Close();

private:
    class Lane;
    LaneExecutorFactory makeExecutor_;
    void PostEnd(const QString& device, const RequestRunResult& run);
    void HandEndsBack();

    std::map<QString, std::unique_ptr<Lane>> lanes_;
    // The lanes that run, with what follows their end.
    std::map<QString, RunDone> busy_;
    bool stopped_ = false;
    // The context of what is handed back: freed with the lanes, so nothing arrives later.
    std::unique_ptr<QObject> receiver_;
    // The ends the lanes gave, until the owning thread takes them.
    std::mutex endsMutex_;
    std::vector<std::pair<QString, RequestRunResult>> ends_;
    WakeFlag endsWaiting_;
    std::unique_ptr<QSocketNotifier> endsNotifier_;
};
