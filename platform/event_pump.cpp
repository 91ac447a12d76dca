#include "platform/event_pump.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {
EventPump& CurrentPump() {
    static EventPump pump;
    return pump;
}
} // namespace

void SetEventPump(EventPump pump) {
    CurrentPump() = std::move(pump);
}

void PumpEvents() {
    if (const EventPump& pump = CurrentPump())
        pump();
}

void PausePumping(int ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        std::this_thread::sleep_for(
            std::min<Clock::duration>(end - now, std::chrono::milliseconds(kWaitSliceMs)));
        PumpEvents();
    }
}
