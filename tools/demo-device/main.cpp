// A Modbus slave on libmodbus for the demo and the tests.
//
//   demo-device --tcp HOST:PORT        (PORT 0 picks a free port)
//               [--units A-B] [--others ignore|gateway|reset] [--late UNIT:MS]
//               [--close now|late]
//   demo-device --rtu DEVICE --baud B  (8 data bits, no parity, 1 stop bit, unit 1)
//   demo-device --rtu-tcp HOST:PORT    (RTU frames over TCP, as a serial device server)
//
// Over TCP every unit answers, unless --units names those that do; the others are ignored,
// answered with exception 11 as a gateway does for a device it cannot reach, or have their
// connection reset. --late makes one unit answer MS milliseconds late. --close ends each
// connection after its first answer: at once ("now"), or when the next request has come, which
// it never reads ("late", as a device slow to close does: the unread request makes the close a
// reset).
//
// Unit 1 holds 10 000 coils, discrete inputs, holding and input registers. Holding and input
// registers 0 to 2 change every second: register 0 counts, registers 1 and 2 hold a slow sine
// as a 32-bit float, low word first. libmodbus answers the reads and writes, read/write of
// registers (23), mask write (22) and report server id (17). The device answers itself, on
// every transport:
//   - read exception status (7): always 0x6D;
//   - diagnostics (8): sub-function 0 echoes the request, 0x0A clears the counters, 0x0B to
//     0x12 return them. It counts the frames it saw (0x0B), the frames with a wrong CRC
//     (0x0C), the exceptions it gave itself (0x0D), the frames for it (0x0E) and broadcasts
//     (0x0F, never answered); the rest stay 0. Other sub-functions get exception 1;
//   - device identification (43/14), conformity level 0x83: VendorName "Corvanel",
//     ProductCode "CORVANEL-DEMO", MajorMinorRevision "1.0", VendorUrl, ProductName and
//     ModelName, and the extended objects 0x80 and 0x81. An answer carries at most 64 bytes of
//     objects, so a regular or extended stream takes several answers ("more follows"). A
//     stream starting at an id it does not hold starts again at 0; an individual read of such
//     an id gets exception 2, a read device id code outside 1 to 4 exception 3.
// Over RTU the device reads frames itself: a frame ends once the length its function gives
// is in, or, when the request does not tell its length (diagnostics), when the line falls
// silent for 20 ms. Frames with a wrong CRC and frames for other slaves are ignored. Once it
// serves, the device prints one line on stdout, "demo-device ready tcp 127.0.0.1:1502",
// "demo-device ready rtu /dev/pts/3" or "demo-device ready rtu-tcp 127.0.0.1:1503". It stops on
// SIGTERM or SIGINT in any state, and as RTU slave it ends with a message when its line vanishes
// (the other end of a pty closed, an adapter unplugged).

#include "tools/demo-device/demo_usage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <modbus.h>
#include <netinet/in.h>
#include <numbers>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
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

// When a TCP connection ends: when its client closes it, or after its first answer.
enum class Close { Never, Now, Late };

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
    Close close = Close::Never;
    // "--log connections": a line on stdout for every connection accepted, so that a test can
    // count them.
    bool logConnections = false;
};

