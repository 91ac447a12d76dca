// corvanel-cli import-map and export-map: register maps as CSV files into request files and
// back, as "Import map..." and "Export map..." of the window do.

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "maps/register_map.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "requests/field_ranges.h"
#include "requests/request_file.h"
#include "requests/request_table.h"

#include <QFileInfo>
#include <cstdio>
#include <tuple>

namespace {

// The file named first, then the options.
std::pair<QString, Options> FileAndOptions(const CommandArgs& args, const OptionNames& names,
                                           const char* what) {
    if (args.empty() || args.front().starts_with("--"))
        throw ArgumentError(std::string(what) + " is missing");
    return {QString::fromLocal8Bit(args.front().c_str()),
            ParseOptions(std::span(args).subspan(1), names)};
}

MapTarget ParseTarget(const Options& options) {
    MapTarget target;
    if (const auto tcp = options.find("--tcp"); tcp != options.end()) {
        const HostPort peer = ParseHostPort(tcp->second);
        target.host = QString::fromStdString(peer.host);
        target.port = peer.port;
    }
    target.slave = RangedOption(options, "--slave", 1, static_cast<int>(kSlaveRange.min),
                                static_cast<int>(kSlaveRange.max));
    return target;
}

// The rows the requests read: a row refused while the blocks were made is not among them.
int ImportedRows(const TRequestTable& table) {
    int rows = 0;
    for (const TRequestRecord& record : table.Records())
        rows += static_cast<int>(RecordMapRows(record).size());
    return rows;
}

int Fail(const char* command, const QString& path, const QString& why) {
    std::fprintf(stderr, "corvanel-cli %s: %s: %s\n", command, path.toLocal8Bit().constData(),
                 why.toUtf8().constData());
    return 1;
}

} // namespace

int ImportMapCommand(const CommandArgs& args) {
    QString map;
    Options options;
    MapTarget target;
    try {
        std::tie(map, options) =
            FileAndOptions(args, {{"--out", "--tcp", "--slave"}, {}}, "MAP.csv");
        CheckOutputFile("--out", Required(options, "--out"), {args.front()});
        target = ParseTarget(options);
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli import-map: %s\n", error.what());
        return 2;
    }
    MapImport imported;
    try {
        imported = ReadRegisterMapFile(map);
    } catch (const FileReadError& error) {
        std::fprintf(stderr, "corvanel-cli import-map: %s\n", error.what());
        return 1;
    }
    TRequestTable table;
    table.Assign(MapRequests(imported.rows, target, imported.problems));
    for (const MapProblem& problem : imported.problems)
        std::fprintf(stderr, "corvanel-cli import-map: %s:%d: %s\n", map.toLocal8Bit().constData(),
                     problem.line, problem.reason.toUtf8().constData());
    const QString out = QString::fromLocal8Bit(options.at("--out").c_str());
    try {
        table.SaveToFile(out);
    } catch (const std::exception& error) {
        return Fail("import-map", out, QString::fromUtf8(error.what()));
    }
    std::printf("%d requests, %d rows\n", table.RecordCount(), ImportedRows(table));
    return imported.problems.empty() ? 0 : 1;
}

int ExportMapCommand(const CommandArgs& args) {
    QString requests;
    Options options;
    try {
        std::tie(requests, options) = FileAndOptions(args, {{"--out"}, {}}, "FILE.Req");
        CheckOutputFile("--out", Required(options, "--out"), {args.front()});
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "corvanel-cli export-map: %s\n", error.what());
        return 2;
    }
    if (!QFileInfo::exists(requests))
        return Fail("export-map", requests, QStringLiteral("no such file"));
    TRequestTable table;
    const QString out = QString::fromLocal8Bit(options.at("--out").c_str());
    try {
        if (const QString warning = table.LoadFromFile(requests); !warning.isEmpty())
            std::fprintf(stderr, "corvanel-cli export-map: %s\n", warning.toUtf8().constData());
        WriteFileAtomically(out, RegisterMapCsv(table.Records()));
    } catch (const RequestFileError& error) {
        return Fail("export-map", requests, QString::fromUtf8(error.what()));
    } catch (const AtomicFileError& error) {
        return Fail("export-map", out, QString::fromUtf8(error.what()));
    }
    return 0;
}
