// corvanel-cli exec as a whole program, against the demo device.

#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/loopback_listener.h"
#include "tests/fixtures/paths.h"
#include "tests/fixtures/pty_pair.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CliRun {
    int status = -1;
    std::string output;
};

// Runs the program through the shell; every run ends within its own time-outs.
CliRun RunCli(const std::string& arguments, bool withStderr = false) {
    const std::string command =
        fixtures::CliPath() + " exec " + arguments + (withStderr ? " 2>&1" : " 2>/dev/null");
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class CliExecTest : public testing::Test {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<fixtures::DemoDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    static std::string Target() {
        return "--tcp 127.0.0.1:" + std::to_string(device_->Port()) + " ";
    }

    static std::unique_ptr<fixtures::DemoDevice> device_;
};

std::unique_ptr<fixtures::DemoDevice> CliExecTest::device_;

std::string WithoutTime(const std::string& output) {
    return std::regex_replace(output, std::regex("response_time=\\d+s \\d+ms"), "response_time=T");
}

TEST_F(CliExecTest, PrintsTheOutcomeLinesInOrder) {
    const CliRun run =
        RunCli(Target() + "--slave 1 --function ReadNHoldingRegister --address 100 --length 2");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(WithoutTime(run.output), "result=1\n"
                                       "message=Ok\n"
                                       "data=100|101\n"
                                       "response_time=T\n"
                                       "sent=01-00-00-00-00-06-01-03-00-64-00-02\n"
                                       "received=01-00-00-00-00-07-01-03-04-00-64-00-65\n");
}

TEST_F(CliExecTest, FunctionMayBeNamedThreeWays) {
    for (const char* function : {"readcoilstatus", "ReadCoilStatus=1", "1"}) {
        SCOPED_TRACE(function);
        const CliRun run = RunCli(Target() + "--slave 1 --address 9 --length 4 --function " +
                                  function + " --decimal");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.output.find("data=1|0|0|1\n"), std::string::npos);
        EXPECT_NE(run.output.find("sent=1-0-0-0-0-6-1-1-0-9-0-4\n"), std::string::npos);
    }
}

TEST_F(CliExecTest, FailedOutcomesExitWithOne) {
    const struct {
        std::string arguments;
        const char* head;
        bool framesShown;
    } rows[] = {
        {Target() + "--slave 1 --function 3 --address 9999 --length 5",
         "result=4\nmessage=Exception 2: illegal data address\ndata=\n", true},
        {"--tcp 127.0.0.1:1 --slave 1 --function 3 --address 0",
         "result=3\nmessage=Connection: Cannot connect to 127.0.0.1:1: Connection refused\n",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments);
        const CliRun run = RunCli(row.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output.rfind(row.head, 0), 0u) << run.output;
        EXPECT_EQ(run.output.find("sent=\n") == std::string::npos, row.framesShown);
    }
}

// -1234.5 is C093 4A00 0000 0000 as a float64; each order lays those bytes out its way, and a
// read of the four registers gives them back.
TEST_F(CliExecTest, AFloat64GoesInEachOrderAndAListOneItemPerRegister) {
    const struct {
        const char* arguments;
        const char* registers;
    } cases[] = {
        {"--write-as float64-abcd --value -1234.5", "49299|18944|0|0"},
        {"--write-as float64-cdab --value -1234.5", "0|0|18944|49299"},
        {"--write-as FLOAT64-BADC --value -1234.5", "37824|74|0|0"},
        {"--write-as float64-dcba --value -1234.5", "0|0|74|37824"},
        {"--values 1,2,-1,4", "1|2|65535|4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun write =
            RunCli(Target() + "--slave 1 --function WriteNRegister --address 800 " + c.arguments);
        EXPECT_EQ(write.status, 0) << write.output;
        const CliRun read = RunCli(Target() + "--slave 1 --function 3 --address 800 --length 4");
        EXPECT_NE(read.output.find(std::string("data=") + c.registers + "\n"), std::string::npos)
            << read.output;
    }
    const CliRun refused = RunCli(
        Target() + "--slave 1 --function WriteNRegister --address 800 --write-as float32-abcd "
                   "--value 1e40",
        true);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("out of range"), std::string::npos) << refused.output;
}

