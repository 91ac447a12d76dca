// corvanel-cli against a gateway that answers every request with unit identifier 0: refused
// unless --any-unit is given, which every command that talks TCP takes and none over a serial
// line does.

#include "requests/function_codes.h"
#include "requests/request_table.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/scripted_tcp_server.h"
#include "tests/fixtures/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using fixtures::CliResult;

CliResult Cli(const QStringList& arguments) {
    fixtures::EnsureQtApplication();
    return fixtures::RunCli(arguments);
}

class CliAnyUnitTest : public testing::Test {
protected:
    QString Target() const { return QStringLiteral("127.0.0.1:%1").arg(gateway.Port()); }
    QString Port() const { return QString::number(gateway.Port()); }
    QString File(const char* name) const { return QString::fromStdString(dir.File(name)); }

    // One read of two registers of unit 3 behind the gateway.
    QString RequestFile() const {
        TRequestTable table;
        table.Assign({fixtures::RequestRecord({.function = mbfcReadNHoldingRegister,
                                               .length = 2,
                                               .slave = 3,
                                               .port = gateway.Port()})});
        table.SaveToFile(File("unit3.Req"));
        return File("unit3.Req");
    }

    const fixtures::ScriptedTcpServer gateway{"unit_zero"};
    fixtures::TempDir dir;
};

TEST_F(CliAnyUnitTest, ExecRefusesTheAnswerOfAnotherUnitUnlessAnyUnitIsGiven) {
    const QStringList request =
        QStringLiteral("exec --tcp %1 --slave 3 --function ReadNHoldingRegister --address 0 "
                       "--length 2 --decimal")
            .arg(Target())
            .split(u' ');
    const struct {
        const char* what;
        QStringList more;
        int exitCode;
        QStringList head; // result, message, data
    } cases[] = {
        {"checked", {}, 1, {"result=4", "message=Answer from unit 0, asked 3", "data="}},
        {"any unit", {"--any-unit"}, 0, {"result=1", "message=Ok", "data=256|257"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult run = Cli(request + c.more);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(run.Lines().mid(0, 3), c.head) << run.out.toStdString();
        // The same answer both times: unit 0 where 3 was asked.
        EXPECT_TRUE(run.Lines().contains("received=1-0-0-0-0-7-0-3-4-1-0-1-1"))
            << run.out.toStdString();
    }
}

TEST_F(CliAnyUnitTest, RunScanAndTransferTakeAnyUnitToo) {
    const QString requests = RequestFile();
    const struct {
        const char* what;
        QStringList arguments;
        int refusedExit;
        const char* refused; // a line of the output without --any-unit
        const char* taken;   // and with it
    } cases[] = {
        {"run", {"run", requests}, 1, "0\t\t4\tAnswer from unit 0, asked 3\t\t", "0\t\t1\tOk\t"},
        {"scan",
         {"scan", "--tcp", "127.0.0.1", "127.0.0.1", "--port", Port(), "--slaves", "3"},
         0,
         "Address 127.0.0.1/3 -> Connected but request error",
         "Address 127.0.0.1/3 -> Connected and request ok"},
        {"transfer",
         {"transfer", "get", "--tcp", Target(), "--slave", "3", "--address", "0", "--length", "2",
          "--file", File("regs.data")},
         1,
         "Error in reading address 0 !",
         "Get from plc terminated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult refused = Cli(c.arguments);
        EXPECT_EQ(refused.exitCode, c.refusedExit) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.contains(c.refused)) << refused.out.toStdString();
        const CliResult taken = Cli(c.arguments + QStringList{"--any-unit"});
        EXPECT_EQ(taken.exitCode, 0) << taken.err.toStdString();
        EXPECT_TRUE(taken.out.contains(c.taken)) << taken.out.toStdString();
    }
}

TEST(CliAnyUnitSerialTest, SerialCommandsRefuseAnyUnit) {
    const QStringList cases[] = {
        {"exec", "--serial", "/dev/null", "--slave", "3", "--function", "3", "--address", "0"},
        {"run", "plant.Req", "--serial", "/dev/null"},
        {"scan", "--serial", "/dev/null"},
        {"transfer", "get", "--serial", "/dev/null", "--slave", "3", "--address", "0", "--length",
         "2", "--file", "regs.data"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult run = Cli(arguments + QStringList{"--any-unit"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("--any-unit")) << run.err.toStdString();
    }
}

} // namespace
