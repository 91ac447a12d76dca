#pragma once

#include "execution/request_cycle.h"

#include <QTimer>
#include <functional>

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
