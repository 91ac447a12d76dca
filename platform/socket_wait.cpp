#include "platform/socket_wait.h"

#include "modbus_tcp/tcp_link.h"
#include "platform/event_pump.h"
#include "platform/run_stop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>

int MsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

bool WaitForSocket(int socket, short events, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const StopSignal* stop = CurrentStopSignal();
    // A thread that pumps the window's events sleeps in slices; any other sleeps once.
    const bool pumping = PumpsEvents();
    for (;;) {
        pollfd fds[2] = {{socket, events, 0}, {stop ? stop->Descriptor() : -1, POLLIN, 0}};
        const int sleepMs = pumping ? std::min(MsUntil(deadline), kWaitSliceMs) : MsUntil(deadline);
        const int ready = ::poll(fds, stop ? 2 : 1, sleepMs);
        if (ready < 0 && errno != EINTR)
            throw TcpLinkError(std::string("Wait failed: ") + std::strerror(errno));
        if (ready > 0 && stop && fds[1].revents != 0)
            throw RunStopped();
        if (ready > 0)
            return true;
        if (MsUntil(deadline) == 0)
            return false;
        PumpEvents();
    }
}
