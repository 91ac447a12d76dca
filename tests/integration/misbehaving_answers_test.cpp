// Answers that do not answer the request, through the one exchange of each transport: Modbus
// TCP, RTU on a serial line (a pty pair) and RTU over TCP (a serial device server). Real devices
// do not misbehave this way, so the peers are scripted. Then one case each through a request
// run, a scan probe and a transfer block, which reach the device through the same exchange.

#include "execution/request_run.h"
#include "execution/serial_request_executor.h"
#include "execution/tcp_request_executor.h"
#include "modbus_rtu/tarnel_cport.h"
#include "modbus_tcp/modbus_tcp_client.h"
#include "platform/qt_serial_link.h"
#include "platform/tcp_serial_link.h"
#include "platform/tcp_socket_link.h"
#include "requests/function_codes.h"
#include "scan/scan_ip.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/recording_scan_view.h"
#include "tests/fixtures/recording_transfer_view.h"
#include "tests/fixtures/scripted_rtu_peer.h"
#include "tests/fixtures/scripted_stream_server.h"
#include "transfer/register_transfer.h"
#include "transfer/tcp_transfer_device.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::PeerChunk;
using fixtures::PeerScript;

// An answer before its framing: the unit (or slave) it names and its PDU.
struct Answer {
    std::uint8_t unit = 0;
    Bytes pdu;
};

