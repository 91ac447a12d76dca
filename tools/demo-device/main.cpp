// A Modbus slave on libmodbus for the demo and the tests.
//
//   demo-device --tcp HOST:PORT        (PORT 0 picks a free port)
//               [--units A-B] [--others ignore|gateway|reset] [--late UNIT:MS]
//   demo-device --rtu DEVICE --baud B  (8 data bits, no parity, 1 stop bit, unit 1)
//   demo-device --rtu-tcp HOST:PORT    (RTU frames over TCP, as a serial device server)
//
// Over TCP every unit answers, unless --units names those that do; the others are ignored,
// answered with exception 11 as a gateway does for a device it cannot reach, or have their
// connection reset. --late makes one unit answer MS milliseconds late.
//
// Unit 1 holds 10 000 coils, discrete inputs, holding and input registers. Holding and input
// registers 0 to 2 change every second: register 0 counts, registers 1 and 2 hold a slow sine
// as a 32-bit float, low word first. Once it serves, the device prints one line on stdout,
// "demo-device ready tcp 127.0.0.1:1502", "demo-device ready rtu /dev/pts/3" or
// "demo-device ready rtu-tcp 127.0.0.1:1503". It stops on SIGTERM or SIGINT in any state, and
// as RTU slave it ends with a message when its line vanishes (the other end of a pty closed,
// an adapter unplugged).

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <modbus.h>
#include <netinet/in.h>
#include <numbers>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kItems = 10000;
constexpr int kUnit = 1;
constexpr auto kTick = std::chrono::seconds(1);

volatile std::sig_atomic_t stopRequested = 0;
// Written by the stop handler so that a wait that has not yet begun still wakes at once.
int stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
    stopRequested = 1;
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

// What a TCP unit outside --units gets.
enum class Others { Ignore, Gateway, Reset };

struct Options {
    std::string tcpHost;
    int tcpPort = -1;
    // RTU frames on the TCP connections instead of MBAP ones.
    bool rtuOverTcp = false;
    std::string rtuDevice;
    int baud = 19200;
    int firstUnit = 0;
    int lastUnit = 255;
    Others others = Others::Ignore;
    int lateUnit = -1;
    int lateMs = 0;
};

int Usage() {
    std::fputs("usage: demo-device --tcp HOST:PORT [--units A-B] [--others ignore|gateway|reset]\n"
               "                   [--late UNIT:MS]\n"
               "     | demo-device --rtu-tcp HOST:PORT | --rtu DEVICE [--baud B]\n",
               stderr);
    return 2;
}

std::optional<int> ParseInt(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 0 || value > 10000000)
        return std::nullopt;
    return static_cast<int>(value);
}

// "A-B" or "N", units 0 to 255.
bool ParseUnits(const std::string& text, Options& options) {
    const auto dash = text.find('-');
    const auto first = ParseInt(text.substr(0, dash));
    const auto last = dash == std::string::npos ? first : ParseInt(text.substr(dash + 1));
    if (!first || !last || *first > *last || *last > 255)
        return false;
    options.firstUnit = *first;
    options.lastUnit = *last;
    return true;
}

bool ParseOthers(const std::string& text, Options& options) {
    const std::pair<const char*, Others> names[] = {
        {"ignore", Others::Ignore}, {"gateway", Others::Gateway}, {"reset", Others::Reset}};
    for (const auto& [name, others] : names) {
        if (text == name) {
            options.others = others;
            return true;
        }
    }
    return false;
}

