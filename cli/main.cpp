#include "cli/cli_usage.h"
#include "cli/commands.h"
#include "cli/terminal_pass_phrase.h"

#include <QCoreApplication>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// Qt's application object sets up an event dispatcher that a one-shot job never runs, so a
// command makes one only when it uses what needs it: an event loop, or a serial port's
// notifiers.
enum class Needs { Nothing, Application, ApplicationOnSerialLine };

struct Command {
    std::string_view name;
    int (*run)(const CommandArgs&);
    Needs needs = Needs::Nothing;
};

bool NeedsApplication(Needs needs, const CommandArgs& args) {
    switch (needs) {
    case Needs::Nothing:
        return false;
    case Needs::Application:
        return true;
    case Needs::ApplicationOnSerialLine:
        return std::ranges::find(args, "--serial") != args.end();
    }
    return true;
}

int VersionCommand(const CommandArgs&) {
    std::printf("corvanel-cli %s\n", CORVANEL_VERSION);
    return 0;
}

constexpr Command kCommands[] = {
    {"list", ListCommand},
    {"export", ExportCommand},
    {"recent", RecentCommand},
    {"version", VersionCommand},
    {"exec", ExecCommand, Needs::ApplicationOnSerialLine},
    {"run", RunCommand, Needs::Application},
    {"check", CheckCommand, Needs::Application},
    {"monitor", MonitorCommand},
    {"scan", ScanCommand, Needs::ApplicationOnSerialLine},
    {"transfer", TransferCommand, Needs::ApplicationOnSerialLine},
    {"import-map", ImportMapCommand},
    {"export-map", ExportMapCommand},
};

int Usage(FILE* out) {
    std::fputs(UsageText(CliUsage()).c_str(), out);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage(stderr);
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Usage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0)
        return VersionCommand({});
    SetPassPhrasePrompt(AskOnTerminal);
    for (const Command& command : kCommands) {
        if (command.name != argv[1])
            continue;
        const CommandArgs args(argv + 2, argv + argc);
        // Qt's serial port watches its descriptor with notifiers, which want an application.
        std::optional<QCoreApplication> application;
        if (NeedsApplication(command.needs, args))
            application.emplace(argc, argv);
        else
            // The C library's conversions follow the environment's locale, as the application
            // would have set them.
            std::setlocale(LC_ALL, "");
        return command.run(args);
    }
    std::fprintf(stderr, "corvanel-cli: unknown command '%s'\n", argv[1]);
    return Usage(stderr);
}