std::uint16_t WordAt(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

void PutWord(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

Bytes Registers(std::uint8_t function, std::uint16_t count) {
    Bytes pdu{function, static_cast<std::uint8_t>(2 * count)};
    for (std::uint16_t i = 0; i < count; ++i) {
        pdu.push_back(0x01);
        pdu.push_back(static_cast<std::uint8_t>(i));
    }
    return pdu;
}

// What a conforming device answers to a request PDU: registers 0x0100 + i, coils 1, 0, 1 ...,
// the echo of a write, of a mask write and of diagnostics, one object "A" of an identification.
Bytes GoodAnswer(const Bytes& request) {
    const std::uint8_t function = request[0];
    switch (function) {
    case kFuncReadCoils:
    case kFuncReadDiscreteInputs: {
        const auto bytes = static_cast<std::uint8_t>((WordAt(request, 3) + 7) / 8);
        Bytes pdu{function, bytes};
        pdu.insert(pdu.end(), bytes, 0x55);
        return pdu;
    }
    case kFuncReadHoldingRegisters:
    case kFuncReadInputRegisters:
    case kFuncReadWriteRegisters:
        return Registers(function, WordAt(request, 3));
    case kFuncDiagnostics:
    case kFuncMaskWriteRegister:
        return request;
    case kFuncDeviceIdentification:
        return {function, request[1], request[2], 0x83, 0x00, 0x00, 1, request[3], 1, 'A'};
    default:
        // A write's answer is its request's first five bytes: function, address, count or value.
        return Bytes(request.begin(), request.begin() + 5);
    }
}

using Misshape = std::function<void(Answer&)>;

// The script of a Modbus TCP device: the MBAP header of the request, then the answer.
PeerScript TcpScript(Misshape misshape) {
    return [misshape](const Bytes& request) -> std::vector<PeerChunk> {
        Answer answer{request[6], GoodAnswer(Bytes(request.begin() + 7, request.end()))};
        misshape(answer);
        Bytes frame(request.begin(), request.begin() + 4);
        const auto length = static_cast<std::uint16_t>(answer.pdu.size() + 1);
        frame.push_back(static_cast<std::uint8_t>(length >> 8));
        frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
        frame.push_back(answer.unit);
        frame.insert(frame.end(), answer.pdu.begin(), answer.pdu.end());
        return {{frame, 0}};
    };
}

// The script of an RTU slave: slave address, answer, CRC.
PeerScript RtuScript(Misshape misshape) {
    return [misshape](const Bytes& request) -> std::vector<PeerChunk> {
        Answer answer{request[0], GoodAnswer(Bytes(request.begin() + 1, request.end() - 2))};
        misshape(answer);
        Bytes frame{answer.unit};
        frame.insert(frame.end(), answer.pdu.begin(), answer.pdu.end());
        return {{fixtures::WithCrc(frame), 0}};
    };
}

enum class Line { Tcp, RtuPty, RtuOverTcp };

const char* LineName(Line line) {
    switch (line) {
    case Line::Tcp:
        return "tcp";
    case Line::RtuPty:
        return "rtu on a pty";
    case Line::RtuOverTcp:
        return "rtu over tcp";
    }
    return "";
}

// A scripted device on one line, and the transport that reaches it.
class ScriptedDevice {
public:
    ScriptedDevice(Line line, const Misshape& misshape, TTimeouts serialTimeouts = {100, 10, 300})
        : line_(line) {
        fixtures::EnsureQtApplication();
        if (line == Line::Tcp) {
            server_.emplace(TcpScript(misshape));
            tcp_ = std::make_unique<TModbusTcpClient>(std::make_unique<TcpSocketLink>());
            tcp_->SetHost("127.0.0.1");
            tcp_->SetPort(server_->Port());
            tcp_->SetConnectTimeout(1000);
            tcp_->SetTimeOut(1000);
            return;
        }
        SerialSettings settings;
        if (line == Line::RtuPty) {
            pty_.emplace();
            peer_.emplace(pty_->Second(), RtuScript(misshape));
            settings.Port = pty_->First();
            settings.BaudRate = br115200;
            rtu_ = std::make_unique<TModBus>(std::make_unique<QtSerialLink>());
        } else {
            server_.emplace(RtuScript(misshape));
            settings.Port = "tcp://127.0.0.1:" + std::to_string(server_->Port());
            rtu_ = std::make_unique<TModBus>(std::make_unique<SerialOrTcpLink>());
        }
        rtu_->SetSettings(settings);
        rtu_->SetTimeouts(serialTimeouts);
    }

    Reply Transact(const Exchange& exchange, bool acceptAnyUnit = false) {
        if (tcp_) {
            tcp_->SetAcceptAnyUnit(acceptAnyUnit);
            return tcp_->Transact(exchange);
        }
        return rtu_->Transact(exchange);
    }

    bool Tcp() const { return line_ == Line::Tcp; }

private:
    Line line_;
    std::optional<fixtures::ScriptedStreamServer> server_;
    std::optional<fixtures::PtyPair> pty_;
    std::optional<fixtures::ScriptedRtuPeer> peer_;
    std::unique_ptr<TModbusTcpClient> tcp_;
    std::unique_ptr<TModBus> rtu_;
};

constexpr std::uint8_t kSlave = 3;

const Exchange kWriteRegister{kSlave, kFuncWriteRegister, 10, 1, {1234}};
const Exchange kWriteCoil{kSlave, kFuncWriteCoil, 10, 1, {1}};
const Exchange kWriteCoils{kSlave, kFuncWriteCoils, 10, 3, {1, 0, 1}};
const Exchange kWriteRegisters{kSlave, kFuncWriteRegisters, 10, 2, {7, 8}};
const Exchange kReadRegisters{kSlave, kFuncReadHoldingRegisters, 10, 3, {}};

Exchange MaskWrite() {
    Exchange exchange{kSlave, kFuncMaskWriteRegister, 4, 1, {}};
    exchange.andMask = 0x00F2;
    exchange.orMask = 0x0025;
    return exchange;
}

Exchange ReadWrite() {
    Exchange exchange{kSlave, kFuncReadWriteRegisters, 10, 3, {7}};
    exchange.writeAddress = 20;
    return exchange;
}

Exchange Echo() {
    Exchange exchange{kSlave, kFuncDiagnostics, 0, 1, {0xA537}};
    exchange.subFunction = kDiagReturnQueryData;
    return exchange;
}

Exchange BasicIdentification() {
    Exchange exchange{kSlave, kFuncDeviceIdentification, 0, 1, {}};
    exchange.deviceIdCode = kDeviceIdBasic;
    return exchange;
}

struct Row {
    const char* name;
    Exchange exchange;
    Misshape misshape;
    ReplyStatus tcp;
    ReplyStatus rtu;
    // What the reply says was wrong, in the same words on every line unless `rtuReason` differs.
    const char* reason = "";
    const char* rtuReason = nullptr;
};

void Untouched(Answer&) {}

// Moves the word at `at` of the answer's PDU by one.
Misshape WordPlusOne(std::size_t at) {
    return [at](Answer& answer) {
        PutWord(answer.pdu, at, static_cast<std::uint16_t>(WordAt(answer.pdu, at) + 1));
    };
}

const std::vector<Row>& Rows() {
    constexpr const char* kEcho = "The echo differs from the request";
    static const std::vector<Row> rows = {
        {"a good read", kReadRegisters, Untouched, ReplyStatus::Ok, ReplyStatus::Ok},
        {"a good write", kWriteRegisters, Untouched, ReplyStatus::Ok, ReplyStatus::Ok},
        {"a good read/write", ReadWrite(), Untouched, ReplyStatus::Ok, ReplyStatus::Ok},
        {"an exception", kReadRegisters,
         [](Answer& answer) {
             answer.pdu = {static_cast<std::uint8_t>(0x83), 0x02};
         },
         ReplyStatus::Exception, ReplyStatus::Exception},
        {"write register, echo of another value", kWriteRegister, WordPlusOne(3),
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, kEcho},
        {"write register, echo of another address", kWriteRegister, WordPlusOne(1),
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, kEcho},
        {"write coil, echo of another state", kWriteCoil,
         [](Answer& answer) { PutWord(answer.pdu, 3, 0x0000); }, ReplyStatus::WrongAnswer,
         ReplyStatus::WrongAnswer, kEcho},
        {"write coil, echo of another address", kWriteCoil, WordPlusOne(1),
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, kEcho},
        {"write coils, echo of another count", kWriteCoils, WordPlusOne(3),
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, kEcho},
        {"write coils, echo of another address", kWriteCoils, WordPlusOne(1),
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, kEcho},
        {"write registers, echo of another count", kWriteRegisters, WordPlusOne(3),
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, kEcho},
        {"write registers, echo of another address", kWriteRegisters, WordPlusOne(1),
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, kEcho},
        {"another unit or slave answers", kReadRegisters, [](Answer& answer) { answer.unit = 0; },
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, "Answer from unit 0, asked 3",
         "Answer from slave 0, asked 3"},
        {"another function answers", kReadRegisters, [](Answer& answer) { answer.pdu[0] = 4; },
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, "Answer with function 4, asked 3"},
        {"byte count short, as the data", kReadRegisters,
         [](Answer& answer) {
             answer.pdu[1] = 4;
             answer.pdu.resize(answer.pdu.size() - 2);
         },
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, "Byte count 4 for 3 registers"},
        // Over TCP the frame's own length shows the values it carries, and the extra count is
        // cut as it always was; the serial line has only the byte count to go by.
        {"byte count long, beyond the data", kReadRegisters,
         [](Answer& answer) { answer.pdu[1] = 8; }, ReplyStatus::Ok, ReplyStatus::WrongAnswer, "",
         "Byte count 8 for 3 registers"},
        // The functions of modbus/pdu.h, judged alike once each transport has the answer's PDU.
        {"mask write, echo of another OR mask", MaskWrite(), WordPlusOne(5),
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, kEcho},
        {"mask write, another slave or unit answers", MaskWrite(),
         [](Answer& answer) { answer.unit = 0; }, ReplyStatus::WrongAnswer,
         ReplyStatus::WrongAnswer, "Answer from unit 0, asked 3", "Answer from slave 0, asked 3"},
        {"read/write, byte count of fewer registers", ReadWrite(),
         [](Answer& answer) {
             answer.pdu[1] = 4;
             answer.pdu.resize(6);
         },
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, "Byte count 4 for 3 registers"},
        {"read/write, another function answers", ReadWrite(),
         [](Answer& answer) { answer.pdu[0] = kFuncReadHoldingRegisters; },
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer, "Answer with function 3, asked 23"},
        {"diagnostics, answer to another sub-function", Echo(), WordPlusOne(1),
         ReplyStatus::WrongAnswer, ReplyStatus::WrongAnswer,
         "Answer to sub-function 0x01, asked 0x00"},
        {"diagnostics, echo of other data", Echo(), WordPlusOne(3), ReplyStatus::WrongAnswer,
         ReplyStatus::WrongAnswer, "The echo differs from the data sent"},
        {"identification, another MEI type", BasicIdentification(),
         [](Answer& answer) { answer.pdu[1] = 0x0D; }, ReplyStatus::WrongAnswer,
         ReplyStatus::WrongAnswer, "MEI type 0x0D, asked 0x0E"},
        {"identification, more follows neither 0 nor FF", BasicIdentification(),
         [](Answer& answer) { answer.pdu[4] = 0x01; }, ReplyStatus::WrongAnswer,
         ReplyStatus::WrongAnswer, "More follows 0x01"},
    };
    return rows;
}

class MisbehavingAnswers : public testing::TestWithParam<Line> {};

TEST_P(MisbehavingAnswers, AreNeverTakenForTheRequestsAnswer) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        ScriptedDevice device(GetParam(), row.misshape);
        const Reply reply = device.Transact(row.exchange);
        const ReplyStatus expected = device.Tcp() ? row.tcp : row.rtu;
        EXPECT_EQ(reply.status, expected);
        EXPECT_EQ(reply.detail, device.Tcp() || !row.rtuReason ? row.reason : row.rtuReason);
        EXPECT_FALSE(reply.sent.empty());
        const bool read = row.exchange.function == kFuncReadHoldingRegisters ||
                          row.exchange.function == kFuncReadWriteRegisters;
        if (expected == ReplyStatus::Ok && read)
            EXPECT_EQ(reply.values, std::vector<std::uint16_t>({0x0100, 0x0101, 0x0102}));
        else
            EXPECT_TRUE(reply.values.empty());
    }
}

