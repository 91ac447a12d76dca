// Answers of the functions of modbus/pdu.h that a real device cannot be made to give, from
// scripted peers over Modbus TCP and RTU on a pty pair: each is a wrong answer, named.

#include "modbus_rtu/tarnel_cport.h"
#include "modbus_tcp/modbus_tcp_client.h"
#include "platform/qt_serial_link.h"
#include "platform/tcp_socket_link.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qt_application.h"
#include "tests/fixtures/scripted_rtu_peer.h"
#include "tests/fixtures/scripted_stream_server.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;
// The answer PDU a faulty device gives to a request PDU.
using Fault = std::function<Bytes(const Bytes& request)>;

fixtures::PeerScript TcpScript(Fault fault) {
    return [fault](const Bytes& request) -> std::vector<fixtures::PeerChunk> {
        const Bytes pdu = fault(Bytes(request.begin() + 7, request.end()));
        Bytes frame(request.begin(), request.begin() + 4);
        frame.push_back(static_cast<std::uint8_t>((pdu.size() + 1) >> 8));
        frame.push_back(static_cast<std::uint8_t>((pdu.size() + 1) & 0xFF));
        frame.push_back(request[6]);
        frame.insert(frame.end(), pdu.begin(), pdu.end());
        return {{frame, 0}};
    };
}

fixtures::PeerScript RtuScript(Fault fault) {
    return [fault](const Bytes& request) -> std::vector<fixtures::PeerChunk> {
        const Bytes pdu = fault(Bytes(request.begin() + 1, request.end() - 2));
        Bytes frame{request[0]};
        frame.insert(frame.end(), pdu.begin(), pdu.end());
        return {{fixtures::WithCrc(frame), 0}};
    };
}

// Echoes the request with its last byte changed.
Bytes WrongEcho(const Bytes& request) {
    Bytes answer = request;
    answer.back() = static_cast<std::uint8_t>(answer.back() + 1);
    return answer;
}

// One object at the asked id, "more follows", and the asked id again as the next one.
Bytes SameNextObject(const Bytes& request) {
    return {0x2B, 0x0E, request[2], 0x83, 0xFF, request[3], 1, request[3], 1, 0x41};
}

Exchange MaskWrite() {
    Exchange exchange{1, kFuncMaskWriteRegister, 4, 1, {}};
    exchange.andMask = 0x00F2;
    exchange.orMask = 0x0025;
    return exchange;
}

Exchange Echo() {
    Exchange exchange{1, kFuncDiagnostics, 0, 1, {0xA537}};
    exchange.subFunction = kDiagReturnQueryData;
    return exchange;
}

Exchange RegularStream() {
    Exchange exchange{1, kFuncDeviceIdentification, 0, 1, {}};
    exchange.deviceIdCode = kDeviceIdRegular;
    return exchange;
}

struct Case {
    const char* name;
    Exchange exchange;
    Fault fault;
};

class DeviceFunctionFaults : public testing::TestWithParam<bool> {};

TEST_P(DeviceFunctionFaults, AreWrongAnswers) {
    fixtures::EnsureQtApplication();
    const Case cases[] = {
        {"mask write, echo of another or mask", MaskWrite(), WrongEcho},
        {"diagnostics, echo of other data", Echo(), WrongEcho},
        {"identification, next object id does not advance", RegularStream(), SameNextObject},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Reply reply;
        if (GetParam()) {
            fixtures::ScriptedStreamServer server(TcpScript(row.fault));
            TModbusTcpClient client(std::make_unique<TcpSocketLink>());
            client.SetHost("127.0.0.1");
            client.SetPort(server.Port());
            client.SetConnectTimeout(1000);
            client.SetTimeOut(1000);
            reply = client.Transact(row.exchange);
        } else {
            fixtures::PtyPair pty;
            fixtures::ScriptedRtuPeer peer(pty.Second(), RtuScript(row.fault));
            SerialSettings settings;
            settings.Port = pty.First();
            settings.BaudRate = br115200;
            TModBus master(std::make_unique<QtSerialLink>());
            master.SetSettings(settings);
            master.SetTimeouts({100, 10, 300});
            reply = master.Transact(row.exchange);
        }
        EXPECT_EQ(reply.status, ReplyStatus::WrongAnswer);
        EXPECT_FALSE(reply.detail.empty());
        EXPECT_TRUE(reply.objects.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, DeviceFunctionFaults, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& line) {
                             return line.param ? "tcp" : "rtu_on_a_pty";
                         });

} // namespace
