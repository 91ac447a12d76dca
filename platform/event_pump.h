#pragma once

#include <functional>

// A link that waits for a device calls the pump between its wait slices so that a window can
// repaint and see a click on "Stop". The command line leaves it a no-op, the desktop program
// installs event processing. Only the thread that installed the pump runs it: a link waiting
// in a lane of devices polled side by side just waits.
using EventPump = std::function<void()>;

void SetEventPump(EventPump pump);
void PumpEvents();
// Whether PumpEvents pumps on this thread: a pump is installed, by this thread.
bool PumpsEvents();

// The longest a link sleeps in the kernel before it pumps events again.
inline constexpr int kWaitSliceMs = 50;

// Waits `ms` milliseconds without spinning, pumping events at least every kWaitSliceMs.
void PausePumping(int ms);