int Usage(FILE* out) {
    std::fputs(UsageText(DemoDeviceUsage()).c_str(), out);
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
        } else if (name == "--close") {
            if (value != "now" && value != "late")
                return std::nullopt;
            options.close = value == "now" ? Close::Now : Close::Late;
        } else if (name == "--log") {
            if (value != "connections")
                return std::nullopt;
            options.logConnections = true;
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

// Modbus TCP carries the unit in the last byte of its 7-byte header.
constexpr int kTcpUnitOffset = 6;

// Counters of diagnostics, in the order of their sub-functions from 0x0B.
struct DiagnosticCounters {
    std::uint16_t busMessages = 0;
    std::uint16_t busErrors = 0;
    std::uint16_t exceptions = 0;
    std::uint16_t serverMessages = 0;
    std::uint16_t noResponse = 0;
    std::uint16_t nak = 0;
    std::uint16_t busy = 0;
    std::uint16_t overruns = 0;
};
DiagnosticCounters counters;

constexpr std::uint8_t kFuncExceptionStatus = 0x07;
constexpr std::uint8_t kFuncDiagnostics = 0x08;
constexpr std::uint8_t kFuncDeviceId = 0x2B;
constexpr std::uint8_t kMeiDeviceId = 0x0E;
constexpr std::uint8_t kExceptionStatus = 0x6D;
constexpr std::uint8_t kConformityLevel = 0x83;
// Object bytes (id, length, value) in one identification answer: small enough that a regular
// or extended stream needs more than one answer.
constexpr std::size_t kObjectBytesPerAnswer = 64;

struct IdObject {
    std::uint8_t id;
    const char* value;
};
constexpr IdObject kIdObjects[] = {
    {0x00, "Corvanel"},
    {0x01, "CORVANEL-DEMO"},
    {0x02, "1.0"},
    {0x03, "https://corvanel.example/demo-device"},
    {0x04, "Corvanel demo device"},
    {0x05, "Demo 1"},
    {0x80, "Serial DEMO-0001"},
    {0x81, "Built on libmodbus for the tests of Corvanel"},
};

bool IsOwnFunction(std::uint8_t function) {
    return function == kFuncExceptionStatus || function == kFuncDiagnostics ||
           function == kFuncDeviceId;
}

using Pdu = std::vector<std::uint8_t>;

Pdu ExceptionAnswer(std::uint8_t function, std::uint8_t code) {
    ++counters.exceptions;
    return {static_cast<std::uint8_t>(function | 0x80), code};
}

std::uint16_t WordAt(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

Pdu DiagnosticsAnswer(const std::uint8_t* pdu, std::size_t size) {
    if (size < 5)
        return ExceptionAnswer(kFuncDiagnostics, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    const std::uint16_t sub = WordAt(pdu + 1);
    const Pdu echo(pdu, pdu + size);
    if (sub == 0x00)
        return echo;
    if (sub < 0x0A || sub > 0x12)
        return ExceptionAnswer(kFuncDiagnostics, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    if (size != 5 || WordAt(pdu + 3) != 0)
        return ExceptionAnswer(kFuncDiagnostics, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    if (sub == 0x0A) {
        counters = {};
        return echo;
    }
    const std::uint16_t values[] = {
        counters.busMessages, counters.busErrors, counters.exceptions, counters.serverMessages,
        counters.noResponse,  counters.nak,       counters.busy,       counters.overruns};
    const std::uint16_t value = values[sub - 0x0B];
    return {kFuncDiagnostics, pdu[1], pdu[2], static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value & 0xFF)};
}

// The highest object id of a stream of read device id code 1, 2 or 3.
std::uint8_t LastIdOfCategory(std::uint8_t code) {
    return code == 1 ? 0x02 : code == 2 ? 0x7F : 0xFF;
}

std::size_t IndexOfObject(std::uint8_t id) {
    std::size_t index = 0;
    while (index < std::size(kIdObjects) && kIdObjects[index].id != id)
        ++index;
    return index;
}

void PutObject(Pdu& answer, const IdObject& object) {
    const std::size_t length = std::strlen(object.value);
    answer.push_back(object.id);
    answer.push_back(static_cast<std::uint8_t>(length));
    answer.insert(answer.end(), object.value, object.value + length);
}

// The objects of a stream from `first` on, as many as one answer carries.
Pdu StreamAnswer(std::uint8_t code, std::size_t first) {
    Pdu answer{kFuncDeviceId, kMeiDeviceId, code, kConformityLevel, 0x00, 0x00, 0};
    const std::uint8_t last = LastIdOfCategory(code);
    std::size_t index = first;
    std::size_t bytes = 0;
    for (; index < std::size(kIdObjects) && kIdObjects[index].id <= last; ++index) {
        const std::size_t size = 2 + std::strlen(kIdObjects[index].value);
        if (answer[6] > 0 && bytes + size > kObjectBytesPerAnswer)
            break;
        PutObject(answer, kIdObjects[index]);
        bytes += size;
        ++answer[6];
    }
    if (index < std::size(kIdObjects) && kIdObjects[index].id <= last) {
        answer[4] = 0xFF;
        answer[5] = kIdObjects[index].id;
    }
    return answer;
}

Pdu DeviceIdAnswer(const std::uint8_t* pdu, std::size_t size) {
    if (size != 4 || pdu[1] != kMeiDeviceId)
        return ExceptionAnswer(kFuncDeviceId, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    const std::uint8_t code = pdu[2];
    const std::size_t index = IndexOfObject(pdu[3]);
    if (code < 1 || code > 4)
        return ExceptionAnswer(kFuncDeviceId, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    if (code == 4 && index == std::size(kIdObjects))
        return ExceptionAnswer(kFuncDeviceId, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    if (code == 4) {
        Pdu answer{kFuncDeviceId, kMeiDeviceId, code, kConformityLevel, 0x00, 0x00, 1};
        PutObject(answer, kIdObjects[index]);
        return answer;
    }
    const bool inStream = index < std::size(kIdObjects) && pdu[3] <= LastIdOfCategory(code);
    return StreamAnswer(code, inStream ? index : 0);
}

// The answer of a function the device answers itself, function code first.
Pdu OwnAnswer(const std::uint8_t* pdu, std::size_t size) {
    switch (pdu[0]) {
    case kFuncExceptionStatus:
        return {kFuncExceptionStatus, kExceptionStatus};
    case kFuncDiagnostics:
        return DiagnosticsAnswer(pdu, size);
    default:
        return DeviceIdAnswer(pdu, size);
    }
}

bool WriteAll(int fd, const Pdu& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Modbus CRC-16, low byte first on the line.
void AppendCrc(Pdu& frame) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : frame) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

bool CrcMatches(const std::uint8_t* frame, std::size_t length) {
    if (length < 4)
        return false;
    Pdu copy(frame, frame + length - 2);
    AppendCrc(copy);
    return copy[length - 2] == frame[length - 2] && copy[length - 1] == frame[length - 1];
}

// libmodbus reads no data after the function code of 8 and 43 (it goes by the function, not
// by the header's length field); the rest of the frame is read here, bounded by the query.
int ReadRestOfTcpFrame(int socket, std::uint8_t* query, int length) {
    constexpr int kRestOfFrameMs = 100;
    const int whole = std::min(6 + ((query[4] << 8) | query[5]), MODBUS_MAX_ADU_LENGTH);
    while (length < whole) {
        pollfd line{socket, POLLIN, 0};
        if (poll(&line, 1, kRestOfFrameMs) <= 0)
            break;
        const ssize_t n = read(socket, query + length, static_cast<std::size_t>(whole - length));
        if (n <= 0)
            break;
        length += static_cast<int>(n);
    }
    return length;
}

// Modbus TCP: the answer goes with the request's transaction, protocol and unit.
void AnswerOwnTcp(int socket, std::uint8_t* query, int received) {
    const int length = ReadRestOfTcpFrame(socket, query, received);
    const Pdu pdu = OwnAnswer(query + 7, static_cast<std::size_t>(length - 7));
    Pdu frame(query, query + 7);
    frame[4] = static_cast<std::uint8_t>((pdu.size() + 1) >> 8);
    frame[5] = static_cast<std::uint8_t>((pdu.size() + 1) & 0xFF);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    WriteAll(socket, frame);
}

// How long a request frame is, as far as its first `got` bytes tell; nullopt for diagnostics
// and unknown functions, whose end is the line falling silent.
std::optional<std::size_t> RtuRequestLength(const std::uint8_t* frame, std::size_t got) {
    if (got < 2)
        return std::nullopt;
    switch (frame[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return 8;
    case 7:
    case 17:
        return 4;
    case 15:
    case 16:
        return got < 7 ? std::nullopt : std::optional<std::size_t>(9u + frame[6]);
    case 22:
        return 10;
    case 23:
        return got < 11 ? std::nullopt : std::optional<std::size_t>(13u + frame[10]);
    case 43:
        return 7;
    default:
        return std::nullopt;
    }
}

// Reads one RTU frame from `fd`, which has bytes waiting. Returns its length; -1 with errno
// set when the line failed or ended. Every pass reads a byte or ends, so it is bounded by
// `capacity`.
int ReceiveRtuFrame(int fd, std::uint8_t* frame, std::size_t capacity) {
    constexpr int kRestOfFrameMs = 100;
    constexpr int kSilenceMs = 20;
    std::size_t got = 0;
    while (got < capacity) {
        const std::optional<std::size_t> need = RtuRequestLength(frame, got);
        if (need && got >= *need)
            break;
        pollfd line{fd, POLLIN, 0};
        if (got > 0 && poll(&line, 1, need ? kRestOfFrameMs : kSilenceMs) <= 0)
            break;
        const ssize_t n = read(fd, frame + got, capacity - got);
        if (n == 0)
            errno = ECONNRESET;
        if (n <= 0)
            return errno == EAGAIN || errno == EINTR ? static_cast<int>(got) : -1;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<int>(got);
}

// One RTU request; false when the line failed. libmodbus answers what the device does not.
bool ServeRtuRequest(modbus_t* ctx, modbus_mapping_t* map) {
    std::uint8_t query[MODBUS_MAX_ADU_LENGTH] = {};
    const int length = ReceiveRtuFrame(modbus_get_socket(ctx), query, sizeof query);
    if (length < 0)
        return false;
    if (!CrcMatches(query, static_cast<std::size_t>(length))) {
        if (length > 0)
            ++counters.busErrors;
        return true;
    }
    ++counters.busMessages;
    if (query[0] != kUnit && query[0] != 0)
        return true;
    ++counters.serverMessages;
    if (query[0] == 0)
        ++counters.noResponse;
    if (!IsOwnFunction(query[1])) {
        modbus_reply(ctx, query, length, map);
        return true;
    }
    const Pdu pdu = OwnAnswer(query + 1, static_cast<std::size_t>(length - 3));
    if (query[0] == 0)
        return true;
    Pdu frame{query[0]};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    AppendCrc(frame);
    WriteAll(modbus_get_socket(ctx), frame);
    return true;
}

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
    if (!options.rtuDevice.empty() || options.rtuOverTcp)
        return ServeRtuRequest(ctx, map);
    std::uint8_t query[MODBUS_MAX_ADU_LENGTH] = {};
    const int length = modbus_receive(ctx, query);
    const int unit = length > 0 ? query[kTcpUnitOffset] : -1;
    if (unit >= 0 && (unit < options.firstUnit || unit > options.lastUnit))
        return ServeOtherUnit(ctx, options, query);
    if (unit >= 0 && unit == options.lateUnit)
        usleep(static_cast<useconds_t>(options.lateMs) * 1000u);
    if (length > 0) {
        ++counters.busMessages;
        ++counters.serverMessages;
    }
    if (length > kTcpUnitOffset + 1 && IsOwnFunction(query[kTcpUnitOffset + 1]))
        AnswerOwnTcp(modbus_get_socket(ctx), query, length);
    else if (length > 0)
        modbus_reply(ctx, query, length, map);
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

// A client connection, and whether it had its answer (for --close late).
struct Client {
    int socket = -1;
    bool answered = false;
};

// libmodbus waits for the rest of a frame with select(), which takes no descriptor past
// FD_SETSIZE, so such a client is turned away. Out of descriptors, the connection stays in the
// backlog and the listener stays readable: a short pause keeps the loop from spinning.
void AcceptClient(int listener, std::vector<Client>& clients, bool log) {
    constexpr useconds_t kOutOfDescriptorsPauseUs = 100000;
    const int client = accept(listener, nullptr, nullptr);
    if (client >= 0 && log) {
        std::printf("demo-device connection accepted\n");
        std::fflush(stdout);
    }
    if (client < 0 && (errno == EMFILE || errno == ENFILE))
        usleep(kOutOfDescriptorsPauseUs);
    if (client >= 0 && client < FD_SETSIZE)
        clients.push_back({client});
    else if (client >= 0)
        close(client);
}

// The listener first, then every client in the order of `clients`.
std::vector<pollfd> PollSet(int listener, const std::vector<Client>& clients) {
    std::vector<pollfd> fds{pollfd{listener, POLLIN, 0}};
    for (const Client& client : clients)
        fds.push_back(pollfd{client.socket, POLLIN, 0});
    return fds;
}

// Serves `client`, which has something waiting; false when its connection is to be closed.
bool ServeClient(modbus_t* ctx, modbus_mapping_t* map, const Options& options, Client& client) {
    if (client.answered)
        return false;
    modbus_set_socket(ctx, client.socket);
    if (!ServeRequest(ctx, map, options))
        return false;
    client.answered = options.close == Close::Late;
    return options.close != Close::Now;
}

// Answers every client that has a request waiting; returns the clients still there (one that
// hung up reads as ended, so it is closed here rather than waking every wait).
std::vector<Client> ServeReadyClients(modbus_t* ctx, modbus_mapping_t* map, const Options& options,
                                      const std::vector<pollfd>& fds, std::vector<Client> clients) {
    std::vector<Client> kept;
    for (std::size_t i = 1; i < fds.size(); ++i) {
        Client& client = clients[i - 1];
        if (fds[i].revents == 0 || ServeClient(ctx, map, options, client))
            kept.push_back(client);
        else
            close(client.socket);
    }
    return kept;
}

// The context that reads and answers the frames on the clients' connections: the listening
// one for Modbus TCP; for RTU over TCP an RTU context that is never connected, whose backend
// writes each client's socket as it would a serial port (the device reads RTU frames itself).
modbus_t* FrameContext(const Options& options, modbus_t* listening) {
    if (!options.rtuOverTcp)
        return listening;
    modbus_t* rtu = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1);
    if (rtu && modbus_set_slave(rtu, kUnit) != 0) {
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
    std::vector<Client> clients;
    while (!stopRequested) {
        std::vector<pollfd> fds = PollSet(listener, clients);
        Wait(fds, ticker);
        if (stopRequested)
            break;
        clients = ServeReadyClients(ctx, map, options, fds, std::move(clients));
        if (fds[0].revents != 0)
            AcceptClient(listener, clients, options.logConnections);
    }
    for (const Client& client : clients)
        close(client.socket);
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
    if (!ctx || modbus_set_slave(ctx, kUnit) != 0 || modbus_connect(ctx) != 0) {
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
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        Usage(stdout);
        return 0;
    }
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options)
        return Usage(stderr);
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
