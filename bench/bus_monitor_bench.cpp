// The bus monitor at 115 200 baud on a line full of back-to-back frames: how many frames per
// second it decodes beside the most the line can carry, and what a batch of them costs the
// monitor window's logic. `bus_monitor_bench --capture FILE SECONDS` writes that traffic as a
// line capture instead, for bench/run to time `corvanel-cli monitor --replay` on it.

#include "modbus_rtu/bus_monitor.h"
#include "platform/line_listener.h"
#include "results/line_monitor.h"
#include "tests/fixtures/hex_bytes.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fixtures::WithCrc;

constexpr int kBaud = 115200;
// 11 bits a character, as the silence counts them; frames one silence apart.
constexpr double kByteUs = 11.0 * 1e6 / kBaud;
constexpr std::int64_t kFrames = 20000;

struct TimedRead {
    std::int64_t atUs;
    std::vector<std::uint8_t> bytes;
};

// A PLC polling four slaves in turn: ten holding registers, sixteen coils, one register
// written, four input registers; each frame read whole when its last byte came.
std::vector<TimedRead> Traffic(std::int64_t frames) {
    std::vector<TimedRead> reads;
    double atUs = 1e15;
    const auto add = [&](std::vector<std::uint8_t> frame) {
        atUs += static_cast<double>(frame.size()) * kByteUs;
        reads.push_back({static_cast<std::int64_t>(atUs), std::move(frame)});
        atUs += static_cast<double>(FrameSilenceUs(kBaud));
    };
    for (std::uint8_t n = 0; static_cast<std::int64_t>(reads.size()) < frames; ++n) {
        const std::uint8_t slave = static_cast<std::uint8_t>(1 + n % 4);
        std::vector<std::uint8_t> registers{slave, 3, 20};
        for (int i = 0; i < 20; ++i)
            registers.push_back(static_cast<std::uint8_t>(n + i));
        add(WithCrc({slave, 3, 0, 100, 0, 10}));
        add(WithCrc(registers));
        add(WithCrc({slave, 1, 0, 0, 0, 16}));
        add(WithCrc({slave, 1, 2, n, 0x5A}));
        add(WithCrc({slave, 6, 0, 9, 0, n}));
        add(WithCrc({slave, 6, 0, 9, 0, n}));
        add(WithCrc({slave, 4, 0, 0, 0, 4}));
        add(WithCrc({slave, 4, 8, 0, 1, 0, 2, 0, n, 0, 4}));
    }
    return reads;
}

double LineSeconds(const std::vector<TimedRead>& reads) {
    return static_cast<double>(reads.back().atUs - reads.front().atUs +
                               static_cast<std::int64_t>(reads.front().bytes.size() * kByteUs) +
                               FrameSilenceUs(kBaud)) /
           1e6;
}

// The decoder alone, fed as the listener feeds it: a read per frame, a silence after each.
void Decode(benchmark::State& state) {
    const std::vector<TimedRead> reads = Traffic(kFrames);
    std::int64_t exchanges = 0;
    for (auto _ : state) {
        TBusMonitor monitor(kBaud);
        monitor.onExchange = [&exchanges](const MonitoredExchange&) { ++exchanges; };
        for (const TimedRead& read : reads) {
            monitor.Feed(read.atUs, read.bytes);
            monitor.Silence(read.atUs + FrameSilenceUs(kBaud));
        }
        monitor.Finish(reads.back().atUs + 1000000);
        benchmark::DoNotOptimize(exchanges);
    }
    const double frames = static_cast<double>(reads.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(reads.size()));
    state.counters["frames_per_s"] = benchmark::Counter(
        frames * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["line_frames_per_s"] = frames / LineSeconds(reads);
}

// The window's logic taking what the listener decoded in one batch time at full line rate.
void DeliverBatch(benchmark::State& state) {
    std::vector<TimedRead> reads = Traffic(kFrames);
    MonitorBatch all;
    TBusMonitor monitor(kBaud);
    monitor.onExchange = [&all](const MonitoredExchange& exchange) {
        all.exchanges.push_back(exchange);
    };
    for (const TimedRead& read : reads) {
        monitor.Feed(read.atUs, read.bytes);
        monitor.Silence(read.atUs + FrameSilenceUs(kBaud));
    }
    all.traffic = monitor.Traffic();
    const auto perBatch = static_cast<std::size_t>(
        static_cast<double>(all.exchanges.size()) / LineSeconds(reads) * kMonitorBatchMs / 1000.0 +
        1);
    TLineMonitor lineMonitor({});
    std::size_t at = 0;
    for (auto _ : state) {
        MonitorBatch batch;
        batch.traffic = all.traffic;
        for (std::size_t n = 0; n < perBatch; ++n, at = (at + 1) % all.exchanges.size())
            batch.exchanges.push_back(all.exchanges[at]);
        lineMonitor.Deliver(std::move(batch));
    }
    state.counters["exchanges_per_batch"] = static_cast<double>(perBatch);
    state.counters["batch_ms"] = kMonitorBatchMs;
}

int WriteCapture(const char* path, double seconds) {
    const std::vector<TimedRead> one = Traffic(kFrames);
    const double lineSeconds = LineSeconds(one);
    const auto copies = static_cast<int>(seconds / lineSeconds + 1);
    TLineCaptureWriter capture(path, kBaud);
    const std::int64_t spanUs = static_cast<std::int64_t>(lineSeconds * 1e6);
    for (int copy = 0; copy < copies; ++copy)
        for (const TimedRead& read : one)
            capture.Write(read.atUs + copy * spanUs, read.bytes);
    std::printf("%.3f %lld\n", lineSeconds * copies, static_cast<long long>(one.size()) * copies);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--capture") == 0)
        return WriteCapture(argv[2], std::stod(argv[3]));
    QCoreApplication application(argc, argv);
    benchmark::RegisterBenchmark("monitor_decode_115200", Decode)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("monitor_window_batch_115200", DeliverBatch)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
