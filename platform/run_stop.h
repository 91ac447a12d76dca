#pragma once

#include "platform/wake_flag.h"

#include <stdexcept>

// A run on a device worker is cut short by "Stop" or by closing the window: its worker raises
// the stop signal its links wait on beside the device, and the wait ends at once with RunStopped
// rather than at the end of its time-out.
using StopSignal = WakeFlag;

// While it lives, the links of this thread wait on `signal` as well as on their device.
class StopSignalScope {
public:
    explicit StopSignalScope(StopSignal& signal);
    ~StopSignalScope();
    StopSignalScope(const StopSignalScope&) = delete;
    StopSignalScope& operator=(const StopSignalScope&) = delete;

private:
    StopSignal* previous_;
};

// The signal of this thread's scope; none outside a worker's run.
StopSignal* CurrentStopSignal();

// A link's wait ended because its run was stopped: not the device's doing, so no outcome of it.
class RunStopped : public std::runtime_error {
public:
    RunStopped() : std::runtime_error("Stopped") {}
};

// For a link that waits in slices of its own: throws RunStopped when this thread's run was
// stopped.
void ThrowIfStopped();
