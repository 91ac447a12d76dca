#include "platform/file_read.h"
#include "requests/recent_list.h"
#include "requests/request_file.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fixtures::RunCli;

namespace {

using fixtures::ReadAll;
} // namespace

TEST(CliFiles, ExportWritesTheResultTableOfOneRequest) {
    QTemporaryDir dir;
    TRequestRecord record =
        fixtures::RequestRecord({.created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))});
    record.SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
    record.SetInteger(RequestField::LENGTH, 2);
    record.SetInteger(RequestField::RESULT, 1);
    record.SetString(RequestField::DATA, "7|8");
    record.SetString(RequestField::NAME_RESULT, "in;let|\"out\"");
    WriteRequestFile(dir.filePath("list.Req"), {fixtures::RequestRecord({}), record});

    const fixtures::CliResult run =
        RunCli({"export", dir.filePath("list.Req"), "1", dir.filePath("out.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = ReadAll(dir.filePath("out.txt")).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Address;Word;"));
    EXPECT_TRUE(lines[1].startsWith("%MW0;7;")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(";\"in;let\";"));
    EXPECT_TRUE(lines[2].contains(";\"\"\"out\"\"\";"));
    EXPECT_TRUE(lines[3].isEmpty());
    ASSERT_EQ(RunCli({"export", dir.filePath("list.Req"), "1", dir.filePath("one.txt"),
                      "--addresses", "one"})
                  .exitCode,
              0);
    EXPECT_TRUE(ReadAll(dir.filePath("one.txt")).split('\n').value(1).startsWith("1;7;"));

    struct Case {
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"export", dir.filePath("list.Req"), "2", dir.filePath("x.txt")}, 2},
        {{"export", dir.filePath("list.Req"), "one", dir.filePath("x.txt")}, 2},
        {{"export", dir.filePath("list.Req")}, 2},
        {{"export", dir.filePath("missing.Req"), "0", dir.filePath("x.txt")}, 1},
        {{"export", dir.filePath("list.Req"), "0", dir.filePath("list.Req/x.txt")}, 2},
        {{"export", dir.filePath("list.Req"), "0", dir.filePath("x.txt"), "--addresses", "zero"},
         2},
        {{"export", dir.filePath("list.Req"), "0", dir.filePath("x.txt"), "--formats", "ascii"}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunCli(c.arguments).exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.txt")));
}

TEST(CliFiles, RecentPrintsTheUsersRecentFiles) {
    QTemporaryDir dir;
    // The command and this test find the list where the user's configuration folder says.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    TRecentList recent(RecentListStorePath());
    recent.Add("/f/older.Req");
    recent.Add("/f/newer.Req");
    const fixtures::CliResult run = RunCli({"recent"});
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "/f/newer.Req\n/f/older.Req\n");
}

// A request file the command line cannot read stops it at once with why; one without its
// field-definition line runs, and stderr says that its first line was skipped.
TEST(CliFiles, FilesThatCannotBeReadStopAtOnceAndASkippedLineIsTold) {
    QTemporaryDir dir;
    // Process start-up is no part of the refusal: the limit is generous, a blocked open is not.
    constexpr int kLimitMs = 20000;
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const QString path = dir.filePath(QStringLiteral("%1.Req").arg(kind.name));
        kind.make(path, kMaxDocumentFileBytes);
        for (const QStringList& arguments :
             {QStringList{"list", path}, QStringList{"export", path, "0", dir.filePath("x.txt")},
              QStringList{"run", path}}) {
            const fixtures::CliResult run = RunCli(arguments, kLimitMs);
            EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains(kind.message(path))) << run.err.toStdString();
        }
    }
    const QByteArray record = "2024-05-06 07:08:09,\"127.0.0.1\",502,1,\"ReadCoilStatus\",0,1,0,,,,"
                              "\"first\",\"\",,0,\r\n";
    fixtures::WriteAll(dir.filePath("bare.Req"), record + record);
    const fixtures::CliResult list = RunCli({"list", dir.filePath("bare.Req")});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out.count(u'\n'), 1);
    EXPECT_TRUE(list.err.startsWith("corvanel-cli: The first line is not the field-definition line "
                                    "and was skipped: 2024-05-06 07:08:09,"))
        << list.err.toStdString();

    fixtures::WriteAll(dir.filePath("garbage.Req"), QByteArray(4096, '\x07') + "\n1,2\n");
    const fixtures::CliResult garbage = RunCli({"list", dir.filePath("garbage.Req")});
    EXPECT_EQ(garbage.exitCode, 1);
    EXPECT_TRUE(garbage.out.isEmpty());
    EXPECT_TRUE(garbage.err.contains("Line 2 holds 2 of the 16 fields"))
        << garbage.err.toStdString();
}

