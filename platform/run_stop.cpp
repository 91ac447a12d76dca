#include "platform/run_stop.h"

namespace {

thread_local StopSignal* currentSignal = nullptr;

} // namespace

StopSignalScope::StopSignalScope(StopSignal& signal) : previous_(currentSignal) {
    currentSignal = &signal;
}

StopSignalScope::~StopSignalScope() {
    currentSignal = previous_;
}

StopSignal* CurrentStopSignal() {
    return currentSignal;
}

void ThrowIfStopped() {
    if (const StopSignal* signal = CurrentStopSignal(); signal && signal->Raised())
        throw RunStopped();
}
