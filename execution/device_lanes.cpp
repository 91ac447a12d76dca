#include "execution/device_lanes.h"

#include "platform/run_stop.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

class TDeviceLanes::Lane {
public:
    struct Job {
        ExecutorRequest request;
        bool hexFrames = false;
        std::function<void(const RequestRunResult&)> handBack;
    };

    explicit Lane(std::unique_ptr<RequestExecutor> executor)
        : executor_(std::move(executor)), thread_([this] { Serve(); }) {}

    ~Lane() {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        stop_.Raise();
        wake_.notify_one();
        thread_.join();
    }

    void StopRun() { stop_.Raise(); }

    void Start(Job job) {
        {
            const std::lock_guard lock(mutex_);
            job_ = std::move(job);
        }
        wake_.notify_one();
    }

private:
    void Serve() {
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || job_; });
            if (quit_)
                return;
            Job job = std::move(*job_);
            job_.reset();
            lock.unlock();
            job.handBack(Run(job));
        }
    }

    RequestRunResult Run(const Job& job) {
        try {
            const StopSignalScope scope(stop_);
            return RunRequest(executor_.get(), job.request, job.hexFrames);
        } catch (const RunStopped&) {
            return StoppedRun();
        }
    }

    std::unique_ptr<RequestExecutor> executor_;
    StopSignal stop_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> job_;
    bool quit_ = false;
    // Last, so that it starts once the rest is made.
    std::thread thread_;
};

TDeviceLanes::TDeviceLanes(LaneExecutorFactory makeExecutor)
    : makeExecutor_(std::move(makeExecutor)), receiver_(std::make_unique<QObject>()),
      endsNotifier_(
          std::make_unique<QSocketNotifier>(endsWaiting_.Descriptor(), QSocketNotifier::Read)) {
    QObject::connect(endsNotifier_.get(), &QSocketNotifier::activated, receiver_.get(),
                     [this] { HandEndsBack(); });
}

// The lanes end before the receiver goes, so that no end is handed to a freed one.
TDeviceLanes::~TDeviceLanes() {
    lanes_.clear();
    endsNotifier_.reset();
    receiver_.reset();
}

void TDeviceLanes::Run(const QString& device, const ExecutorRequest& request, bool hexFrames,
                       RunDone done) {
    if (Busy(device))
        throw std::logic_error("A lane runs one request at a time");
    if (stopped_)
        throw std::logic_error("Stopped lanes take no request until they close");
    std::unique_ptr<Lane>& lane = lanes_[device];
    if (!lane)
        lane = std::make_unique<Lane>(makeExecutor_());
    busy_[device] = std::move(done);
    lane->Start({request, hexFrames,
                 [this, device](const RequestRunResult& run) { PostEnd(device, run); }});
}

// On a lane's thread: the end waits in the queue, and the owning thread is woken for it.
void TDeviceLanes::PostEnd(const QString& device, const RequestRunResult& run) {
    {
        const std::lock_guard lock(endsMutex_);
        ends_.emplace_back(device, run);
    }
    endsWaiting_.Raise();
}

// On the owning thread: every end waiting, in the order the lanes gave them.
void TDeviceLanes::HandEndsBack() {
    endsWaiting_.Clear();
    std::vector<std::pair<QString, RequestRunResult>> ends;
    {
        const std::lock_guard lock(endsMutex_);
        ends.swap(ends_);
    }
    for (const auto& [device, run] : ends) {
        const auto waiting = busy_.find(device);
        if (waiting == busy_.end())
            continue;
        const RunDone done = std::move(waiting->second);
        busy_.erase(waiting);
        done(run);
    }
}

bool TDeviceLanes::Busy(const QString& device) const {
    return busy_.contains(device);
}

void TDeviceLanes::StopRuns() {
    stopped_ = true;
    for (const auto& [device, lane] : lanes_)
        lane->StopRun();
}

void TDeviceLanes::After(int ms, std::function<void()> then) {
    QTimer::singleShot(ms, receiver_.get(), std::move(then));
}

void TDeviceLanes::Close() {
    if (AnyBusy())
        throw std::logic_error("Lanes close once none runs");
    lanes_.clear();
    stopped_ = false;
}
