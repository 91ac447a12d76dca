// corvanel-cli import-map and export-map as whole programs: the example map reads the demo
// device, and a list goes out and comes back the same.

#include "platform/file_read.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/paths.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"

#include <QFile>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using fixtures::RunCli;

QString ExampleMap() {
    return QString::fromStdString(fixtures::SourceDir()) + "/examples/demo-map.csv";
}

// `list`'s lines without the first field, the moment each request was made.
QStringList WithoutIds(const QString& listed) {
    QStringList lines;
    for (const QString& line : listed.split(u'\n', Qt::SkipEmptyParts))
        lines << line.section(u'\t', 1);
    return lines;
}

TEST(CliMap, ExampleMapReadsTheDemoDevice) {
    const fixtures::DemoDevice device;
    const fixtures::TempDir dir;
    const QString requests = QString::fromStdString(dir.File("demo.Req"));
    const fixtures::CliResult imported =
        RunCli({"import-map", ExampleMap(), "--out", requests, "--tcp",
                QStringLiteral("127.0.0.1:%1").arg(device.Port()), "--slave", "1"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, "6 requests, 12 rows\n");
    const fixtures::CliResult run = RunCli({"run", requests, "--table"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Setpoint A")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Valve 1 .. Lamps")) << run.out.toStdString();
}

TEST(CliMap, ExportThenImportGivesTheSameList) {
    const fixtures::TempDir dir;
    const QString first = QString::fromStdString(dir.File("first.Req"));
    const QString map = QString::fromStdString(dir.File("map.csv"));
    const QString second = QString::fromStdString(dir.File("second.Req"));
    ASSERT_EQ(RunCli({"import-map", ExampleMap(), "--out", first}).exitCode, 0);
    const fixtures::CliResult exported = RunCli({"export-map", first, "--out", map});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    ASSERT_EQ(RunCli({"import-map", map, "--out", second}).exitCode, 0);
    EXPECT_EQ(WithoutIds(RunCli({"list", second}).out), WithoutIds(RunCli({"list", first}).out));
}

TEST(CliMap, BadLinesAreReportedAndTheRestWritten) {
    const fixtures::TempDir dir;
    const QString map = QString::fromStdString(dir.File("map.csv"));
    const QString requests = QString::fromStdString(dir.File("out.Req"));
    fixtures::WriteAll(map, "name,address,type,function\n"
                            "a,1,uint16,holding\n"
                            "b,99999,uint16,holding\n"
                            "c,2,uint16,holding\n"
                            "d,2,uint16,holding\n");
    const fixtures::CliResult imported = RunCli({"import-map", map, "--out", requests});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_EQ(imported.err,
              "corvanel-cli import-map: " + map + ":3: Address 99999 out of range (0 to 65535)\n" +
                  "corvanel-cli import-map: " + map + ":5: Address 2 overlaps the row of line 4\n");
    // The rows the requests read: neither refused row counts.
    EXPECT_EQ(imported.out, "1 requests, 2 rows\n");
    EXPECT_EQ(RunCli({"list", requests}).Lines().size(), 2);
}

// A map is read as every file the user names: a pipe or a device is refused at once rather than
// waited on or read for ever, and nothing is written.
TEST(CliMap, AMapThatCannotBeReadWholeIsRefusedAtOnce) {
    const fixtures::TempDir dir;
    const QString out = QString::fromStdString(dir.File("out.Req"));
    // Process start-up is no part of the refusal: the limit is generous, a blocked open is not.
    constexpr int kLimitMs = 20000;
    std::vector<std::pair<QString, QString>> maps{
        {"/dev/zero", "/dev/zero is not a regular file (a pipe, a device or a socket)"}};
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const QString path = QString::fromStdString(dir.File(kind.name + std::string(".csv")));
        kind.make(path, kMaxDocumentFileBytes);
        maps.emplace_back(path, kind.message(path));
    }
    for (const auto& [map, message] : maps) {
        SCOPED_TRACE(map.toStdString());
        const fixtures::CliResult run = RunCli({"import-map", map, "--out", out}, kLimitMs);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith("corvanel-cli import-map: " + message))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST(CliMap, BadArguments) {
    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{"import-map"}, "MAP.csv is missing"},
        {{"import-map", "map.csv"}, "--out is missing"},
        {{"import-map", "map.csv", "--out", "x.Req", "--slave", "256"},
         "--slave 256 out of range (1 to 255)"},
        {{"import-map", "map.csv", "--out", "x.Req", "--tcp", "host:0"},
         "--tcp port 0 out of range (1 to 65535)"},
        {{"export-map", "list.Req"}, "--out is missing"},
        {{"export-map", "list.Req", "--out", "m.csv", "--slave", "1"}, "unknown option '--slave'"},
    };
    for (const auto& row : cases) {
        const fixtures::CliResult run = RunCli(row.arguments);
        EXPECT_EQ(run.exitCode, 2) << row.error;
        EXPECT_TRUE(run.err.contains(row.error)) << run.err.toStdString();
    }
}

} // namespace
