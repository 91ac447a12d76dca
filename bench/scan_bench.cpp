// The bus scans where they spend their time: silent addresses over TCP and silent slaves on
// the serial line. TCP: 64 loopback addresses that neither accept nor refuse (listeners with a
// full accept queue), connection time-out 1000 ms, swept at once, beside the same sweep one
// address at a time over 8 of them. Serial: slaves 1 to 32 with only slave 1 present (the demo
// device on the other end of a pty pair, named by CORVANEL_RTU_DEVICE, 9600 baud), with the
// master's read time-outs and with a 100 ms answer time-out. Each case runs once or a few
// times: every run is bounded by its time-outs.

#include "execution/tcp_timeouts.h"
#include "modbus_rtu/tarnel_cport.h"
#include "platform/connect_sweep.h"
#include "platform/qt_serial_link.h"
#include "platform/tcp_socket_link.h"
#include "scan/scan_com.h"
#include "scan/scan_ip.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSilentAddresses = 64;
constexpr int kOneByOneAddresses = 8;
constexpr int kConnectTimeoutMs = 1000;

class CountingView final : public ScanView {
public:
    int lines = 0;
    void ShowStatus(const QString&) override {}
    void ClearReport() override { lines = 0; }
    void AddReportLine(const QString&) override { ++lines; }
    void SetScanCaption(const QString&) override {}
    void SetProgress(int, int) override {}
    void ShowError(const QString&) override {}
};

// Listeners on 127.0.0.100 and up, all on one port, whose accept queues are full: the system
// drops every further connection request, so a connect to them runs into its time-out.
class SilentRange {
public:
    explicit SilentRange(int count) {
        for (int i = 0; i < count; ++i)
            Listen(kFirst + static_cast<std::uint32_t>(i));
        poll(nullptr, 0, 100);
    }
    ~SilentRange() {
        for (int fd : fds_)
            close(fd);
    }
    SilentRange(const SilentRange&) = delete;
    SilentRange& operator=(const SilentRange&) = delete;

    std::uint16_t Port() const { return port_; }
    static constexpr std::uint32_t kFirst = 0x7F000064; // 127.0.0.100

private:
    void Listen(std::uint32_t address) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(address);
        target.sin_port = htons(port_);
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        fds_.push_back(listener);
        socklen_t size = sizeof target;
        if (bind(listener, reinterpret_cast<sockaddr*>(&target), size) != 0 ||
            listen(listener, 0) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&target), &size) != 0)
            throw std::runtime_error("cannot listen on a loopback address");
        port_ = ntohs(target.sin_port);
        for (int filler = 0; filler < 3; ++filler) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
            fds_.push_back(fd);
        }
    }

    std::vector<int> fds_;
    std::uint16_t port_ = 0;
};

void TcpScanSilent(benchmark::State& state, int addresses, int maxInFlight) {
    const SilentRange silent(addresses);
    TModbusTcpClient client(std::make_unique<TcpSocketLink>());
    TcpTimeouts timeouts;
    timeouts.SetConnectTimeout(kConnectTimeoutMs);
    TScanRequest custom;
    bool stopRequested = false;
    CountingView view;
    TScanIP scan(client, timeouts, custom, stopRequested, view);
    scan.SetStartIP(SilentRange::kFirst);
    scan.SetEndIP(SilentRange::kFirst + static_cast<std::uint32_t>(addresses - 1));
    scan.SetPort(silent.Port());
    scan.SetSweeper([maxInFlight](std::span<const std::uint32_t> range, std::uint16_t port,
                                  int timeoutMs, const std::function<bool()>& stopped) {
        return SweepConnections(range, port, timeoutMs, maxInFlight, stopped);
    });
    for (auto _ : state) {
        scan.ScanBtnClick();
        if (view.lines != addresses)
            state.SkipWithError("an address did not stay silent");
    }
    state.counters["addresses"] = addresses;
}

void SerialScan32(benchmark::State& state, int answerTimeoutMs) {
    const char* device = std::getenv("CORVANEL_RTU_DEVICE");
    if (!device) {
        state.SkipWithError("CORVANEL_RTU_DEVICE is not set");
        return;
    }
    SerialSettings settings;
    settings.Port = device;
    TModBus master(std::make_unique<QtSerialLink>());
    master.SetSettings(settings);
    master.SetTimeouts({500, 100, 1000});
    TScanRequest custom;
    bool stopRequested = false;
    CountingView view;
    TScanCOM scan(master, custom, stopRequested, view);
    scan.SetStartAdr(1);
    scan.SetEndAdr(32);
    scan.SetAnswerTimeout(answerTimeoutMs);
    scan.GoodResOnly = true;
    for (auto _ : state) {
        scan.ScanBtnClick();
        // The rate line and slave 1.
        if (view.lines != 2)
            state.SkipWithError("slave 1 was not found");
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::RegisterBenchmark("tcp_scan_64_silent/sweep", TcpScanSilent, kSilentAddresses,
                                 kSweepMaxInFlight)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("tcp_scan_8_silent/one_by_one", TcpScanSilent, kOneByOneAddresses,
                                 1)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("serial_scan_32/answer_timeout_100ms", SerialScan32, 100)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("serial_scan_32/master_timeouts", SerialScan32, 0)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