TEST(CliFiles, ARecentListThatCannotBeReadIsAnError) {
    QTemporaryDir dir;
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    const QString store = RecentListStorePath();
    QDir().mkpath(QFileInfo(store).absolutePath());
    fixtures::UnreadableFiles().front().make(store, 0);
    const fixtures::CliResult run = RunCli({"recent"});
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "corvanel-cli: " + fixtures::UnreadableFiles().front().message(store) + "\n");
}

// Every file a command writes goes into a folder that exists (a mistyped folder is not made) and
// never over a file the command reads, however the path is written; both are refused before
// anything runs, and nothing is written.
TEST(CliFiles, OutputsGoOnlyIntoFoldersThatExistAndNeverOverAnInput) {
    QTemporaryDir dir;
    const QString list = dir.filePath("list.Req");
    WriteRequestFile(list, {fixtures::RequestRecord({})});
    const QString map = dir.filePath("map.csv");
    fixtures::WriteAll(map, "name,address,function\na,1,holding\n");
    const QString capture = dir.filePath("line.capture");
    fixtures::WriteAll(capture, "# corvanel line capture, baud 9600\n1000 0103\n");
    const QString ca = dir.filePath("ca.pem");
    fixtures::WriteAll(ca, "not read before the refusal\n");
    const QString link = dir.filePath("link.Req");
    ASSERT_TRUE(QFile::link(list, link));
    const QString sameMap = dir.path() + "/./map.csv";
    const QString folder = dir.filePath("no/such");
    const auto in = [&folder](const char* name) { return folder + "/" + name; };
    const auto noFolder = [&folder](const QString& option, const QString& path) {
        return option + " " + path + ": the folder " + folder + " does not exist";
    };
    const auto input = [](const QString& option, const QString& path, const QString& read) {
        return option + " " + path + ": the same file as the input " + read;
    };
    const QStringList transfer{"transfer", "get",       "--tcp", "127.0.0.1:1", "--slave",
                               "1",        "--address", "0",     "--length",    "1"};
    const struct {
        QStringList arguments;
        QString refusal;
    } cases[] = {
        {{"import-map", map, "--out", in("x.Req")}, noFolder("--out", in("x.Req"))},
        {{"import-map", map, "--out", sameMap}, input("--out", sameMap, map)},
        {{"export-map", list, "--out", in("m.csv")}, noFolder("--out", in("m.csv"))},
        {{"export-map", list, "--out", link}, input("--out", link, list)},
        {{"export", list, "0", in("x.txt")}, noFolder("OUT.txt", in("x.txt"))},
        {{"export", link, "0", list}, input("OUT.txt", list, link)},
        {{"check", list, "--html", in("x.html")}, noFolder("--html", in("x.html"))},
        {{"check", list, "--junit", in("x.xml")}, noFolder("--junit", in("x.xml"))},
        {{"check", list, "--html", list}, input("--html", list, list)},
        {{"check", link, "--junit", list}, input("--junit", list, link)},
        {{"check", list, "--tls", "--ca", ca, "--html", ca}, input("--html", ca, ca)},
        {{"run", list, "--record", in("r.csv")}, noFolder("--record", in("r.csv"))},
        {{"run", list, "--record", link}, input("--record", link, list)},
        {{"run", list, "--plot", "0:0", "--plot-csv", in("p.csv")},
         noFolder("--plot-csv", in("p.csv"))},
        {{"run", list, "--plot", "0:0", "--plot-csv", list}, input("--plot-csv", list, list)},
        {{"run", list, "--save", in("s.Req")}, noFolder("--save", in("s.Req"))},
        {{"run", list, "--tls", "--pin", ca, "--save", ca}, input("--save", ca, ca)},
        {transfer + QStringList{"--file", in("x.data")}, noFolder("--file", in("x.data"))},
        {{"monitor", "--replay", capture, "--csv", in("t.csv")}, noFolder("--csv", in("t.csv"))},
        {{"monitor", "--replay", capture, "--csv", capture}, input("--csv", capture, capture)},
        {{"monitor", "--serial", "/dev/null", "--capture", in("c.capture")},
         noFolder("--capture", in("c.capture"))},
        {{"monitor", "--serial", "/dev/null", "--capture", "/dev/null"},
         input("--capture", "/dev/null", "/dev/null")},
    };
    const QByteArray before = ReadAll(list) + ReadAll(map) + ReadAll(capture) + ReadAll(ca);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const fixtures::CliResult run = RunCli(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.endsWith(": " + c.refusal + "\n")) << run.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));
    EXPECT_EQ(ReadAll(list) + ReadAll(map) + ReadAll(capture) + ReadAll(ca), before);
}
