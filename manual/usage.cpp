#include "manual/usage.h"

#include <algorithm>
#include <sstream>

namespace {

// Each line of `text` after `indent`; an empty line stays empty.
void Indented(std::ostringstream& out, std::string_view text, std::string_view indent) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (!line.empty())
            out << indent << line;
        out << '\n';
        start = end + 1;
    }
}

// Text as troff reads it: backslashes and minus signs escaped, and a line that starts with a
// dot or an apostrophe kept from being read as a request.
std::string Escaped(std::string_view text) {
    std::string escaped;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            escaped += "\\&";
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
        lineStart = c == '\n';
    }
    return escaped;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper;
}

} // namespace

std::string UsageText(const ProgramUsage& usage) {
    std::ostringstream out;
    // Later forms line up under the first.
    const std::size_t firstEnd = std::min(usage.synopsis.find('\n'), usage.synopsis.size());
    out << "usage: " << usage.synopsis.substr(0, firstEnd) << '\n';
    if (firstEnd < usage.synopsis.size())
        Indented(out, usage.synopsis.substr(firstEnd + 1), "       ");
    if (!usage.description.empty()) {
        out << '\n';
        Indented(out, usage.description, "");
    }
    out << '\n' << usage.entriesTitle << ":\n";
    for (const UsageEntry& entry : usage.entries) {
        Indented(out, entry.forms, "  ");
        Indented(out, entry.text, "      ");
    }
    if (!usage.exitStatus.empty()) {
        out << "\nexit status:\n";
        Indented(out, usage.exitStatus, "  ");
    }
    return out.str();
}

std::string ManualPage(const ProgramUsage& usage, std::string_view version) {
    std::ostringstream out;
    out << ".TH " << Upper(usage.name) << " 1 \"\" \"Corvanel " << version
        << "\" \"User Commands\"\n";
    out << ".SH NAME\n" << Escaped(usage.name) << " \\- " << Escaped(usage.summary) << '\n';
    out << ".SH SYNOPSIS\n.nf\n" << Escaped(usage.synopsis) << "\n.fi\n";
    if (!usage.description.empty())
        out << ".SH DESCRIPTION\n" << Escaped(usage.description) << '\n';
    out << ".SH " << Upper(usage.entriesTitle) << '\n';
    for (const UsageEntry& entry : usage.entries) {
        out << ".PP\n.nf\n\\fB" << Escaped(entry.forms) << "\\fR\n.fi\n";
        if (!entry.text.empty())
            out << ".RS 4\n" << Escaped(entry.text) << "\n.RE\n";
    }
    if (!usage.exitStatus.empty())
        out << ".SH EXIT STATUS\n" << Escaped(usage.exitStatus) << '\n';
    return out.str();
}
