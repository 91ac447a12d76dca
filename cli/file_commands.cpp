// The request-file capabilities of the window's "Load" menu and "Export Result".
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "platform/atomic_file.h"
#include "requests/recent_list.h"
#include "requests/request_file.h"
#include "requests/request_table.h"
#include "results/result_export.h"
#include "results/result_table.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

QString Argument(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str());
}

std::optional<int> RecordIndex(const std::string& text, int recordCount) {
    bool ok = false;
    const int index = Argument(text).toInt(&ok);
    if (!ok || index < 0 || index >= recordCount)
        return std::nullopt;
    return index;
}

} // namespace

int ExportCommand(const CommandArgs& args) {
    // The three arguments come first; --addresses after them.
    if (args.size() < 3 || std::any_of(args.begin(), args.begin() + 3, [](const std::string& arg) {
            return arg.starts_with("--");
        })) {
        std::fputs("usage: corvanel-cli export FILE.Req INDEX OUT.txt [--addresses A]\n", stderr);
        return 2;
    }
    AddressNotation addresses = AddressNotation::Protocol;
    try {
        addresses =
            AddressesOption(ParseOptions(std::span(args).subspan(3), {{kAddressesOption}, {}}));
        CheckOutputFile("OUT.txt", args[2], {args[0]});
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli: %s\n", error.what());
        return 2;
    }
    const QString path = Argument(args[0]);
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "corvanel-cli: File not found: %s\n", args[0].c_str());
        return 1;
    }
    TRequestTable table;
    TResultTable results(table);
    results.SetAddressNotation(addresses);
    try {
        if (const QString warning = table.LoadFromFile(path); !warning.isEmpty())
            std::fprintf(stderr, "corvanel-cli: %s\n", warning.toUtf8().constData());
        const std::optional<int> index = RecordIndex(args[1], table.RecordCount());
        if (!index) {
            std::fprintf(stderr, "corvanel-cli: %s holds no request %s\n", args[0].c_str(),
                         args[1].c_str());
            return 2;
        }
        table.MoveTo(*index);
        results.RefreshResultTable();
        WriteFileAtomically(Argument(args[2]), FormatResultExport(results));
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "corvanel-cli: %s\n", error.what());
        return 1;
    }
    return 0;
}

int RecentCommand(const CommandArgs& args) {
    if (!args.empty()) {
        std::fputs("usage: corvanel-cli recent\n", stderr);
        return 2;
    }
    TRecentList recent(RecentListStorePath());
    if (const std::optional<QString> error = recent.Open()) {
        std::fprintf(stderr, "corvanel-cli: %s\n", error->toUtf8().constData());
        return 1;
    }
    for (const QString& path : recent.Paths())
        std::printf("%s\n", path.toLocal8Bit().constData());
    return 0;
}
