#pragma once

#include "execution/request_cycle.h"

#include <QTimer>
#include <functional>
#include <memory>

// The cycle's one-shot tick on a QTimer of the event loop; at 0 ms it fires once the events
// pending then are processed.
class QtCycleTimer : public CycleTimer {
public:
    explicit QtCycleTimer(std::function<void()> tick);
    void Start(int intervalMs) override { timer_.start(intervalMs); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

// A factory of the timers above, as a session takes it.
std::unique_ptr<CycleTimer> MakeQtCycleTimer(std::function<void()> tick);
