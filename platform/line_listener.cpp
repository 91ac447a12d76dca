#include "platform/line_listener.h"

#include "modbus_rtu/bus_monitor.h"
#include "modbus_rtu/serial_link.h"
#include "platform/file_read.h"
#include "platform/port_claims.h"
#include "platform/tcp_serial_link.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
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

// The most bytes one read of a line takes, and so the most one line of a capture holds.
constexpr std::size_t kMaxReadBytes = 4096;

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

// The longest line of a capture: a time, a space and the hex of the longest read.
constexpr std::size_t kMaxCaptureLine = 20 + 1 + 2 * kMaxReadBytes;

// A capture's times are the wall clock's microseconds: a time past the year 9999 is no date, and
// with times that never go back, it keeps every sum of the monitor's within 64 bits.
constexpr std::int64_t kLatestCaptureUs = 253402300799999999;

// Opens a capture; a pipe would wait for a writer and a device be read for ever.
std::ifstream OpenCapture(const std::string& path) {
    if (const std::optional<QString> refusal = NotARegularFile(QFile::decodeName(path.c_str())))
        throw std::runtime_error(refusal->toStdString());
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    return file;
}

// The next line of `file` without its line end (a "\r" before it too, from an editor), read no
// further than one character past the longest line; false at the end of the file.
bool NextCaptureLine(std::istream& file, std::string& line) {
    line.clear();
    std::streambuf& in = *file.rdbuf();
    bool any = false;
    for (auto c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
        if (line.size() > kMaxCaptureLine)
            break;
    }
    if (line.ends_with('\r'))
        line.pop_back();
    return any;
}

// The rate of the first line, "# corvanel line capture, baud B".
int ReadCaptureHeader(std::istream& file, const std::string& path) {
    std::string first;
    if (!NextCaptureLine(file, first) || !first.starts_with(kCaptureHeader))
        throw std::runtime_error(path + ": not a line capture");
    const std::string_view digits = std::string_view(first).substr(kCaptureHeader.size());
    int baud = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), baud);
    if (error != std::errc() || end != digits.data() + digits.size() || baud <= 0)
        throw std::runtime_error(path + ":1: no baud rate");
    return baud;
}

// Why a line of a capture cannot be played whole.
struct LineRefusal {
    std::string why;
};

struct CaptureRead {
    std::int64_t atUs = 0;
    std::vector<std::uint8_t> bytes;
};

// Microseconds in digits alone, from `earliestUs` (the read before) to the latest date.
std::int64_t ReadCaptureTime(std::string_view text, std::int64_t earliestUs) {
    const std::string shown(text);
    if (text.starts_with('-'))
        throw LineRefusal{"negative time " + shown};
    std::int64_t atUs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), atUs);
    if (text.empty() || end != text.data() + text.size())
        throw LineRefusal{"time '" + shown + "' is no count of microseconds"};
    if (error != std::errc() || atUs > kLatestCaptureUs)
        throw LineRefusal{"time " + shown + " out of range (0 to " +
                          std::to_string(kLatestCaptureUs) + ")"};
    if (atUs < earliestUs)
        throw LineRefusal{"time " + shown + " is before the previous read's " +
                          std::to_string(earliestUs)};
    return atUs;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::vector<std::uint8_t> ReadCaptureBytes(std::string_view hex) {
    if (const std::size_t space = hex.find(' '); space != std::string_view::npos)
        throw LineRefusal{"text after the bytes: '" + std::string(hex.substr(space + 1)) + "'"};
    if (hex.empty())
        throw LineRefusal{"no bytes"};
    if (hex.size() > 2 * kMaxReadBytes)
        throw LineRefusal{"more than " + std::to_string(kMaxReadBytes) + " bytes in one read"};
    if (hex.size() % 2 != 0)
        throw LineRefusal{"an odd count of hex digits"};
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        const int high = HexDigit(hex[at]);
        const int low = HexDigit(hex[at + 1]);
        if (high < 0 || low < 0)
            throw LineRefusal{"'" + std::string(hex.substr(at, 2)) + "' is not hex"};
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// "MICROSECONDS HEX", a read no earlier than `earliestUs`.
CaptureRead ReadCaptureLine(std::string_view line, std::int64_t earliestUs) {
    if (line.size() > kMaxCaptureLine)
        throw LineRefusal{"too long: a read holds at most " + std::to_string(kMaxReadBytes) +
                          " bytes"};
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        throw LineRefusal{"not a read (MICROSECONDS HEX)"};
    return {ReadCaptureTime(line.substr(0, space), earliestUs),
            ReadCaptureBytes(line.substr(space + 1))};
}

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
    std::array<std::uint8_t, kMaxReadBytes> buffer{};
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
    std::ifstream file = OpenCapture(path);
    return ReadCaptureHeader(file, path);
}

std::int64_t ReplayLineCapture(const std::string& path, const LineBytes& bytes,
                               const LineSilence& silence) {
    std::ifstream file = OpenCapture(path);
    const std::int64_t silenceUs = FrameSilenceUs(ReadCaptureHeader(file, path));
    std::optional<std::int64_t> lastRead;
    std::string line;
    for (int number = 2; NextCaptureLine(file, line); ++number) {
        CaptureRead read;
        try {
            read = ReadCaptureLine(line, lastRead.value_or(0));
        } catch (const LineRefusal& refusal) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + refusal.why);
        }
        if (lastRead && read.atUs >= *lastRead + silenceUs)
            silence(*lastRead + silenceUs);
        bytes(read.atUs, read.bytes);
        lastRead = read.atUs;
    }
    if (!lastRead)
        return 0;
    silence(*lastRead + silenceUs);
    return *lastRead + silenceUs;
}
