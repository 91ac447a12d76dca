#include "platform/socket_wait.h"

#include "modbus_tcp/tcp_link.h"
#include "platform/event_pump.h"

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
    for (;;) {
        pollfd fd{socket, events, 0};
        const int ready = ::poll(&fd, 1, std::min(MsUntil(deadline), kWaitSliceMs));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            throw TcpLinkError(std::string("Wait failed: ") + std::strerror(errno));
        if (MsUntil(deadline) == 0)
            return false;
        PumpEvents();
    }
}
