// corvanel-cli check against the demo device: the example check list passes, a changed value
// fails it, and arguments it cannot run are refused before anything is sent.

#include "checks/expectation.h"
#include "requests/function_codes.h"
#include "requests/request_file.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/paths.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using fixtures::RunCli;

namespace {

QString Example() {
    return QString::fromStdString(fixtures::SourceDir()) + "/examples/commissioning.Req";
}

QString Device(const fixtures::DemoDevice& device) {
    return QStringLiteral("127.0.0.1:%1").arg(device.Port());
}

// The lines of the checks, without the summary.
QStringList CheckLines(const fixtures::CliResult& run) {
    QStringList lines;
    for (const QString& line : run.Lines()) {
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines << line;
    }
    return lines;
}

// The failures attribute of the JUnit file's test suite; empty when it cannot be read.
QString JUnitFailures(const QString& path) {
    QXmlStreamReader xml(fixtures::ReadAll(path));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"testsuite")
            return xml.attributes().value("failures").toString();
    }
    return {};
}

} // namespace

TEST(CliCheck, TheExampleListPassesAgainstTheDemoDeviceAndFailsWhenAValueChanges) {
    fixtures::DemoDevice device;
    QTemporaryDir dir;
    const QString junit = dir.filePath("checks.xml");
    ASSERT_TRUE(QDir(dir.path()).mkdir("report"));
    const QString html = dir.filePath("report/checks.html");
    const QStringList check{"check",   Example(), "--tcp",  Device(device),
                            "--junit", junit,     "--html", html};

    const fixtures::CliResult passed = RunCli(check);
    EXPECT_EQ(passed.exitCode, 0) << passed.out.toStdString() << passed.err.toStdString();
    const QStringList lines = CheckLines(passed);
    ASSERT_EQ(lines.size(), 7) << passed.out.toStdString();
    for (const QString& line : lines)
        EXPECT_EQ(line.split(u'\t').value(2), "pass") << line.toStdString();
    EXPECT_TRUE(passed.out.contains("# 7 passed, 0 failed"));
    EXPECT_EQ(JUnitFailures(junit), "0");
    EXPECT_TRUE(QString::fromUtf8(fixtures::ReadAll(html)).contains("7 passed"));
    // A report that cannot be written (a folder is in its place) fails the command.
    const fixtures::CliResult unwritable =
        RunCli({"check", Example(), "--tcp", Device(device), "--html", dir.filePath("report")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains(dir.filePath("report"))) << unwritable.err.toStdString();

    ASSERT_EQ(RunCli({"exec", "--tcp", Device(device), "--slave", "1", "--function",
                      "Write1Register", "--address", "13", "--value", "99"})
                  .exitCode,
              0);
    const fixtures::CliResult failed = RunCli(check);
    EXPECT_EQ(failed.exitCode, 1);
    const QStringList fields = CheckLines(failed).value(2).split(u'\t');
    ASSERT_EQ(fields.size(), 6) << failed.out.toStdString();
    EXPECT_EQ(fields[1], "Status words");
    EXPECT_EQ(fields[2], "fail");
    EXPECT_EQ(fields[4], "Expected %MW13 int16 = 13, got 99");
    EXPECT_EQ(JUnitFailures(junit), "1");

    // The lines and both reports name the address as --addresses says.
    const fixtures::CliResult counted = RunCli(check + QStringList{"--addresses", "modicon"});
    EXPECT_EQ(CheckLines(counted).value(2).section(u'\t', 4, 4),
              "Expected 40014 int16 = 13, got 99")
        << counted.out.toStdString();
    for (const QString& report : {junit, html}) {
        const QString text = QString::fromUtf8(fixtures::ReadAll(report));
        EXPECT_TRUE(text.contains("40014 int16 = 13")) << report.toStdString();
        EXPECT_FALSE(text.contains("%MW")) << report.toStdString();
    }
    EXPECT_EQ(RunCli(check + QStringList{"--addresses", "zero"}).exitCode, 2);
}

TEST(CliCheck, OverTheSerialLineEveryRequestGoesOverThatLine) {
    fixtures::DemoDevice device(fixtures::DemoDevice::RtuOverTcp{});
    QTemporaryDir dir;
    TRequestRecord write = fixtures::DemoRequest(1, mbfcWriteNRegister, 300, 3, 5);
    RequestExpectations readBack;
    readBack.verifyWrite = true;
    StoreExpectations(write, readBack);
    WriteRequestFile(dir.filePath("line.Req"), {write});

    const fixtures::CliResult run = RunCli({"check", dir.filePath("line.Req"), "--serial",
                                            QString::fromStdString(device.TcpPortName())});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(CheckLines(run).value(0).endsWith("Read back 5|5|5: 5|5|5"))
        << run.out.toStdString();
}

// A walk that checked nothing is no pass: a script reading the exit code or the JSON must not
// take an empty list for a commissioned plant.
TEST(CliCheck, AListWithNoRequestIsNoCheckAndFails) {
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.Req");
    WriteRequestFile(empty, {});
    const QString noCheck = "corvanel-cli check: no check ran: " + empty + " holds no request\n";

    const fixtures::CliResult lines = RunCli({"check", empty});
    EXPECT_EQ(lines.exitCode, 1);
    EXPECT_EQ(lines.out, "# no check ran\n");
    EXPECT_EQ(lines.err, noCheck);

    const fixtures::CliResult json = RunCli({"check", empty, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(
        QJsonDocument::fromJson(json.out.toUtf8()).object(),
        (QJsonObject{
            {"checks", QJsonArray()}, {"passed", 0}, {"failed", 0}, {"outcome", "no check ran"}}));
    EXPECT_EQ(json.err, noCheck);
}

TEST(CliCheck, ArgumentsItCannotRunAreRefusedWithTwo) {
    QTemporaryDir dir;
    WriteRequestFile(dir.filePath("in.Req"), {fixtures::DemoRequest(1, mbfcReadCoilStatus, 0, 1)});
    const QString file = dir.filePath("in.Req");
    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"check"}, 2, "FILE.Req is missing"},
        {{"check", file, "--junit"}, 2, "--junit needs a value"},
        {{"check", file, "--loop", "2"}, 2, "unknown option '--loop'"},
        {{"check", file, "--tcp", "127.0.0.1:70000"},
         2,
         "--tcp port 70000 out of range (1 to 65535)"},
        {{"check", file, "--request-timeout", "10"}, 2, "--request-timeout 10 out of range"},
        {{"check", file, "--baud", "9600"}, 2, "--baud needs --serial"},
        {{"check", file, "--serial", "/dev/null", "--any-unit"}, 2, "--any-unit is for TCP"},
        {{"check", file, "--serial", "/dev/null", "--tcp", "127.0.0.1"},
         2,
         "--tcp and --serial exclude each other"},
        {{"check", dir.filePath("missing.Req")}, 1, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const fixtures::CliResult run = RunCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
}
