#include "platform/line_listener.h"

#include "modbus_rtu/bus_monitor.h"
#include "modbus_rtu/serial_link.h"
#include "platform/port_claims.h"
#include "platform/tcp_serial_link.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netdb.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kStopCheckUs = 50000;

[[noreturn]] void Fail(const std::string& what) {
    throw SerialLinkError(what + ": " + std::strerror(errno));
}

struct ListenedRate {
    int baud;
    speed_t speed;
};

// Rates termios names: a listener sets the line up itself, without Qt's custom rates.
constexpr ListenedRate kListenedRates[] = {{1200, B1200},   {2400, B2400},     {4800, B4800},
                                           {9600, B9600},   {19200, B19200},   {38400, B38400},
                                           {57600, B57600}, {115200, B115200}, {230400, B230400}};

constexpr auto kListenedBauds = [] {
    std::array<int, std::size(kListenedRates)> bauds{};
    for (std::size_t at = 0; at < bauds.size(); ++at)
        bauds[at] = kListenedRates[at].baud;
    return bauds;
}();

speed_t Speed(int baud) {
    for (const ListenedRate& rate : kListenedRates) {
        if (rate.baud == baud)
            return rate.speed;
    }
    throw SerialLinkError("Listening takes " + std::to_string(kListenedBauds.front()) + " to " +
                          std::to_string(kListenedBauds.back()) + " baud, not " +
                          std::to_string(baud));
}

// Raw bytes in, nothing out: the line's rate, character size, parity and stop bits.
void SetUpLine(int fd, const SerialSettings& settings) {
    termios line{};
    if (tcgetattr(fd, &line) != 0)
        Fail("Cannot read the line settings of " + settings.Port);
    cfmakeraw(&line);
    const speed_t speed = Speed(BaudRateValue(settings));
    cfsetispeed(&line, speed);
    cfsetospeed(&line, speed);
    line.c_cflag |= CLOCAL | CREAD;
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    line.c_cflag |= kSizes[DataBitsValue(settings.DataBits) - 5];
    if (settings.StopBits != sbOneStopBit)
        line.c_cflag |= CSTOPB;
    switch (settings.Parity) {
    case prNone:
        break;
    case prOdd:
        line.c_cflag |= PARENB | PARODD;
        break;
    case prEven:
        line.c_cflag |= PARENB;
        break;
    case prMark:
        line.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case prSpace:
        line.c_cflag |= PARENB | CMSPAR;
        break;
    }
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &line) != 0)
        Fail("Cannot set up " + settings.Port);
}

