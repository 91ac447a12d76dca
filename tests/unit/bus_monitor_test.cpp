#include "modbus_rtu/bus_monitor.h"
#include "tests/fixtures/hex_bytes.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame with its CRC.
using fixtures::Framed;

Bytes operator+(Bytes first, const Bytes& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// What the line did at a moment: bytes were read, or a frame's silence passed.
struct Step {
    std::int64_t atUs;
    Bytes bytes; // none: silence
};

// One line per exchange: "slave/function address count values exception fault".
std::string Line(const MonitoredExchange& exchange) {
    std::ostringstream line;
    line << exchange.slave << '/' << exchange.function;
    if (exchange.address)
        line << " @" << *exchange.address;
    if (exchange.count)
        line << " x" << *exchange.count;
    if (!exchange.values.empty()) {
        line << " [";
        for (std::size_t i = 0; i < exchange.values.size(); ++i)
            line << (i ? "," : "") << exchange.values[i];
        line << ']';
    }
    if (exchange.exception)
        line << " exception " << *exchange.exception;
    if (exchange.fault != MonitorFault::None)
        line << " " << MonitorFaultText(exchange.fault);
    if (!exchange.raw.empty())
        line << " (" << exchange.raw.size() << " bytes)";
    return line.str();
}

std::vector<std::string> Listen(const std::vector<Step>& steps, int baud = 9600) {
    TBusMonitor monitor(baud);
    std::vector<std::string> lines;
    monitor.onExchange = [&lines](const MonitoredExchange& exchange) {
        lines.push_back(Line(exchange));
    };
    for (const Step& step : steps) {
        if (step.bytes.empty())
            monitor.Silence(step.atUs);
        else
            monitor.Feed(step.atUs, step.bytes);
    }
    monitor.Finish(1'000'000'000);
    return lines;
}

const Bytes kReadRequest = Framed({1, 3, 0, 100, 0, 2});
const Bytes kReadAnswer = Framed({1, 3, 4, 0, 10, 0, 20});

} // namespace

TEST(BusMonitorTest, PairsAndDecodesWhatTheLineCarried) {
    struct Case {
        std::string name;
        std::vector<Step> steps;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a read and its answer",
         {{1000, kReadRequest}, {5000, {}}, {20000, kReadAnswer}, {25000, {}}},
         {"1/3 @100 x2 [10,20]"}},
        {"coils read: bits low first, as many as asked",
         {{0, Framed({2, 1, 0, 0, 0, 10})}, {9000, Framed({2, 1, 2, 0x05, 0x03})}},
         {"2/1 @0 x10 [1,0,1,0,0,0,0,0,1,1]"}},
        {"a single write and its echo",
         {{0, Framed({1, 6, 0, 7, 0x12, 0x34})}, {9000, Framed({1, 6, 0, 7, 0x12, 0x34})}},
         {"1/6 @7 x1 [4660]"}},
        {"a coil written on",
         {{0, Framed({1, 5, 0, 3, 0xFF, 0})}, {9000, Framed({1, 5, 0, 3, 0xFF, 0})}},
         {"1/5 @3 x1 [1]"}},
        {"registers written",
         {{0, Framed({1, 16, 0, 10, 0, 2, 4, 0, 1, 0, 2})}, {9000, Framed({1, 16, 0, 10, 0, 2})}},
         {"1/16 @10 x2 [1,2]"}},
        {"coils written",
         {{0, Framed({1, 15, 0, 0, 0, 3, 1, 0x05})}, {9000, Framed({1, 15, 0, 0, 0, 3})}},
         {"1/15 @0 x3 [1,0,1]"}},
        {"an exception",
         {{0, kReadRequest}, {9000, Framed({1, 0x83, 2})}},
         {"1/3 @100 x2 exception 2"}},
        {"a request nobody answers, found by the next one",
         {{0, kReadRequest}, {5000, {}}, {600000, Framed({1, 3, 0, 200, 0, 2})}, {605000, {}}},
         {"1/3 @100 x2 no answer", "1/3 @200 x2 no answer"}},
        {"a broadcast awaits no answer",
         {{0, Framed({0, 6, 0, 1, 0, 5})}, {5000, {}}},
         {"0/6 @1 x1 [5]"}},
        {"an answer from another slave is not the awaited one",
         {{0, kReadRequest}, {9000, Framed({2, 3, 4, 0, 10, 0, 20})}},
         {"1/3 @100 x2 no answer", "2/3 [10,20] answer without request"}},
        {"what comes while a request waits follows it",
         {{0, kReadRequest}, {5000, {}}, {6000, Bytes{0xFF}}, {8000, {}}, {9000, kReadAnswer}},
         {"1/3 @100 x2 [10,20]", "-1/-1 noise (1 bytes)"}},
        {"a frame split across reads is one frame",
         {{0, Bytes(kReadRequest.begin(), kReadRequest.begin() + 3)},
          {1000, Bytes(kReadRequest.begin() + 3, kReadRequest.end())},
          {5000, {}},
          {9000, kReadAnswer}},
         {"1/3 @100 x2 [10,20]"}},
        {"a frame the silence cut, and its rest as noise",
         {{0, Bytes(kReadRequest.begin(), kReadRequest.begin() + 3)},
          {5000, {}},
          {9000, Bytes(kReadRequest.begin() + 3, kReadRequest.end())},
          {15000, {}}},
         {"-1/-1 cut frame (3 bytes)", "-1/-1 noise (5 bytes)"}},
        {"two frames in one read", {{0, kReadRequest + kReadAnswer}}, {"1/3 @100 x2 [10,20]"}},
        {"noise before a request",
         {{0, Bytes{0xFF, 0x00} + kReadRequest}, {9000, kReadAnswer}},
         {"-1/-1 noise (2 bytes)", "1/3 @100 x2 [10,20]"}},
        {"a request with a wrong CRC",
         {{0, Bytes{1, 3, 0, 100, 0, 2, 0, 0}}, {5000, {}}},
         {"-1/-1 CRC error (8 bytes)"}},
        {"a function of no fixed shape, ended by its CRC",
         {{0, Framed({1, 0x41, 9, 9, 9})}, {5000, {}}},
         {"1/65 no answer"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Listen(c.steps), c.lines) << c.name;
}

TEST(BusMonitorTest, CountsPerSlaveAndOnTheLine) {
    TBusMonitor monitor(9600);
    monitor.Feed(0, kReadRequest);
    monitor.Feed(10'000, kReadAnswer);
    monitor.Feed(20'000, kReadRequest);
    monitor.Feed(50'000, kReadAnswer);
    monitor.Feed(60'000, Framed({1, 3, 0, 1, 0, 1}));
    monitor.Feed(70'000, Framed({1, 0x83, 2}));
    monitor.Feed(80'000, Bytes{1, 3, 0, 100, 0, 2, 0, 0});
    monitor.Silence(85'000);
    monitor.Feed(90'000, kReadRequest);
    monitor.Finish(200'000);
    const SlaveTraffic& slave = monitor.Traffic().at(1);
    EXPECT_EQ(slave.requests, 4);
    EXPECT_EQ(slave.answers, 3);
    EXPECT_EQ(slave.exceptions, 1);
    EXPECT_EQ(slave.noAnswers, 1);
    // From the request's last byte to the answer's first: a read at once brings a whole frame
    // whose bytes came one byte time (11 bits at 9600 baud) apart.
    const std::int64_t byteUs = 11 * 1'000'000 / 9600;
    EXPECT_EQ(slave.minResponseUs, 10'000 - 8 * byteUs);
    EXPECT_EQ(slave.maxResponseUs, 30'000 - 8 * byteUs);
    EXPECT_EQ(monitor.Faults().crcErrors, 1);
}

TEST(BusMonitorTest, TheSilenceIsThreeAndAHalfCharactersUpTo19200Baud) {
    EXPECT_EQ(FrameSilenceUs(1200), 32084);
    EXPECT_EQ(FrameSilenceUs(9600), 4011);
    EXPECT_EQ(FrameSilenceUs(19200), 2006);
    EXPECT_EQ(FrameSilenceUs(38400), 1750);
    EXPECT_EQ(FrameSilenceUs(115200), 1750);
}