// A write of several registers writes one unless --length says more; its value is never
// taken for 0 when none was given.
TEST_F(CliExecTest, AWriteWritesOneItemByDefaultButNeverADefaultValue) {
    const std::string write = Target() + "--slave 1 --function WriteNRegister --address 700";
    const CliRun missing = RunCli(write, true);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.output, "corvanel-cli exec: Value is missing\n");
    EXPECT_EQ(RunCli(write + " --value 0").status, 0);
    const CliRun read = RunCli(Target() + "--slave 1 --function 3 --address 700 --length 2");
    EXPECT_NE(read.output.find("data=0|701\n"), std::string::npos);
}

// A field outside its range is refused before anything is connected, never wrapped onto the
// wire (a slave of 256 would reach slave 0, every device of a serial line).
TEST_F(CliExecTest, FieldsOutsideTheirRangesAreRefusedAndTheLimitsRun) {
    const struct {
        std::string fields;
        const char* refusal; // nullptr: runs
    } rows[] = {
        {"--slave 0 --function 3 --address 0", "Slave 0 out of range (1 to 255)"},
        {"--slave 256 --function 6 --address 0", "Slave 256 out of range (1 to 255)"},
        {"--slave 300 --function 3 --address 0", "Slave 300 out of range (1 to 255)"},
        {"--slave 1 --function 3 --address -1", "Address -1 out of range (0 to 65535)"},
        {"--slave 1 --function 3 --address 90001", "Address 90001 out of range (0 to 65535)"},
        {"--slave 1 --function 3 --address 0 --length 0", "Length 0 out of range (1 to 125)"},
        {"--slave 1 --function 3 --address 0 --length -1", "Length -1 out of range (1 to 125)"},
        {"--slave 1 --function 16 --address 0 --length 124 --value 1",
         "Length 124 out of range (1 to 123)"},
        {"--slave 1 --function 1 --address 0 --length 251", "Length 251 out of range (1 to 250)"},
        {"--slave 1 --function 15 --address 0 --length 1969 --value 1",
         "Length 1969 out of range (1 to 1968)"},
        {"--slave 1 --function 5 --address 0 --value 2", "Value 2 out of range (0 to 1)"},
        {"--slave 1 --function 15 --address 0 --value 256", "Value 256 out of range (0 to 1)"},
        {"--slave 1 --function 3 --address 0 --request-timeout 100",
         "--request-timeout 100 out of range (500 to 60000)"},
        {"--slave 1 --function 3 --address 0 --connect-timeout 0",
         "--connect-timeout 0 out of range (500 to 60000)"},
        {"--slave 255 --function 3 --address 0", nullptr},
        {"--slave 1 --function 3 --address 0 --length 125", nullptr},
        {"--slave 1 --function 1 --address 0 --length 250", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fields);
        const CliRun run = RunCli(Target() + row.fields, true);
        if (row.refusal) {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.output, std::string("corvanel-cli exec: ") + row.refusal + "\n");
        } else {
            EXPECT_NE(run.status, 2) << run.output;
            EXPECT_NE(run.output.find("result="), std::string::npos) << run.output;
        }
    }
}

TEST_F(CliExecTest, HostNamesAndBracketedIPv6AddressesAreTaken) {
    const std::string port = std::to_string(device_->Port());
    const std::string read = " --slave 1 --function 3 --address 0";
    EXPECT_EQ(RunCli("--tcp localhost:" + port + read).status, 0);
    // Nothing listens on the IPv6 loopback: the message says what failed and why.
    const CliRun v6 = RunCli("--tcp [::1]:" + port + read);
    EXPECT_EQ(v6.status, 1);
    EXPECT_NE(v6.output.find("message=Connection: Cannot connect to ::1:" + port + ": "),
              std::string::npos)
        << v6.output;
}

std::string Line(const std::string& output, const std::string& key) {
    std::string lines;
    std::size_t start = 0;
    while ((start = output.find(key + "=", start)) != std::string::npos) {
        const std::size_t end = output.find('\n', start);
        lines += output.substr(start, end - start + 1);
        start = end;
    }
    return lines;
}

