#include "platform/event_pump.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {
struct InstalledPump {
    EventPump pump;
    std::thread::id owner;
};

InstalledPump& CurrentPump() {
    static InstalledPump installed;
    return installed;
}
} // namespace

void SetEventPump(EventPump pump) {
    CurrentPump() = {std::move(pump), std::this_thread::get_id()};
}

bool PumpsEvents() {
    const InstalledPump& installed = CurrentPump();
    return installed.pump && installed.owner == std::this_thread::get_id();
}

void PumpEvents() {
    if (PumpsEvents())
        CurrentPump().pump();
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
