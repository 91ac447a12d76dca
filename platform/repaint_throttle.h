#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// Runs can end thousands of times a second; a window repaints at most every `kRepaintGapMs`.
// Asked to refresh, the throttle refreshes at once when its last refresh is that old, and
// otherwise once at the end of the gap, so the newest state always shows. While `coalescing`
// says no (no cycle runs), every request refreshes at once, as without a throttle.
class TRepaintThrottle {
public:
    static constexpr int kRepaintGapMs = 33;

    // Monotonic milliseconds.
    using Clock = std::function<qint64()>;
    // Arranges one call of `Due` after the given milliseconds.
    using Schedule = std::function<void(int delayMs)>;

    // On the steady clock, with a timer of its own for the late refresh.
    explicit TRepaintThrottle(std::function<void()> refresh);
    TRepaintThrottle(std::function<void()> refresh, Clock clock, Schedule schedule);
    ~TRepaintThrottle();
    TRepaintThrottle(const TRepaintThrottle&) = delete;
    TRepaintThrottle& operator=(const TRepaintThrottle&) = delete;

    // Unset, requests are never held back.
    std::function<bool()> coalescing;

    // The state changed: refresh now or at the end of the gap.
    void Request();
    // A held-back refresh, now; nothing when none is waiting.
    void Flush();
    // The scheduled moment came.
    void Due();
    bool Pending() const { return pending_; }

private:
    void RefreshNow();

    std::function<void()> refresh_;
    Clock clock_;
    Schedule schedule_;
    std::unique_ptr<QTimer> timer_;
    std::optional<qint64> lastRefresh_;
    bool pending_ = false;
    bool scheduled_ = false;
};
