#pragma once

#include <chrono>

// Waiting on a non-blocking socket as every link on one does: in one poll for the whole time-out,
// beside the run's stop signal when it has one; on the thread that pumps the window's events,
// for at most kWaitSliceMs at a time, pumping between slices.

// Milliseconds from now to `deadline`, 0 once it passed.
int MsUntil(std::chrono::steady_clock::time_point deadline);

// Sleeps until `socket` is ready for `events` (poll's) or `timeoutMs` passed; true when ready.
// A failing poll throws TcpLinkError; the thread's stop signal raised, RunStopped.
bool WaitForSocket(int socket, short events, int timeoutMs);
