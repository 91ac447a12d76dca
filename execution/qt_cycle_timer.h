#pragma once

#include "execution/request_cycle.h"

#include <QTimer>
#include <functional>

// The cycle's one-shot 100 ms tick on a QTimer of the event loop.
class QtCycleTimer : public CycleTimer {
public:
    explicit QtCycleTimer(std::function<void()> tick, int intervalMs = 100);
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};
