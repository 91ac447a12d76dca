#include "execution/device_lanes.h"

#include "platform/run_stop.h"

#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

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
    : makeExecutor_(std::move(makeExecutor)), receiver_(std::make_unique<QObject>()) {}

// The lanes end before the receiver goes, so that no end is handed to a freed one.
TDeviceLanes::~TDeviceLanes() {
    lanes_.clear();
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
    busy_.insert(device);
    QObject* receiver = receiver_.get();
    lane->Start({request, hexFrames,
                 [this, receiver, device, done = std::move(done)](const RequestRunResult& run) {
                     QMetaObject::invokeMethod(
                         receiver,
                         [this, device, done, run] {
                             busy_.erase(device);
                             done(run);
                         },
                         Qt::QueuedConnection);
                 }});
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
