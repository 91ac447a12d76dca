#include "platform/repaint_throttle.h"

#include <QElapsedTimer>
#include <QTimer>

TRepaintThrottle::TRepaintThrottle(std::function<void()> refresh)
    : refresh_(std::move(refresh)), timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Due(); });
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    clock_ = [steady] { return steady->elapsed(); };
    schedule_ = [this](int delayMs) { timer_->start(delayMs); };
}

TRepaintThrottle::TRepaintThrottle(std::function<void()> refresh, Clock clock, Schedule schedule)
    : refresh_(std::move(refresh)), clock_(std::move(clock)), schedule_(std::move(schedule)) {}

TRepaintThrottle::~TRepaintThrottle() = default;

void TRepaintThrottle::Request() {
    pending_ = true;
    if (!coalescing || !coalescing()) {
        RefreshNow();
        return;
    }
    const qint64 now = clock_();
    const qint64 since = lastRefresh_ ? now - *lastRefresh_ : kRepaintGapMs;
    if (since >= kRepaintGapMs) {
        RefreshNow();
        return;
    }
    if (!scheduled_) {
        scheduled_ = true;
        schedule_(static_cast<int>(kRepaintGapMs - since));
    }
}

void TRepaintThrottle::Flush() {
    if (pending_)
        RefreshNow();
}

// A refresh since the moment was set (a request that came once the gap had passed, while a
// busy loop held the timer back) moves the moment to the end of its own gap.
void TRepaintThrottle::Due() {
    scheduled_ = false;
    if (!pending_)
        return;
    const qint64 since = lastRefresh_ ? clock_() - *lastRefresh_ : kRepaintGapMs;
    if (since < kRepaintGapMs) {
        scheduled_ = true;
        schedule_(static_cast<int>(kRepaintGapMs - since));
        return;
    }
    RefreshNow();
}

void TRepaintThrottle::RefreshNow() {
    // Cleared first: the refresh may change the state again, which asks anew.
    pending_ = false;
    lastRefresh_ = clock_();
    refresh_();
}