TEST_F(CliExecTest, TheFunctionsBeyondTheItemsPrintTheirRows) {
    const struct {
        const char* arguments;
        const char* data;
        const char* rows;
    } cases[] = {
        {"--function 23 --address 340 --length 2 --write-address 341 --values 9", "data=340|9\n",
         ""},
        {"--function 22 --address 341 --and-mask 0x00F2 --or-mask 0x0025", "data=242|37\n",
         "row=%MW341\tAND mask\t00F2h\nrow=%MW341\tOR mask\t0025h\n"
         "row=%MW341\tExpected result\t0000 0000 xxxx 01x1\n"},
        {"--function 22 --address 341 --and-mask 0x00F2 --or-mask 0x0025 --addresses modicon",
         "data=242|37\n",
         "row=40342\tAND mask\t00F2h\nrow=40342\tOR mask\t0025h\n"
         "row=40342\tExpected result\t0000 0000 xxxx 01x1\n"},
        {"--function 43 --device-id-code basic", "data=0=Corvanel|1=CORVANEL-DEMO|2=1.0\n",
         "row=00h\tVendorName\tCorvanel\nrow=01h\tProductCode\tCORVANEL-DEMO\n"
         "row=02h\tMajorMinorRevision\t1.0\n"},
        {"--function 8 --sub-function 0 --value 513", "data=513\n",
         "row=00h\tReturn query data\t513 (0201h)\n"},
        {"--function 7", "data=109\n", "row=\tException status\t109 (01101101)\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.arguments);
        const CliRun run = RunCli(Target() + "--slave 1 " + row.arguments);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Line(run.output, "data"), row.data);
        EXPECT_EQ(Line(run.output, "row"), row.rows);
    }
    // The mask write left 9 AND 0xF2 OR 0x25 AND NOT 0xF2 = 0x05.
    EXPECT_EQ(Line(RunCli(Target() + "--slave 1 --function 3 --address 341").output, "data"),
              "data=5\n");
}

TEST_F(CliExecTest, ABroadcastNamesNoSlaveAndAwaitsNoAnswer) {
    const CliRun run = RunCli(Target() + "--broadcast --function 6 --address 350 --value 12");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Line(run.output, "message"), "message=Broadcast sent\n");
    EXPECT_EQ(Line(run.output, "received"), "received=\n");
    EXPECT_EQ(Line(RunCli(Target() + "--slave 1 --function 3 --address 350").output, "data"),
              "data=12\n");
    const CliRun read = RunCli(Target() + "--broadcast --function 3 --address 350", true);
    EXPECT_EQ(read.status, 2);
    EXPECT_EQ(read.output, "corvanel-cli exec: --broadcast is not used by function 3\n");
}

// The serial line is the one exec that starts Qt's application, which its port's notifiers
// need: the exchange and its frames as over TCP, with nothing said on stderr.
TEST(CliExecSerialTest, ReadsOverASerialLineAndSaysNothingElse) {
    const fixtures::PtyPair pty;
    const fixtures::DemoDevice device(pty.Second(), 9600);
    const std::string line = "--serial " + pty.First() + " --baud 9600 --slave 1 --function 3 ";
    const CliRun read = RunCli(line + "--address 100 --length 2", true);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(WithoutTime(read.output), "result=1\n"
                                        "message=Ok\n"
                                        "data=100|101\n"
                                        "response_time=T\n"
                                        "sent=01-03-00-64-00-02-85-D4\n"
                                        "received=01-03-04-00-64-00-65-7B-C7\n");
    const CliRun missing =
        RunCli("--serial /dev/corvanel-no-such-port --slave 1 --function 3 --address 100", true);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(Line(missing.output, "message")
                  .rfind("message=Cannot open /dev/corvanel-no-such-port: ", 0),
              0u)
        << missing.output;
}

// A wire that records: a TCP port that listens but never accepts, and a serial line whose other
// end is read. After a refused command neither holds anything.
class RecordingWires {
public:
    RecordingWires() : listener_(fixtures::ListenOnLoopback(port_)) {}
    ~RecordingWires() { close(listener_); }
    RecordingWires(const RecordingWires&) = delete;
    RecordingWires& operator=(const RecordingWires&) = delete;

    std::string Tcp() const { return "--tcp 127.0.0.1:" + std::to_string(port_) + " "; }
    std::string Serial() const { return "--serial " + pty_.First() + " "; }

