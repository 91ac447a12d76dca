#include "platform/event_pump.h"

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
