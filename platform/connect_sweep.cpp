#include "platform/connect_sweep.h"

#include "platform/event_pump.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct PendingConnect {
    std::size_t index;
    int socket;
    Clock::time_point deadline;
};

// Starts a connect; a socket still connecting, or -1 when the attempt ended at once (its
// outcome is then in `accepted`).
int StartConnect(std::uint32_t address, std::uint16_t port, bool& accepted) {
    accepted = false;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        accepted = true;
    } else if (errno == EINPROGRESS) {
        return socket;
    }
    ::close(socket);
    return -1;
}

bool ConnectSucceeded(int socket) {
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

int SliceMs(const std::vector<PendingConnect>& pending) {
    Clock::time_point first = pending.front().deadline;
    for (const PendingConnect& connect : pending)
        first = std::min(first, connect.deadline);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, kWaitSliceMs));
}

class Sweep {
public:
    Sweep(std::span<const std::uint32_t> addresses, std::uint16_t port, int timeoutMs,
          int maxInFlight)
        : addresses_(addresses), port_(port), timeout_(std::chrono::milliseconds(timeoutMs)),
          maxInFlight_(std::max(maxInFlight, 1)) {
        result_.accepted.assign(addresses.size(), false);
    }
    ~Sweep() {
        for (const PendingConnect& connect : pending_)
            ::close(connect.socket);
    }
    Sweep(const Sweep&) = delete;
    Sweep& operator=(const Sweep&) = delete;

    ConnectSweepResult Run(const std::function<bool()>& stopRequested) {
        for (StartMore(); !pending_.empty(); StartMore()) {
            WaitOnce();
            if (stopRequested && stopRequested()) {
                result_.stopped = true;
                break;
            }
        }
        return result_;
    }

private:
    void StartMore() {
        while (next_ < addresses_.size() && pending_.size() < maxInFlight_) {
            bool accepted = false;
            const int socket = StartConnect(addresses_[next_], port_, accepted);
            if (socket >= 0)
                pending_.push_back({next_, socket, Clock::now() + timeout_});
            else
                result_.accepted[next_] = accepted;
            ++next_;
            result_.peakInFlight =
                std::max(result_.peakInFlight, static_cast<int>(pending_.size()));
        }
    }

    // One poll over every pending connect; settles those that ended or ran out of time.
    void WaitOnce() {
        std::vector<pollfd> fds;
        for (const PendingConnect& connect : pending_)
            fds.push_back({connect.socket, POLLOUT, 0});
        const int ready = ::poll(fds.data(), fds.size(), SliceMs(pending_));
        const Clock::time_point now = Clock::now();
        std::vector<PendingConnect> still;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const PendingConnect& connect = pending_[i];
            if (ready > 0 && fds[i].revents != 0)
                result_.accepted[connect.index] = ConnectSucceeded(connect.socket);
            else if (now < connect.deadline) {
                still.push_back(connect);
                continue;
            }
            ::close(connect.socket);
        }
        pending_ = std::move(still);
        PumpEvents();
    }

    std::span<const std::uint32_t> addresses_;
    std::uint16_t port_;
    Clock::duration timeout_;
    std::size_t maxInFlight_;
    std::size_t next_ = 0;
    std::vector<PendingConnect> pending_;
    ConnectSweepResult result_;
};

} // namespace

ConnectSweepResult SweepConnections(std::span<const std::uint32_t> addresses, std::uint16_t port,
                                    int timeoutMs, int maxInFlight,
                                    const std::function<bool()>& stopRequested) {
    Sweep sweep(addresses, port, timeoutMs, maxInFlight);
    return sweep.Run(stopRequested);
}