    // Whether a connection waits on the port or a byte on the line.
    bool ReachedTcp() const { return Readable(listener_); }
    bool ReachedSerial() const {
        const int line = open(pty_.Second().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        const bool reached = line >= 0 && Readable(line);
        if (line >= 0)
            close(line);
        return reached;
    }

private:
    static bool Readable(int fd) {
        pollfd wait{fd, POLLIN, 0};
        return poll(&wait, 1, 100) > 0;
    }

    std::uint16_t port_ = 0;
    int listener_;
    fixtures::PtyPair pty_;
};

// What cannot go on the wire as it was asked is refused at the door, naming the field: never a
// write where nobody asked, never a number cut, wrapped, rounded or defaulted, never an option
// quietly ignored. Nothing reaches either wire.
TEST(CliExecDoorTest, RefusalsNameTheFieldAndNothingReachesTheWire) {
    std::string coils1969 = "1";
    for (int i = 1; i < 1969; ++i)
        coils1969 += ",1";
    const struct {
        std::string arguments;
        std::string refusal;
    } rows[] = {
        {"--function 23 --address 100 --length 4 --values 5,6", "--write-address is missing"},
        {"--function 23 --address 100 --length 4 --write-address 10", "Value is missing"},
        {"--function 6 --address 0", "Value is missing"},
        {"--function 6 --address 65536 --value 1", "Address 65536 out of range (0 to 65535)"},
        {"--function 3 --address 70000", "Address 70000 out of range (0 to 65535)"},
        {"--function 22 --address 90000 --and-mask 1", "Address 90000 out of range (0 to 65535)"},
        {"--function 3 --address 65535 --length 2",
         "2 items from address 65535 run past address 65535"},
        {"--function 16 --address 65535 --values 1,2",
         "2 items from address 65535 run past address 65535"},
        {"--function 16 --address 65535 --write-as float32-abcd --value 1",
         "2 items from address 65535 run past address 65535"},
        {"--function 23 --address 0 --length 1 --write-address 65535 --values 1,2",
         "2 items from address 65535 run past address 65535"},
        {"--function 15 --address 0 --values " + coils1969,
         "--values: 1969 values, more than the 1968 one write takes"},
        {"--function 6 --address 0 --value -32769", "Value -32769 out of range (-32768 to 65535)"},
        {"--function 6 --address 0 --value 65536", "Value 65536 out of range (-32768 to 65535)"},
        {"--function 16 --address 0 --value 16777217",
         "Value 16777217 out of range (-32768 to 65535)"},
        {"--function 6 --address 0 --value 1e10",
         "Value 10000000000 out of range (-32768 to 65535)"},
        {"--function 6 --address 0 --value 2.5",
         "Value 2.5 is not a whole number (-32768 to 65535)"},
        {"--function 23 --address 0 --write-address 5 --value 70000",
         "Value 70000 out of range (-32768 to 65535)"},
        {"--function 8 --sub-function 0 --value 70000",
         "Value 70000 out of range (-32768 to 65535)"},
        {"--function 16 --address 0 --write-as ascii --value " + std::string(247, 'z'),
         "--value (ascii): The text has 247 characters, more than the 246 one write takes"},
        {"--function 16 --address 0 --write-as float32-abcd --value 1e-50",
         "--value (float32-abcd): \"1e-50\" is too small for float32-abcd: it would be written "
         "as 0"},
        {"--function 6 --address 0 --write-as uint16 --value 70000",
         "--value (uint16): \"70000\" is not a whole number from 0 to 65535"},
        {"--function 3 --address 0 --values 1,2", "--values is not used by function 3"},
        {"--function 3 --address 0 --value 1", "--value is not used by function 3"},
        {"--function 16 --address 0 --length 5 --values 1,2",
         "--length is not used by function 16 with --write-as or --values"},
        {"--function 6 --address 0 --value 1 --and-mask 1", "--and-mask is not used by function 6"},
        {"--function 3 --address 0 --addresses one", "--addresses is not used by function 3"},
        {"--function 8 --sub-function 11 --value 1",
         "--value is not used by function 8 with sub-function 11"},
        {"--function 17 --address 5", "--address is not used by function 17"},
    };
    const RecordingWires wires;
    for (const std::string& wire : {wires.Tcp(), wires.Serial()}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(wire + row.arguments.substr(0, 120));
            const CliRun run = RunCli(wire + "--slave 1 " + row.arguments, true);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.output, "corvanel-cli exec: " + row.refusal + "\n");
        }
        const CliRun both =
            RunCli(wire + "--broadcast --slave 7 --function 6 --address 0 --value 1", true);
        EXPECT_EQ(both.status, 2);
        EXPECT_NE(both.output.find("give --broadcast or --slave, not both"), std::string::npos);
    }
    EXPECT_FALSE(wires.ReachedTcp());
    EXPECT_FALSE(wires.ReachedSerial());
}

