#pragma once

#include <chrono>

// Waiting on a non-blocking socket as every link on one does: asleep in poll for at most
// kWaitSliceMs at a time, pumping events between slices.

// Milliseconds from now to `deadline`, 0 once it passed.
int MsUntil(std::chrono::steady_clock::time_point deadline);

// Sleeps until `socket` is ready for `events` (poll's) or `timeoutMs` passed; true when ready.
// A failing poll throws TcpLinkError.
bool WaitForSocket(int socket, short events, int timeoutMs);