TEST_P(MisbehavingAnswers, AnExceptionAnswerEndsTheWaitAtOnce) {
    // Without the early end the read would wait out the 3 s of silence after the answer.
    ScriptedDevice device(GetParam(),
                          [](Answer& answer) {
                              answer.pdu = {0x83, 0x02};
                          },
                          {3000, 10, 5000});
    const Reply reply = device.Transact(kReadRegisters);
    EXPECT_EQ(reply.status, ReplyStatus::Exception);
    EXPECT_EQ(reply.exceptionCode, 2);
    EXPECT_LT(reply.time, std::chrono::milliseconds(2000));
}

INSTANTIATE_TEST_SUITE_P(Lines, MisbehavingAnswers,
                         testing::Values(Line::Tcp, Line::RtuPty, Line::RtuOverTcp),
                         [](const testing::TestParamInfo<Line>& line) {
                             std::string name = LineName(line.param);
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

TEST(UnitIdentifier, AnAnswerFromAnotherUnitNamesItAndIsTakenOnlyWhenAnyUnitIsAccepted) {
    ScriptedDevice device(Line::Tcp, [](Answer& answer) { answer.unit = 0; });
    const Reply refused = device.Transact(kReadRegisters);
    EXPECT_EQ(refused.status, ReplyStatus::WrongAnswer);
    EXPECT_EQ(refused.detail, "Answer from unit 0, asked 3");
    const Reply accepted = device.Transact(kReadRegisters, true);
    EXPECT_EQ(accepted.status, ReplyStatus::Ok);
    EXPECT_EQ(accepted.values, std::vector<std::uint16_t>({0x0100, 0x0101, 0x0102}));
}

// An answer that comes after the master gave up waits on the line until the next request: it
// is drained before that request goes out, so its values are never the next request's.
class LateAnswer : public testing::TestWithParam<Line> {};

TEST_P(LateAnswer, WaitingBeforeTheSendIsNotTheNextRequestsAnswer) {
    auto requests = std::make_shared<int>(0);
    const PeerScript script = [requests](const Bytes& request) -> std::vector<PeerChunk> {
        Bytes frame{request[0]};
        const Bytes good = GoodAnswer(Bytes(request.begin() + 1, request.end() - 2));
        frame.insert(frame.end(), good.begin(), good.end());
        if (++*requests == 1) {
            frame[4] = 0xDE; // values the next request must not take
            return {{fixtures::WithCrc(frame), 300}};
        }
        return {{fixtures::WithCrc(frame), 0}};
    };
    fixtures::EnsureQtApplication();
    std::optional<fixtures::PtyPair> pty;
    std::optional<fixtures::ScriptedRtuPeer> peer;
    std::optional<fixtures::ScriptedStreamServer> server;
    SerialSettings settings;
    std::unique_ptr<TModBus> master;
    if (GetParam() == Line::RtuPty) {
        pty.emplace();
        peer.emplace(pty->Second(), script);
        settings.Port = pty->First();
        settings.BaudRate = br115200;
        master = std::make_unique<TModBus>(std::make_unique<QtSerialLink>());
    } else {
        server.emplace(script);
        settings.Port = "tcp://127.0.0.1:" + std::to_string(server->Port());
        master = std::make_unique<TModBus>(std::make_unique<SerialOrTcpLink>());
    }
    master->SetSettings(settings);
    master->SetTimeouts({50, 10, 100});
    EXPECT_EQ(master->Transact(kReadRegisters).status, ReplyStatus::NoAnswer);
    std::this_thread::sleep_for(std::chrono::milliseconds(600)); // the late answer waits
    const Reply next = master->Transact(kReadRegisters);
    EXPECT_EQ(next.status, ReplyStatus::Ok);
    EXPECT_EQ(next.values, std::vector<std::uint16_t>({0x0100, 0x0101, 0x0102}));
}

INSTANTIATE_TEST_SUITE_P(Lines, LateAnswer, testing::Values(Line::RtuPty, Line::RtuOverTcp),
                         [](const testing::TestParamInfo<Line>& line) {
                             return line.param == Line::RtuPty ? "pty" : "tcp";
                         });

// The jobs: each reaches the device through the same exchange, so each refuses the same
// answers, with the texts of its own.

TEST(EveryJob, ARequestRunNeverReportsAWriteTheDeviceDidNotRepeatAndSaysWhy) {
    fixtures::EnsureQtApplication();
    ExecutorRequest mask{mbfcMaskWriteRegister, "127.0.0.1", 0, 1, 10, 1, 0, {}, {}, {}};
    mask.parameters.andMask = 0x00F2;
    const struct {
        const char* name;
        ExecutorRequest request;
        Misshape misshape;
    } cases[] = {
        {"write register",
         {mbfcWrite1Register, "127.0.0.1", 0, 1, 10, 1, 1234, {}, {}, {}},
         WordPlusOne(3)},
        {"mask write", mask, WordPlusOne(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ScriptedStreamServer tcpServer(TcpScript(c.misshape));
        TcpTimeouts timeouts;
        TcpRequestExecutor tcp(timeouts);
        ExecutorRequest request = c.request;
        request.port = tcpServer.Port();
        const RequestRunResult overTcp = RunRequest(&tcp, request, true);
        EXPECT_EQ(overTcp.outcome, Outcome::Exception);
        EXPECT_EQ(overTcp.outcomeText, "The echo differs from the request");

        fixtures::ScriptedStreamServer rtuServer(RtuScript(c.misshape));
        SerialRequestExecutor serial;
        SerialSettings settings;
        settings.Port = "tcp://127.0.0.1:" + std::to_string(rtuServer.Port());
        serial.Master().SetSettings(settings);
        const RequestRunResult overRtu = RunRequest(&serial, c.request, true);
        EXPECT_EQ(overRtu.outcome, Outcome::Failed);
        EXPECT_EQ(overRtu.outcomeText, "The echo differs from the request");
    }
}

TEST(EveryJob, AScanThroughAGatewayThatAnswersForEveryUnitFindsNone) {
    fixtures::ScriptedStreamServer gateway(TcpScript([](Answer& answer) { answer.unit = 0; }));
    TModbusTcpClient client(std::make_unique<TcpSocketLink>());
    TcpTimeouts timeouts;
    TScanRequest custom;
    bool stopRequested = false;
    fixtures::RecordingScanView view;
    TScanIP scan(client, timeouts, custom, stopRequested, view);
    scan.SetStartIP(0x7F000001);
    scan.SetEndIP(0x7F000001);
    scan.SetPort(gateway.Port());
    scan.SetEndSlave(2);
    scan.SetStartSlave(1);
    scan.ScanBtnClick();
    EXPECT_EQ(view.report, QStringList({"Address 127.0.0.1/1 -> Connected but request error",
                                        "Address 127.0.0.1/2 -> Connected but request error"}));
    timeouts.SetAcceptAnyUnit(true);
    scan.ScanBtnClick();
    EXPECT_EQ(view.report, QStringList({"Address 127.0.0.1/1 -> Connected and request ok",
                                        "Address 127.0.0.1/2 -> Connected and request ok"}));
}

TEST(EveryJob, ATransferBlockWhoseEchoNamesAnotherCountIsNotWritten) {
    fixtures::ScriptedStreamServer server(TcpScript(WordPlusOne(3)));
    TModbusTcpClient client(std::make_unique<TcpSocketLink>());
    TcpTransferTarget target;
    target.host = "127.0.0.1";
    target.port = server.Port();
    TcpTransferDevice device(client, target);
    TRegisterGrid grid;
    grid.BuildRegisterRows(40, true, 2);
    grid.SetCell(1, 1, "5");
    grid.SetCell(1, 2, "6");
    fixtures::RecordingTransferView view;
    TRegisterTransfer transfer(grid, view);
    EXPECT_EQ(transfer.ToPlcBtnClick(device), TransferOutcome::Failed);
    EXPECT_EQ(view.statuses.last(), "Error in writing address 40 !");
}

} // namespace
