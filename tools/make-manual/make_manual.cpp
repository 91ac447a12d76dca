// Writes a program's manual page from the usage its --help prints, at build time.
//
//   make-manual PROGRAM VERSION OUT.1

#include "app/window_usage.h"
#include "cli/cli_usage.h"
#include "tools/demo-device/demo_usage.h"

#include <cstdio>
#include <fstream>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make-manual PROGRAM VERSION OUT.1\n", stderr);
        return 2;
    }
    const std::string_view program = argv[1];
    const ProgramUsage* usage = program == "corvanel"       ? &WindowUsage()
                                : program == "corvanel-cli" ? &CliUsage()
                                : program == "demo-device"  ? &DemoDeviceUsage()
                                                            : nullptr;
    if (!usage) {
        std::fprintf(stderr, "make-manual: no usage of '%s'\n", argv[1]);
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << ManualPage(*usage, argv[2]);
    return out.good() ? 0 : 1;
}
