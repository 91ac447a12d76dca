#pragma once

#include <span>
#include <string>
#include <string_view>

// What a program says about its use, written once: `--help` prints it as text and the build
// turns it into the program's manual page, so the two never disagree. Standard library only,
// for the demo device too.

// A command or an option: its forms, one per line, and what it does, as lines of text.
struct UsageEntry {
    std::string_view forms;
    std::string_view text;
};

struct ProgramUsage {
    std::string_view name;
    std::string_view summary;  // the manual's NAME line, after the dash
    std::string_view synopsis; // after "usage: ", one form per line
    std::string_view description;
    std::string_view entriesTitle; // "COMMANDS", "OPTIONS"
    std::span<const UsageEntry> entries;
    std::string_view exitStatus;
};

// "usage: SYNOPSIS", the description, then each entry's forms indented by two and its text
// by six.
std::string UsageText(const ProgramUsage& usage);

// The manual page in man(7) macros, section 1.
std::string ManualPage(const ProgramUsage& usage, std::string_view version);
