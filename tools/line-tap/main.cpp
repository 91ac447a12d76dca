// A tap on a serial line made of pty pairs, for the tests and the screenshots:
//
//   line-tap MASTER_END DEVICE_END TAP_END [--turn-us US]
//
// Relays bytes between the master's end and the device's end, as the wire of a shared RS-485
// pair would, and copies every byte to TAP_END in the order and with the timing the line
// carried them, so a monitor listening at the tap's other end hears both sides. A pty passes a
// write at once, without a baud rate's timing: where the direction turns the relay waits US
// microseconds (default 12 000) after the last bytes, so an answer stands apart from its
// request by at least the line's silence. A read goes on whole, so the bytes of one write (a
// frame) stay together. Prints "ready" once relaying; ends on SIGTERM or when an end goes away.

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopping = 0;

int OpenRaw(const char* end, int flags) {
    const int fd = ::open(end, flags | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "line-tap: cannot open %s: %s\n", end, std::strerror(errno));
        std::exit(1);
    }
    termios line{};
    if (tcgetattr(fd, &line) == 0) {
        cfmakeraw(&line);
        tcsetattr(fd, TCSANOW, &line);
    }
    return fd;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns when an end goes away or a signal asks.
void Relay(int master, int device, int tap, std::int64_t turnUs) {
    std::array<std::uint8_t, 4096> buffer{};
    int lastFrom = -1;
    std::int64_t lastUs = 0;
    while (!stopping) {
        std::array<pollfd, 2> fds{{{master, POLLIN, 0}, {device, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR)
            return;
        for (const pollfd& end : fds) {
            if (!(end.revents & POLLIN)) {
                if (end.revents & (POLLHUP | POLLERR))
                    return;
                continue;
            }
            const ssize_t got = ::read(end.fd, buffer.data(), buffer.size());
            if (got <= 0)
                return;
            if (end.fd != lastFrom && lastFrom >= 0) {
                const std::int64_t waitUs = lastUs + turnUs - NowUs();
                if (waitUs > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
            }
            const auto count = static_cast<std::size_t>(got);
            if (!WriteAll(end.fd == master ? device : master, buffer.data(), count) ||
                !WriteAll(tap, buffer.data(), count))
                return;
            lastFrom = end.fd;
            lastUs = NowUs();
        }
    }
}

// The whole text as microseconds, 0 to 1 000 000: "12ms" or "abc" is no number.
std::optional<std::int64_t> ParseTurnUs(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || value < 0 || value > 1000000)
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::int64_t> turnUs = 12000;
    if (argc == 6 && std::strcmp(argv[4], "--turn-us") == 0)
        turnUs = ParseTurnUs(argv[5]);
    if ((argc != 4 && argc != 6) || !turnUs) {
        std::fprintf(stderr,
                     "usage: line-tap MASTER_END DEVICE_END TAP_END [--turn-us 0..1000000]\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { stopping = 1; });
    std::signal(SIGINT, [](int) { stopping = 1; });
    const int master = OpenRaw(argv[1], O_RDWR);
    const int device = OpenRaw(argv[2], O_RDWR);
    const int tap = OpenRaw(argv[3], O_WRONLY);
    std::printf("ready\n");
    std::fflush(stdout);
    Relay(master, device, tap, *turnUs);
    for (const int fd : {master, device, tap})
        ::close(fd);
    return 0;
}
