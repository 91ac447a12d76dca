#include "app/window_usage.h"

namespace {

constexpr UsageEntry kOptions[] = {
    {"--help", "print this text and exit"},
    {"--version", "print the program's version and exit"},
    {"-platform NAME", "the Qt platform plugin to draw with (xcb, wayland, offscreen)"},
};

} // namespace

const ProgramUsage& WindowUsage() {
    static const ProgramUsage usage{
        "corvanel",
        "desktop Modbus master for testing and commissioning PLCs and other devices",
        "corvanel [--help] [--version]",
        "corvanel opens the window of Corvanel: a list of requests, run once or in a loop over\n"
        "Modbus TCP (TLS too) or Modbus RTU, with the answers decoded, logged and tracked;\n"
        "bus scans, register transfers, commissioning checks and register maps imported from\n"
        "spreadsheets (Map, Import map...). Settings are kept in Corvanel.ini beside the\n"
        "program when its folder is writable, else in ~/.config/Corvanel. corvanel-cli(1)\n"
        "runs the same requests without the window.",
        "options",
        kOptions,
        ""};
    return usage;
}