// One request takes up to 1968 coils; the whole list goes on both transports, none cut.
TEST(CliExecCoilListTest, NineteenSixtyEightCoilsGoWholeOnBothTransports) {
    std::string pattern; // on, off, off, on, ...: the last coils read back tell a cut list
    for (int i = 0; i < 1968; ++i)
        pattern += std::string(i == 0 ? "" : ",") + (i % 3 == 0 ? "1" : "0");
    const fixtures::DemoDevice tcpDevice;
    const fixtures::PtyPair pty;
    const fixtures::DemoDevice rtuDevice(pty.Second(), 38400);
    const std::string wires[] = {
        "--tcp 127.0.0.1:" + std::to_string(tcpDevice.Port()) + " ",
        "--serial " + pty.First() + " --baud 38400 ",
    };
    for (const std::string& wire : wires) {
        SCOPED_TRACE(wire);
        const CliRun write =
            RunCli(wire + "--slave 1 --function 15 --address 3000 --values " + pattern);
        EXPECT_EQ(write.status, 0) << write.output;
        // Address 3000 (0B B8), 1968 coils (07 B0), 246 bytes (F6).
        EXPECT_NE(write.output.find("0F-0B-B8-07-B0-F6-49-92-24-49-92"), std::string::npos)
            << write.output.substr(0, 400);
        const CliRun read = RunCli(wire + "--slave 1 --function 1 --address 4960 --length 8");
        EXPECT_NE(read.output.find("data=0|0|1|0|0|1|0|0\n"), std::string::npos) << read.output;
    }
}

// A "tcp://" line whose port is out of range is refused as such by every command that takes a
// line, before anything is opened, rather than taken for a device path.
TEST(CliSerialTcpName, EveryCommandRefusesAnEndpointItCannotReach) {
    const QString line = "tcp://127.0.0.1:99999";
    const QStringList commands[] = {
        {"exec", "--serial", line, "--slave", "1", "--function", "3", "--address", "0"},
        {"run", "list.Req", "--serial", line},
        {"check", "list.Req", "--serial", line},
        {"scan", "--serial", line},
        {"transfer", "get", "--serial", line, "--slave", "1", "--address", "0", "--length", "1",
         "--file", "x.data"},
        {"transfer", "send", "--serial", line, "--slave", "1", "--file", "x.data"},
        {"monitor", "--serial", line},
    };
    for (const QStringList& arguments : commands) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const fixtures::CliResult run = fixtures::RunCli(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "corvanel-cli " + arguments.front() +
                               ": --serial tcp://127.0.0.1:99999: port 99999 out of range (1 to "
                               "65535)\n");
    }
}

TEST_F(CliExecTest, BadArgumentsExitWithTwoAndOneLine) {
    const std::string complete = "--slave 1 --function 3 --address 0";
    const std::string rows[] = {
        "",
        "--slave 1 --function 3 --address 0",
        Target() + "--function 3 --address 0",
        Target() + "--slave 1 --function Nothing --address 0",
        Target() + "--slave 1 --function 9 --address 0",
        Target() + "--slave 1 --function 22 --address 0 --and-mask 0xFG",
        Target() + "--slave 1 --function 43 --device-id-code everything",
        Target() + "--function 6 --address 0 --slave 0",
        Target() + "--slave x --function 3 --address 0",
        Target() + complete + " --value 1.5x",
        Target() + complete + " --length",
        Target() + complete + " --colour red",
        Target() + complete + " --slave 2",
        "--tcp :502 " + complete,
        "--tcp 127.0.0.1:70000 " + complete,
        "--tcp ::1 " + complete,
        "--tcp [::1 " + complete,
        "--tcp [::1]x " + complete,
    };
    for (const std::string& arguments : rows) {
        SCOPED_TRACE(arguments);
        const CliRun run = RunCli(arguments, true);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output.rfind("corvanel-cli exec: ", 0), 0u) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1);
    }
}

} // namespace