// "UNIT:MS".
bool ParseLate(const std::string& text, Options& options) {
    const auto colon = text.find(':');
    const auto unit = ParseInt(text.substr(0, colon));
    const auto ms = colon == std::string::npos ? std::nullopt : ParseInt(text.substr(colon + 1));
    if (!unit || !ms || *unit > 255)
        return false;
    options.lateUnit = *unit;
    options.lateMs = *ms;
    return true;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--tcp" || name == "--rtu-tcp") {
            const auto colon = value.rfind(':');
            const auto port =
                colon == std::string::npos ? std::nullopt : ParseInt(value.substr(colon + 1));
            if (!port || *port > 65535)
                return std::nullopt;
            options.tcpHost = value.substr(0, colon);
            options.tcpPort = *port;
            options.rtuOverTcp = name == "--rtu-tcp";
        } else if (name == "--units") {
            if (!ParseUnits(value, options))
                return std::nullopt;
        } else if (name == "--others") {
            if (!ParseOthers(value, options))
                return std::nullopt;
        } else if (name == "--late") {
            if (!ParseLate(value, options))
                return std::nullopt;
        } else if (name == "--rtu") {
            options.rtuDevice = value;
        } else if (name == "--baud") {
            const auto baud = ParseInt(value);
            if (!baud || *baud == 0)
                return std::nullopt;
            options.baud = *baud;
        } else {
            return std::nullopt;
        }
    }
    const bool oneTransport = (options.tcpPort >= 0) != !options.rtuDevice.empty();
    if (argc % 2 == 0 || !oneTransport)
        return std::nullopt;
    return options;
}

// Non-zero start values, so that a first read shows something.
void FillInitialData(modbus_mapping_t& map) {
    for (int i = 0; i < kItems; ++i) {
        map.tab_bits[i] = (i % 3 == 0) ? 1 : 0;
        map.tab_input_bits[i] = (i % 2 == 0) ? 1 : 0;
        map.tab_registers[i] = static_cast<std::uint16_t>(i);
        map.tab_input_registers[i] = static_cast<std::uint16_t>(kItems + i);
    }
}

// Registers 0 to 2 of both tables: the tick counter and a sine with a one-minute period.
void UpdateChangingValues(modbus_mapping_t& map, unsigned ticks) {
    const float sine =
        static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(ticks) / 60.0));
    std::uint32_t bits = 0;
    std::memcpy(&bits, &sine, sizeof bits);
    for (std::uint16_t* table : {map.tab_registers, map.tab_input_registers}) {
        table[0] = static_cast<std::uint16_t>(ticks);
        table[1] = static_cast<std::uint16_t>(bits & 0xFFFF);
        table[2] = static_cast<std::uint16_t>(bits >> 16);
    }
}

// Ticks the changing values once a second and tells how long a wait may sleep.
class Ticker {
public:
    explicit Ticker(modbus_mapping_t& map) : map_(map) { UpdateChangingValues(map_, ticks_); }

    timespec TimeToNextTick() {
        auto now = std::chrono::steady_clock::now();
        while (now >= next_) {
            UpdateChangingValues(map_, ++ticks_);
            next_ += kTick;
        }
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(next_ - now);
        return timespec{static_cast<time_t>(left.count() / 1000000000),
                        static_cast<long>(left.count() % 1000000000)};
    }

private:
    modbus_mapping_t& map_;
    unsigned ticks_ = 0;
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + kTick;
};

// Waits until one of `fds` reports something (in its `revents`), the next tick is due, or a
// stop signal comes. The stop pipe is polled with them, so a signal that arrives just before
// the wait still ends it at once.
void Wait(std::vector<pollfd>& fds, Ticker& ticker) {
    const timespec timeout = ticker.TimeToNextTick();
    fds.push_back(pollfd{stopPipe[0], POLLIN, 0});
    const int ready = ppoll(fds.data(), fds.size(), &timeout, nullptr);
    fds.pop_back();
    if (ready <= 0)
        for (pollfd& fd : fds)
            fd.revents = 0;
}

// How long the device waits for another slave's answer before it takes frames as requests again.
constexpr std::uint32_t kOtherSlaveAnswerUs = 20000;

// Modbus TCP carries the unit in the last byte of its 7-byte header.
constexpr int kTcpUnitOffset = 6;

