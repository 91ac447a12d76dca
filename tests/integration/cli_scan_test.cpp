// corvanel-cli scan as a whole program, against the same demo devices as the scan windows.

#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qstring_print.h"
#include "tests/fixtures/scan_devices.h"

#include <gtest/gtest.h>

using fixtures::RunCli;

namespace {

QStringList Report(const fixtures::CliResult& run) {
    return run.out.split(u'\n', Qt::SkipEmptyParts);
}

TEST(CliScan, PrintsTheTcpReportLineByLine) {
    const fixtures::ScanDevices devices;
    const QString port = QString::number(devices.Port());
    const fixtures::CliResult all =
        RunCli({"scan", "--tcp", "127.0.0.10", "127.0.0.14", "--port", port, "--slaves", "1-2",
                "--request-timeout", "500", "--connect-timeout", "500"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(Report(all),
              QStringList({"Address 127.0.0.10 -> Connection error",
                           "Address 127.0.0.11/1 -> Connected and request ok",
                           "Address 127.0.0.11/2 -> Connected but request error",
                           "Address 127.0.0.12 -> Connection error",
                           "Address 127.0.0.13/1 -> Connected and request ok",
                           "Address 127.0.0.13/2 -> Connected but request exception 11",
                           "Address 127.0.0.14 -> Connection error"}));
    // Progress goes to a terminal only.
    EXPECT_TRUE(all.err.isEmpty());
    const fixtures::CliResult custom =
        RunCli({"scan", "--tcp", "127.0.0.10", "127.0.0.12", "--port", port, "--custom",
                "ReadNHoldingRegister=3:20000:2", "--only-right", "--request-timeout", "500"});
    EXPECT_EQ(custom.exitCode, 0);
    EXPECT_EQ(Report(custom),
              QStringList({"Custom request is active",
                           "Address 127.0.0.11/1 -> Connected but request exception 2"}));
}

TEST(CliScan, OneAddressAloneIsTheWholeRange) {
    const fixtures::DemoDevice device;
    const fixtures::CliResult run = RunCli(
        {"scan", "--tcp", "127.0.0.1", "--port", QString::number(device.Port()), "--slaves", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Report(run), QStringList({"Address 127.0.0.1/1 -> Connected and request ok"}));
}

TEST(CliScan, PrintsTheSerialReport) {
    const fixtures::PtyPair pty;
    const fixtures::DemoDevice device(pty.Second(), 9600);
    const fixtures::CliResult run =
        RunCli({"scan", "--serial", QString::fromStdString(pty.First()), "--baud", "9600",
                "--slaves", "1-2", "--answer-timeout", "100", "--custom", "4:0:3"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Report(run), QStringList({"Using baudrate: 9600 bps", "Custom request is active",
                                        "Address 1 -> Request ok", "Address 2 -> No answer"}));
}

TEST(CliScan, APortThatCannotBeOpenedEndsWith1) {
    const fixtures::CliResult run =
        RunCli({"scan", "--serial", "/dev/corvanel-no-such-port", "--slaves", "1-2"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith(
        "Error: No com port available ? (Cannot open /dev/corvanel-no-such-port: "))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count(u'\n'), 1);
}

TEST(CliScan, BadArgumentsEndWith2AndOneLine) {
    const QStringList rows[] = {
        {"scan"},
        {"scan", "--tcp"},
        {"scan", "--tcp", "10.0.0.5", "10.0.1.9"},
        {"scan", "--tcp", "10.0.0.5", "10.0.0.4"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.300"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--slaves", "64-70"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--slaves", "5-4"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--port", "0"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--custom", "WriteCoil:0:1"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--custom", "3:90001:1"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--custom", "3:0:241"},
        // Never cut to 125 registers, never wrapped to register 4464.
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--custom", "3:0:126"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--custom", "3:70000:1"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--custom", "1:65500:40"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--all-speeds"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--serial", "/dev/null"},
        {"scan", "--serial", "/dev/null", "--port", "502"},
        {"scan", "--serial", "/dev/null", "--slaves", "0-3"},
        {"scan", "--serial", "/dev/null", "--answer-timeout", "-1"},
        {"scan", "--serial", "/dev/null", "--answer-timeout", "20"},
        {"scan", "--tcp", "10.0.0.1", "--port", "70000"},
        {"scan", "--tcp", "10.0.0.1", "10.0.0.2", "--request-timeout", "100"},
        {"scan", "--tcp", "--port", "502"},
    };
    for (const QStringList& arguments : rows) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const fixtures::CliResult run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith("corvanel-cli scan: "));
        EXPECT_EQ(run.err.count(u'\n'), 1);
    }
}

} // namespace
