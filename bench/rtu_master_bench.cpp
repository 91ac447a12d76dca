// Our RTU master beside libmodbus's RTU client: 10-register reads from the demo device on the
// other end of a pty pair. bench/run starts socat and the device and passes the device name
// of our end in CORVANEL_RTU_DEVICE and the rate in CORVANEL_RTU_BAUD. A pty does not pace
// bytes at the line rate, so each case also reports the wire time the exchange would take on
// a real line. Every case runs a bounded number of iterations, each bounded by the time-outs.

#include "modbus_rtu/tarnel_cport.h"
#include "platform/qt_serial_link.h"

#include <QCoreApplication>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <modbus.h>
#include <stdexcept>
#include <string>

namespace {

constexpr std::uint16_t kRegisters = 10;
constexpr int kIterations = 300;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string(name) + " is not set");
    return value;
}

int Baud() {
    return std::stoi(Env("CORVANEL_RTU_BAUD"));
}

// Request 8 bytes, answer 5 + 2 x 10; 10 bits a character at 8N1, and the 3.5-character
// silence after each frame (fixed at 1.75 ms above 19200 baud).
double WireTimeMs(int baud) {
    const double bitsPerChar = 10.0;
    const double chars = 8 + 5 + 2 * kRegisters;
    const double silenceMs = baud > 19200 ? 1.75 : 3.5 * bitsPerChar * 1000.0 / baud;
    return chars * bitsPerChar * 1000.0 / baud + 2 * silenceMs;
}

void Read10Ours(benchmark::State& state) {
    SerialSettings settings;
    settings.Port = Env("CORVANEL_RTU_DEVICE");
    settings.CustomBaudRate = Baud();
    settings.BaudRate = static_cast<TBaudRate>(
        MatchText(BaudRateTexts(), std::to_string(settings.CustomBaudRate)).value_or(brCustom));
    TModBus master(std::make_unique<QtSerialLink>());
    master.SetSettings(settings);
    master.SetTimeouts({500, 100, 1000});
    master.Open();
    for (auto _ : state) {
        master.ReadNRegister(1, 100, kRegisters, HoldingRegister);
        if (master.ErrorCode() != Tarnel_OK)
            state.SkipWithError("read failed");
    }
    state.counters["wire_ms"] = WireTimeMs(settings.CustomBaudRate);
}

void Read10Libmodbus(benchmark::State& state) {
    const std::string device = Env("CORVANEL_RTU_DEVICE");
    modbus_t* ctx = modbus_new_rtu(device.c_str(), Baud(), 'N', 8, 1);
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, 1, 0);
    if (modbus_connect(ctx) != 0) {
        state.SkipWithError("libmodbus cannot open the port");
        modbus_free(ctx);
        return;
    }
    std::array<std::uint16_t, kRegisters> values{};
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 100, kRegisters, values.data()) != kRegisters)
            state.SkipWithError("read failed");
    }
    modbus_close(ctx);
    modbus_free(ctx);
    state.counters["wire_ms"] = WireTimeMs(Baud());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Named after the rate, so that runs at several rates share one report. Each side opens the
    // port for its own run: Qt takes the port exclusively while it is open.
    const std::string kind = "rtu_read10_" + std::to_string(Baud());
    benchmark::RegisterBenchmark((kind + "/ours").c_str(), Read10Ours)
        ->Iterations(kIterations)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((kind + "/libmodbus").c_str(), Read10Libmodbus)
        ->Iterations(kIterations)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