// Answers a request for a unit outside --units as the options say; false when the connection
// is to be dropped.
bool ServeOtherUnit(modbus_t* ctx, const Options& options, const std::uint8_t* query) {
    switch (options.others) {
    case Others::Ignore:
        return true;
    case Others::Gateway:
        modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_GATEWAY_TARGET);
        return true;
    case Others::Reset: {
        // A zero linger time makes the close send a reset instead of an orderly end.
        const linger reset{1, 0};
        setsockopt(modbus_get_socket(ctx), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return false;
    }
    }
    return true;
}

// Answers one request waiting on the context's socket; false when the peer is gone or sent
// something that is not a frame. A frame longer than Modbus allows (a write of more than 123
// registers) gets the exception a strict device gives, "illegal data value".
bool ServeRequest(modbus_t* ctx, modbus_mapping_t* map, const Options& options) {
    std::uint8_t query[MODBUS_MAX_ADU_LENGTH] = {};
    const int length = modbus_receive(ctx, query);
    const bool tcp = options.rtuDevice.empty() && !options.rtuOverTcp;
    const int unit = tcp && length > 0 ? query[kTcpUnitOffset] : -1;
    if (unit >= 0 && (unit < options.firstUnit || unit > options.lastUnit))
        return ServeOtherUnit(ctx, options, query);
    if (unit >= 0 && unit == options.lateUnit)
        usleep(static_cast<useconds_t>(options.lateMs) * 1000u);
    if (length > 0)
        modbus_reply(ctx, query, length, map);
    // A request for another slave: libmodbus takes the next frame for that slave's answer and
    // drops it. When no such slave answers, that frame is the master's next request; waiting
    // out the short answer time-out here lets it through.
    if (length == 0 && !tcp)
        modbus_receive(ctx, query);
    if (length >= 0)
        return true;
    if (errno != EMBBADDATA)
        return false;
    modbus_flush(ctx);
    modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    return true;
}

int PrintReady(const std::string& where) {
    std::printf("demo-device ready %s\n", where.c_str());
    std::fflush(stdout);
    return 0;
}

int BoundPort(int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// libmodbus waits for the rest of a frame with select(), which takes no descriptor past
// FD_SETSIZE, so such a client is turned away. Out of descriptors, the connection stays in the
// backlog and the listener stays readable: a short pause keeps the loop from spinning.
void AcceptClient(int listener, std::vector<int>& clients) {
    constexpr useconds_t kOutOfDescriptorsPauseUs = 100000;
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0 && (errno == EMFILE || errno == ENFILE))
        usleep(kOutOfDescriptorsPauseUs);
    if (client >= 0 && client < FD_SETSIZE)
        clients.push_back(client);
    else if (client >= 0)
        close(client);
}

// The listener first, then every client in the order of `clients`.
std::vector<pollfd> PollSet(int listener, const std::vector<int>& clients) {
    std::vector<pollfd> fds{pollfd{listener, POLLIN, 0}};
    for (int client : clients)
        fds.push_back(pollfd{client, POLLIN, 0});
    return fds;
}

// Answers every client that has a request waiting; returns the clients still there (one that
// hung up reads as ended, so it is closed here rather than waking every wait).
std::vector<int> ServeReadyClients(modbus_t* ctx, modbus_mapping_t* map, const Options& options,
                                   const std::vector<pollfd>& fds) {
    std::vector<int> kept;
    for (std::size_t i = 1; i < fds.size(); ++i) {
        const int client = fds[i].fd;
        modbus_set_socket(ctx, client);
        if (fds[i].revents == 0 || ServeRequest(ctx, map, options))
            kept.push_back(client);
        else
            close(client);
    }
    return kept;
}

// The context that reads and answers the frames on the clients' connections: the listening
// one for Modbus TCP; for RTU over TCP an RTU context that is never connected, whose backend
// reads and writes each client's socket as it would a serial port.
modbus_t* FrameContext(const Options& options, modbus_t* listening) {
    if (!options.rtuOverTcp)
        return listening;
    modbus_t* rtu = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1);
    if (rtu && (modbus_set_slave(rtu, kUnit) != 0 ||
                modbus_set_response_timeout(rtu, 0, kOtherSlaveAnswerUs) != 0)) {
        modbus_free(rtu);
        return nullptr;
    }
    return rtu;
}