int OpenSerial(const SerialSettings& settings) {
    const std::string path = PortDevicePath(settings.Port);
    // Read only: a listener never sends a byte.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        Fail("Cannot open " + path);
    try {
        SetUpLine(fd, settings);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

int ConnectStream(const TcpPortName& endpoint) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(endpoint.port);
    if (getaddrinfo(endpoint.host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        throw SerialLinkError("Cannot resolve host " + endpoint.host);
    int fd = -1;
    for (const addrinfo* entry = found; entry && fd < 0; entry = entry->ai_next) {
        fd = ::socket(entry->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, entry->ai_addr, entry->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0)
        Fail("Cannot connect to " + endpoint.host + ":" + port);
    return fd;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

const std::string kCaptureHeader = "# corvanel line capture, baud ";

} // namespace

std::span<const int> ListenedRates() {
    return kListenedBauds;
}

std::int64_t LineClockUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TLineListener::TLineListener(const SerialSettings& settings, std::int64_t silenceUs)
    : silenceUs_(silenceUs) {
    const std::optional<TcpPortName> endpoint = ParseTcpPortName(settings.Port);
    fd_ = endpoint ? ConnectStream(*endpoint) : OpenSerial(settings);
}

TLineListener::~TLineListener() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool TLineListener::Listen(std::int64_t untilUs, const std::function<bool()>& stop,
                           const LineBytes& bytes, const LineSilence& silence) {
    std::array<std::uint8_t, 4096> buffer{};
    std::optional<std::int64_t> lastRead;
    for (;;) {
        const std::int64_t now = LineClockUs();
        if (lastRead && now >= *lastRead + silenceUs_) {
            silence(*lastRead + silenceUs_);
            lastRead.reset();
            continue;
        }
        if (now >= untilUs || (stop && stop()))
            return true;
        const std::int64_t waitUs = std::min(
            {lastRead ? *lastRead + silenceUs_ - now : kStopCheckUs, kStopCheckUs, untilUs - now});
        const timespec wait{static_cast<time_t>(waitUs / 1000000),
                            static_cast<long>(waitUs % 1000000 * 1000)};
        pollfd fd{fd_, POLLIN, 0};
        const int ready = ::ppoll(&fd, 1, &wait, nullptr);
        if (ready < 0 && errno != EINTR)
            Fail("Wait failed");
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got > 0) {
            const std::int64_t readAt = LineClockUs();
            // Bytes that came just as the silence ran out follow it, as in a played capture.
            if (lastRead && readAt >= *lastRead + silenceUs_)
                silence(*lastRead + silenceUs_);
            lastRead = readAt;
            bytes(readAt, std::span(buffer).first(static_cast<std::size_t>(got)));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            // A closed stream, or a port whose other end went away.
            if (lastRead)
                silence(*lastRead + silenceUs_);
            return false;
        }
    }
}

bool TLineListener::Monitor(TBusMonitor& monitor, std::int64_t untilUs,
                            const std::function<bool()>& stop, const LineBytes& tap) {
    const bool stayed = Listen(
        untilUs, stop,
        [&](std::int64_t atUs, std::span<const std::uint8_t> bytes) {
            if (tap)
                tap(atUs, bytes);
            monitor.Feed(atUs, bytes);
        },
        [&monitor](std::int64_t atUs) { monitor.Silence(atUs); });
    monitor.Finish(LineClockUs());
    return stayed;
}

TLineCaptureWriter::TLineCaptureWriter(const std::string& path, int baud)
    : file_(std::fopen(path.c_str(), "w")) {
    if (!file_)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    std::fprintf(file_, "%s%d\n", kCaptureHeader.c_str(), baud);
}

TLineCaptureWriter::~TLineCaptureWriter() {
    std::fclose(file_);
}

void TLineCaptureWriter::Write(std::int64_t atUs, std::span<const std::uint8_t> bytes) {
    std::fprintf(file_, "%lld %s\n", static_cast<long long>(atUs), Hex(bytes).c_str());
}

int LineCaptureBaud(const std::string& path) {
    std::ifstream file(path);
    std::string first;
    if (!file || !std::getline(file, first) || !first.starts_with(kCaptureHeader))
        throw std::runtime_error(path + ": not a line capture");
    try {
        const int baud = std::stoi(first.substr(kCaptureHeader.size()));
        if (baud > 0)
            return baud;
    } catch (const std::exception&) {
    }
    throw std::runtime_error(path + ":1: no baud rate");
}

std::int64_t ReplayLineCapture(const std::string& path, const LineBytes& bytes,
                               const LineSilence& silence) {
    const std::int64_t silenceUs = FrameSilenceUs(LineCaptureBaud(path));
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    std::optional<std::int64_t> lastRead;
    for (int number = 2; std::getline(file, line); ++number) {
        long long atUs = 0;
        char hex[2 * 4096 + 1] = {};
        if (std::sscanf(line.c_str(), "%lld %8192s", &atUs, hex) != 2 || std::strlen(hex) % 2)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": not a read");
        std::vector<std::uint8_t> read;
        for (std::size_t at = 0; hex[at]; at += 2) {
            unsigned value = 0;
            if (std::sscanf(hex + at, "%2x", &value) != 1)
                throw std::runtime_error(path + ":" + std::to_string(number) + ": not hex");
            read.push_back(static_cast<std::uint8_t>(value));
        }
        if (lastRead && atUs >= *lastRead + silenceUs)
            silence(*lastRead + silenceUs);
        bytes(atUs, read);
        lastRead = atUs;
    }
    if (!lastRead)
        return 0;
    silence(*lastRead + silenceUs);
    return *lastRead + silenceUs;
}
