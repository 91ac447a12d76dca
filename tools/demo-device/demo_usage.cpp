#include "tools/demo-device/demo_usage.h"

namespace {

constexpr UsageEntry kOptions[] = {
    {"--tcp HOST:PORT", "serve Modbus TCP on HOST:PORT (PORT 0 picks a free port)"},
    {"--units A-B", "over TCP only units A to B answer (default every unit)"},
    {"--others ignore|gateway|reset",
     "what the other units get: nothing, exception 11 as a gateway gives\n"
     "for a device it cannot reach, or a reset connection"},
    {"--late UNIT:MS", "unit UNIT answers MS milliseconds late"},
    {"--close now|late",
     "over TCP end each connection after its first answer: at once, or when\n"
     "the next request has come, which it never reads (the close is then a reset)"},
    {"--log connections", "print a line for every connection accepted"},
    {"--rtu DEVICE", "serve Modbus RTU on a serial device, 8N1, unit 1"},
    {"--baud B", "the RTU line's rate (default 19200)"},
    {"--rtu-tcp HOST:PORT", "serve RTU frames over TCP, as a serial device server does"},
    {"--help", "print this text and exit"},
};

} // namespace

const ProgramUsage& DemoDeviceUsage() {
    static const ProgramUsage usage{
        "demo-device",
        "Modbus TCP and RTU slave with values that change, for trying Corvanel",
        "demo-device --tcp HOST:PORT [--units A-B] [--others ignore|gateway|reset]\n"
        "            [--late UNIT:MS] [--close now|late] [--log connections]\n"
        "demo-device --rtu-tcp HOST:PORT | --rtu DEVICE [--baud B]",
        "demo-device is a Modbus slave built on libmodbus. Unit 1 holds 10000 coils, discrete\n"
        "inputs, holding and input registers; holding and input registers 0 to 2 change every\n"
        "second: register 0 counts, registers 1 and 2 hold a slow sine as a 32-bit float, low\n"
        "word first. It also answers read exception status (7), diagnostics (8), report server\n"
        "id (17) and device identification (43/14). Once it serves it prints one line,\n"
        "\"demo-device ready tcp 127.0.0.1:1502\", and it stops on SIGTERM or SIGINT.",
        "options",
        kOptions,
        "0 after a stop signal, 1 when it cannot serve, 2 for bad arguments."};
    return usage;
}