// Serves any number of TCP clients, each request as it comes, so that a client that stays
// connected does not hold up the others.
int ServeTcp(const Options& options, modbus_mapping_t* map) {
    modbus_t* listening = modbus_new_tcp(options.tcpHost.c_str(), options.tcpPort);
    const int listener = listening ? modbus_tcp_listen(listening, 16) : -1;
    modbus_t* ctx = listener < 0 ? nullptr : FrameContext(options, listening);
    if (!ctx) {
        std::fprintf(stderr, "demo-device: cannot listen on %s:%d: %s\n", options.tcpHost.c_str(),
                     options.tcpPort, modbus_strerror(errno));
        if (listener >= 0)
            close(listener);
        if (listening)
            modbus_free(listening);
        return 1;
    }
    PrintReady((options.rtuOverTcp ? "rtu-tcp " : "tcp ") + options.tcpHost + ":" +
               std::to_string(BoundPort(listener)));
    Ticker ticker(*map);
    std::vector<int> clients;
    while (!stopRequested) {
        std::vector<pollfd> fds = PollSet(listener, clients);
        Wait(fds, ticker);
        if (stopRequested)
            break;
        clients = ServeReadyClients(ctx, map, options, fds);
        if (fds[0].revents != 0)
            AcceptClient(listener, clients);
    }
    for (int client : clients)
        close(client);
    close(listener);
    if (ctx != listening)
        modbus_free(ctx);
    modbus_free(listening);
    return 0;
}

// A read from a line whose other end has gone (the peer of a pty closed, an adapter unplugged)
// fails like this, or reads as ended; such a line stays ready for every later wait.
bool ReadFailedForGood(int receiveErrno) {
    return receiveErrno == EIO || receiveErrno == ENXIO || receiveErrno == ENODEV ||
           receiveErrno == EBADF || receiveErrno == ECONNRESET;
}

int ServeRtu(const Options& options, modbus_mapping_t* map) {
    modbus_t* ctx = modbus_new_rtu(options.rtuDevice.c_str(), options.baud, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, kUnit) != 0 ||
        modbus_set_response_timeout(ctx, 0, kOtherSlaveAnswerUs) != 0 || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "demo-device: cannot open %s: %s\n", options.rtuDevice.c_str(),
                     modbus_strerror(errno));
        if (ctx)
            modbus_free(ctx);
        return 1;
    }
    PrintReady("rtu " + options.rtuDevice);
    Ticker ticker(*map);
    int status = 0;
    while (!stopRequested) {
        std::vector<pollfd> fds{pollfd{modbus_get_socket(ctx), POLLIN, 0}};
        Wait(fds, ticker);
        if (stopRequested || fds[0].revents == 0)
            continue;
        // A refused frame (wrong CRC, cut short) is not the end: the master sends again.
        const short events = fds[0].revents;
        const bool readFailed =
            (events & POLLIN) != 0 && !ServeRequest(ctx, map, options) && ReadFailedForGood(errno);
        if (readFailed || (events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            std::fprintf(stderr, "demo-device: the line %s has gone, stopping\n",
                         options.rtuDevice.c_str());
            status = 1;
            break;
        }
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return status;
}

// Stop signals set the flag and wake the wait through the pipe. Without SA_RESTART a read or
// a write blocked in libmodbus (a peer that stopped reading) returns, and the loop sees the
// flag, so the device stops in any state.
bool InstallStopSignals() {
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // A test or script that dies without stopping the device takes it along, so no orphan
    // keeps the port or the output pipe of a test runner.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options)
        return Usage();
    modbus_mapping_t* map = modbus_mapping_new(kItems, kItems, kItems, kItems);
    if (!InstallStopSignals() || !map) {
        std::fputs("demo-device: out of resources\n", stderr);
        return 1;
    }
    FillInitialData(*map);
    const int status =
        options->rtuDevice.empty() ? ServeTcp(*options, map) : ServeRtu(*options, map);
    modbus_mapping_free(map);
    return status;
}
