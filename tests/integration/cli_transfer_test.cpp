// corvanel-cli transfer as a whole program, against the demo device over TCP and over a pty.

#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/refused_port.h"
#include "tests/fixtures/temp_dir.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using fixtures::CliResult;

CliResult Transfer(const QStringList& arguments) {
    fixtures::EnsureQtApplication();
    return fixtures::RunCli(QStringList{"transfer"} + arguments);
}

class CliTransferTest : public testing::Test {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<fixtures::DemoDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    static QStringList Tcp() {
        return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(device_->Port()), "--slave", "1"};
    }

    QString File(const char* name) const { return QString::fromStdString(dir.File(name)); }

    fixtures::TempDir dir;
    static std::unique_ptr<fixtures::DemoDevice> device_;
};

std::unique_ptr<fixtures::DemoDevice> CliTransferTest::device_;

TEST_F(CliTransferTest, SendThenGetPrintEveryStatus) {
    fixtures::WriteFile(dir.File("in.data"),
                        "Num;Value\r\n%MW700;5\r\n%MW701;65535\r\n%MW702;-2\r\n");
    const CliResult send =
        Transfer(QStringList{"send"} + Tcp() + QStringList{"--file", File("in.data")});
    EXPECT_EQ(send.exitCode, 0) << send.err.toStdString();
    EXPECT_EQ(send.out, "Load terminated\nConnecting to plc...\nWriting address 700\n"
                        "Send to plc terminated\n");

    const CliResult get =
        Transfer(QStringList{"get"} + Tcp() +
                 QStringList{"--address", "700", "--length", "3", "--file", File("out.txt")});
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    EXPECT_EQ(get.out, "Connecting to plc...\nReading address 700\nGet from plc terminated\n"
                       "Save terminated\n");
    EXPECT_EQ(fixtures::ReadFile(dir.File("out.data")),
              "Num;Value\r\n%MW700;5\r\n%MW701;65535\r\n%MW702;65534\r\n");
}

TEST_F(CliTransferTest, RefusedFilesExitWithTwoAndWriteNothing) {
    const QString load = "corvanel-cli transfer: " + File("bad.data") + ": ";
    const struct {
        const char* name;
        std::string text;
        QString reason;
    } cases[] = {
        {"bad cell", "Num;Value\r\n%MW710;1\r\n%MW711;x\r\n",
         load + "Line 3: \"x\" is not a value from -32768 to 65535\n"},
        {"cell with junk after a nul", std::string("Num;Value\r\n%MW710;5\0junk\r\n", 26),
         load + QString::fromUtf8("Line 2: \"5\xEF\xBF\xBDjunk\" is not a value from -32768 to "
                                  "65535\n")},
        {"label that does not follow", "Num;Value\r\n%MW100;1\r\n%MW200;2\r\n",
         load + "Line 3: %MW200 does not follow the line before it (%MW101 expected)\n"},
        {"empty cell", "Num;Value\r\n%MW710;1\r\n%MW711;\r\n",
         "corvanel-cli transfer: Line 3: \"\" is not a value from -32768 to 65535\n"},
        {"wrapping", "Num;Value\r\n%MW65535;1\r\n%MW65536;1\r\n",
         "corvanel-cli transfer: Line 2: 2 registers from address 65535 run past address 65535\n"},
        {"too many fields", "Num;Value\r\n%MW710;1;;;;;;;;;;;;;;;;\r\n", {}},
    };
    for (const auto& c : cases) {
        fixtures::WriteFile(dir.File("bad.data"), c.text);
        const CliResult run =
            Transfer(QStringList{"send"} + Tcp() + QStringList{"--file", File("bad.data")});
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_FALSE(run.out.contains("Connecting")) << c.name;
        EXPECT_EQ(run.err.count('\n'), 1) << c.name;
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(run.err, c.reason) << c.name;
        }
    }
}

// A first line that is a register is read as the titles, as a data file's first line always is:
// it is not sent, and stderr says so.
TEST_F(CliTransferTest, AFileWithoutItsHeaderRowSendsTheRestAndSaysSo) {
    fixtures::WriteFile(dir.File("bare.data"), "%MW720;1\r\n%MW721;2\r\n");
    const CliResult send =
        Transfer(QStringList{"send"} + Tcp() + QStringList{"--file", File("bare.data")});
    EXPECT_EQ(send.exitCode, 0) << send.err.toStdString();
    EXPECT_EQ(send.out, "Load terminated\nConnecting to plc...\nWriting address 721\n"
                        "Send to plc terminated\n");
    EXPECT_EQ(send.err, "corvanel-cli transfer: The first line is a register, not the header row: "
                        "it was read as the titles and is not sent: %MW720;1\n");
}

