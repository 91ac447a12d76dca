// Our Modbus TCP client beside libmodbus's, against the demo device on loopback, whose port
// comes in CORVANEL_DEMO_PORT (bench/run sets it). Every case runs a fixed number of
// iterations, so each is bounded in count and, through the time-outs, in time. Connections
// are kept few: every closed one waits a minute in TIME_WAIT, and a large pile of those
// slows down finding a port for the next connect, whichever client comes next.

#include "execution/request_run.h"
#include "execution/tcp_request_executor.h"
#include "modbus_tcp/modbus_tcp_client.h"
#include "platform/tcp_socket_link.h"
#include "requests/function_codes.h"

#include <arpa/inet.h>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <modbus.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr int kTimeoutMs = 1000;

int DemoPort() {
    const char* port = std::getenv("CORVANEL_DEMO_PORT");
    if (!port)
        throw std::runtime_error("CORVANEL_DEMO_PORT is not set");
    return std::atoi(port);
}

std::unique_ptr<TModbusTcpClient> OurClient(int port) {
    auto client = std::make_unique<TModbusTcpClient>(std::make_unique<TcpSocketLink>());
    client->SetHost(kHost);
    client->SetPort(static_cast<std::uint16_t>(port));
    client->SetUnitID(1);
    client->SetTimeOut(kTimeoutMs);
    client->SetConnectTimeout(kTimeoutMs);
    return client;
}

modbus_t* LibmodbusClient(int port) {
    modbus_t* ctx = modbus_new_tcp(kHost, port);
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, kTimeoutMs / 1000, (kTimeoutMs % 1000) * 1000);
    return ctx;
}

// A port that accepts connections (the kernel completes them) but never answers.
class SilentServer {
public:
    SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(socket_, reinterpret_cast<sockaddr*>(&address), size);
        listen(socket_, 4);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(socket_); }
    int Port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

void ConnectRead10Ours(benchmark::State& state) {
    auto client = OurClient(DemoPort());
    std::array<std::uint16_t, 10> values{};
    for (auto _ : state) {
        if (!client->ReadHoldingRegisters(101, 10, values))
            state.SkipWithError("read failed");
    }
}

void ConnectRead10Libmodbus(benchmark::State& state) {
    modbus_t* ctx = LibmodbusClient(DemoPort());
    std::array<std::uint16_t, 10> values{};
    for (auto _ : state) {
        if (modbus_connect(ctx) != 0 || modbus_read_registers(ctx, 100, 10, values.data()) != 10)
            state.SkipWithError("read failed");
        modbus_close(ctx);
    }
    modbus_free(ctx);
}

void ReadOpenOurs(benchmark::State& state) {
    auto client = OurClient(DemoPort());
    client->Connect();
    const auto count = static_cast<std::uint16_t>(state.range(0));
    std::array<std::uint16_t, 125> values{};
    for (auto _ : state) {
        if (!client->ReadHoldingRegisters(101, count, values))
            state.SkipWithError("read failed");
    }
    client->Disconnect();
}

void ReadOpenLibmodbus(benchmark::State& state) {
    modbus_t* ctx = LibmodbusClient(DemoPort());
    modbus_connect(ctx);
    const auto count = static_cast<int>(state.range(0));
    std::array<std::uint16_t, 125> values{};
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 100, count, values.data()) != count)
            state.SkipWithError("read failed");
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

// The CPU a one-second wait for an answer that never comes costs.
void SilentWaitOurs(benchmark::State& state) {
    SilentServer server;
    auto client = OurClient(server.Port());
    std::uint16_t value = 0;
    for (auto _ : state) {
        if (client->ReadHoldingRegister(1, value) || client->ModbusErrCode() != 2)
            state.SkipWithError("expected no answer");
    }
}

void SilentWaitLibmodbus(benchmark::State& state) {
    SilentServer server;
    modbus_t* ctx = LibmodbusClient(server.Port());
    std::uint16_t value = 0;
    for (auto _ : state) {
        modbus_connect(ctx);
        if (modbus_read_registers(ctx, 0, 1, &value) != -1)
            state.SkipWithError("expected no answer");
        modbus_close(ctx);
    }
    modbus_free(ctx);
}

// A request of the list as a loop runs it: the whole run path (checks, exchange, answer and
// outcome texts, response time), through the executor of the "Modbus IP" tab.
void LoopOurs(benchmark::State& state, bool keepConnection) {
    TcpTimeouts timeouts;
    timeouts.SetRequestTimeout(kTimeoutMs);
    timeouts.SetConnectTimeout(kTimeoutMs);
    timeouts.SetKeepConnection(keepConnection);
    TcpRequestExecutor executor(timeouts);
    ExecutorRequest request;
    request.function = mbfcReadNHoldingRegister;
    request.ip = QString::fromLatin1(kHost);
    request.port = DemoPort();
    request.slave = 1;
    request.address = 100;
    request.length = 10;
    for (auto _ : state) {
        if (RunRequest(&executor, request, true).outcome != Outcome::Success)
            state.SkipWithError("read failed");
    }
}

void LoopPerConnectionOurs(benchmark::State& state) {
    LoopOurs(state, false);
}

void LoopKeptOurs(benchmark::State& state) {
    LoopOurs(state, true);
}

void LoopKeptLibmodbus(benchmark::State& state) {
    modbus_t* ctx = LibmodbusClient(DemoPort());
    modbus_connect(ctx);
    std::array<std::uint16_t, 10> values{};
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 100, 10, values.data()) != 10)
            state.SkipWithError("read failed");
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

// The floor: one blocking send of a ready frame and one receive of the answer, nothing checked.
void LoopKeptRawSocket(benchmark::State& state) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(DemoPort()));
    inet_pton(AF_INET, kHost, &address.sin_addr);
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        state.SkipWithError("connect failed");
    std::array<std::uint8_t, 12> frame{0, 1, 0, 0, 0, 6, 1, 3, 0, 100, 0, 10};
    std::array<std::uint8_t, 260> answer{};
    constexpr ssize_t kAnswerBytes = 9 + 20;
    for (auto _ : state) {
        ssize_t got = 0;
        if (::send(socket, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size()))
            state.SkipWithError("send failed");
        while (got < kAnswerBytes) {
            const ssize_t more = ::recv(socket, answer.data() + got, answer.size() - got, 0);
            if (more <= 0) {
                state.SkipWithError("receive failed");
                break;
            }
            got += more;
        }
    }
    close(socket);
}

} // namespace

BENCHMARK(LoopPerConnectionOurs)
    ->Name("loop_per_connection/ours")
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ConnectRead10Libmodbus)
    ->Name("loop_per_connection/libmodbus")
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(LoopKeptOurs)->Name("loop_kept/ours")->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoopKeptLibmodbus)
    ->Name("loop_kept/libmodbus")
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(LoopKeptRawSocket)
    ->Name("loop_kept/raw")
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ConnectRead10Ours)
    ->Name("connect_read10/ours")
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ConnectRead10Libmodbus)
    ->Name("connect_read10/libmodbus")
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadOpenOurs)
    ->Name("read10_open/ours")
    ->Arg(10)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadOpenLibmodbus)
    ->Name("read10_open/libmodbus")
    ->Arg(10)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadOpenOurs)
    ->Name("read125_open/ours")
    ->Arg(125)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadOpenLibmodbus)
    ->Name("read125_open/libmodbus")
    ->Arg(125)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SilentWaitOurs)
    ->Name("silent_wait_1000ms/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SilentWaitLibmodbus)
    ->Name("silent_wait_1000ms/libmodbus")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