TEST_F(CliTransferTest, BadArgumentsExitWithTwo) {
    const QStringList file{"--file", File("x.data")};
    const QStringList cases[] = {
        {},
        {"copy"},
        QStringList{"get", "--tcp", "127.0.0.1:1502", "--address", "0", "--length", "1"} + file,
        QStringList{"get"} + Tcp() + QStringList{"--address", "0", "--length", "0"} + file,
        QStringList{"get"} + Tcp() + QStringList{"--address", "65536", "--length", "1"} + file,
        QStringList{"get"} + Tcp() + QStringList{"--address", "65500", "--length", "100"} + file,
        QStringList{"send"} + Tcp() + QStringList{"--address", "0"} + file,
        QStringList{"send"} + Tcp() + QStringList{"--baud", "9600"} + file,
        QStringList{"send", "--serial", "/dev/null", "--tcp", "127.0.0.1", "--slave", "1"} + file,
        QStringList{"send", "--tcp", "127.0.0.1", "--slave", "0"} + file,
    };
    for (const QStringList& arguments : cases) {
        const CliResult run = Transfer(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

TEST_F(CliTransferTest, ErrorsExitWithOne) {
    const fixtures::RefusedPort nobody;
    const CliResult refused =
        Transfer({"get", "--tcp", QStringLiteral("127.0.0.1:%1").arg(nobody.Port()), "--slave", "1",
                  "--address", "0", "--length", "3", "--file", File("none.data"),
                  "--connect-timeout", "500"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "Connecting to plc...\nError !\n");

    const CliResult failed =
        Transfer(QStringList{"get"} + Tcp() +
                 QStringList{"--address", "9990", "--length", "20", "--file", File("none.data")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.endsWith("Error in reading address 9990 !\n"));
    EXPECT_FALSE(QFile::exists(File("none.data")));
}

TEST(CliTransferSerialTest, MovesBlocksOverThePtySignedAndReportsAMissingPort) {
    fixtures::PtyPair pty;
    const fixtures::DemoDevice device(pty.Second(), 115200);
    fixtures::TempDir dir;
    const QString file = QString::fromStdString(dir.File("r.data"));
    const QStringList line{
        "--serial", QString::fromStdString(pty.First()), "--baud", "115200", "--slave", "1"};
    const CliResult get =
        Transfer(QStringList{"get"} + line +
                 QStringList{"--address", "20", "--length", "130", "--file", file});
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    EXPECT_EQ(get.out, "Reading address 20\nReading address 145\nGet from plc terminated\n"
                       "Save terminated\n");
    const CliResult send = Transfer(QStringList{"send"} + line + QStringList{"--file", file});
    EXPECT_EQ(send.exitCode, 0) << send.err.toStdString();
    EXPECT_EQ(send.out, "Load terminated\nWriting address 20\nWriting address 143\n"
                        "Send to plc terminated\n");

    // The serial transfer saves what it reads signed; the TCP one above keeps 65535.
    fixtures::WriteFile(dir.File("in.data"), "Num;Value\r\n%MW700;65535\r\n%MW701;-2\r\n");
    const QString in = QString::fromStdString(dir.File("in.data"));
    ASSERT_EQ(Transfer(QStringList{"send"} + line + QStringList{"--file", in}).exitCode, 0);
    const CliResult signedGet =
        Transfer(QStringList{"get"} + line +
                 QStringList{"--address", "700", "--length", "2", "--file", file});
    EXPECT_EQ(signedGet.exitCode, 0) << signedGet.err.toStdString();
    EXPECT_EQ(fixtures::ReadFile(dir.File("r.data")), "Num;Value\r\n%MW700;-1\r\n%MW701;-2\r\n");

    const CliResult missing =
        Transfer({"send", "--serial", "/nonexistent/ttyCorvanel", "--slave", "1", "--file", file});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "Load terminated\nError: No com port available ?\n");
}

} // namespace
