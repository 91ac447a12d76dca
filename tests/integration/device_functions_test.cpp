// The functions beyond the reads and writes of items, against the demo device over Modbus TCP,
// RTU on a serial line (a pty pair) and RTU over TCP (a serial device server).

#include "modbus_rtu/tarnel_cport.h"
#include "modbus_tcp/modbus_tcp_client.h"
#include "platform/tcp_serial_link.h"
#include "platform/tcp_socket_link.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qt_application.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace {

enum class Line { Tcp, RtuPty, RtuOverTcp };

std::string LineName(const testing::TestParamInfo<Line>& line) {
    switch (line.param) {
    case Line::Tcp:
        return "tcp";
    case Line::RtuPty:
        return "rtu_on_a_pty";
    case Line::RtuOverTcp:
        return "rtu_over_tcp";
    }
    return "";
}

std::vector<std::uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

const std::vector<DeviceObject> kBasic = {
    {0x00, Text("Corvanel")}, {0x01, Text("CORVANEL-DEMO")}, {0x02, Text("1.0")}};
const std::vector<DeviceObject> kRegularOnly = {
    {0x03, Text("https://corvanel.example/demo-device")},
    {0x04, Text("Corvanel demo device")},
    {0x05, Text("Demo 1")}};
const std::vector<DeviceObject> kExtendedOnly = {
    {0x80, Text("Serial DEMO-0001")}, {0x81, Text("Built on libmodbus for the tests of Corvanel")}};

std::vector<DeviceObject> Joined(std::vector<DeviceObject> first,
                                 const std::vector<DeviceObject>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class DeviceFunctions : public testing::TestWithParam<Line> {
protected:
    DeviceFunctions() {
        fixtures::EnsureQtApplication();
        if (GetParam() == Line::Tcp) {
            device.emplace();
            tcp = std::make_unique<TModbusTcpClient>(std::make_unique<TcpSocketLink>());
            tcp->SetHost(fixtures::DemoDevice::kHost);
            tcp->SetPort(device->Port());
            tcp->SetConnectTimeout(2000);
            tcp->SetTimeOut(2000);
            return;
        }
        SerialSettings settings;
        if (GetParam() == Line::RtuPty) {
            pty.emplace();
            device.emplace(pty->Second(), 115200);
            settings.Port = pty->First();
            settings.BaudRate = br115200;
        } else {
            device.emplace(fixtures::DemoDevice::RtuOverTcp{});
            settings.Port = device->TcpPortName();
        }
        rtu = std::make_unique<TModBus>(std::make_unique<SerialOrTcpLink>());
        rtu->SetSettings(settings);
        rtu->SetTimeouts({500, 10, 1000});
    }

    Reply Transact(Exchange exchange) {
        exchange.slave = 1;
        return tcp ? tcp->Transact(exchange) : rtu->Transact(exchange);
    }

    Reply Ok(const Exchange& exchange) {
        const Reply reply = Transact(exchange);
        EXPECT_EQ(reply.status, ReplyStatus::Ok) << reply.detail;
        return reply;
    }

    std::vector<std::uint16_t> Registers(std::uint16_t address, std::uint16_t count) {
        return Ok({1, kFuncReadHoldingRegisters, address, count, {}}).values;
    }

    Reply DeviceId(std::uint8_t code, std::uint8_t object) {
        Exchange exchange{1, kFuncDeviceIdentification, 0, 1, {}};
        exchange.deviceIdCode = code;
        exchange.objectId = object;
        return Transact(exchange);
    }

    // The object id the last request of an exchange started at: the last byte of its PDU.
    std::uint8_t LastObjectAsked(const Reply& reply) const {
        return reply.sent.at(reply.sent.size() - (tcp ? 1 : 3));
    }

    std::optional<fixtures::PtyPair> pty;
    std::optional<fixtures::DemoDevice> device;
    std::unique_ptr<TModbusTcpClient> tcp;
    std::unique_ptr<TModBus> rtu;
};

TEST_P(DeviceFunctions, ReadWriteRegistersWritesFirstThenReads) {
    Exchange exchange{1, kFuncReadWriteRegisters, 199, 4, {11, 22, 33}};
    exchange.writeAddress = 200;
    EXPECT_EQ(Ok(exchange).values, (std::vector<std::uint16_t>{199, 11, 22, 33}));
    EXPECT_EQ(Registers(200, 3), (std::vector<std::uint16_t>{11, 22, 33}));
}

TEST_P(DeviceFunctions, MaskWriteChangesOnlyTheBitsOutsideTheAndMask) {
    Ok({1, kFuncWriteRegister, 210, 1, {0x1234}});
    Exchange exchange{1, kFuncMaskWriteRegister, 210, 1, {}};
    exchange.andMask = 0x00F2;
    exchange.orMask = 0x0025;
    Ok(exchange);
    EXPECT_EQ(Registers(210, 1), std::vector<std::uint16_t>{0x0035});
}

TEST_P(DeviceFunctions, ReportServerIdCarriesTheRunIndicatorAndMore) {
    const Reply reply = Ok({1, kFuncReportServerId, 0, 1, {}});
    ASSERT_GE(reply.data.size(), 3u);
    EXPECT_EQ(reply.data[1], 0xFF); // running
}

TEST_P(DeviceFunctions, ExceptionStatusIsTheDevicesByte) {
    EXPECT_EQ(Ok({1, kFuncReadExceptionStatus, 0, 1, {}}).data, std::vector<std::uint8_t>{0x6D});
}

TEST_P(DeviceFunctions, DiagnosticsEchoesTheQueryData) {
    Exchange exchange{1, kFuncDiagnostics, 0, 1, {0xA537, 0x0000, 0xFFFF}};
    exchange.subFunction = kDiagReturnQueryData;
    EXPECT_EQ(Ok(exchange).values, exchange.values);
}

TEST_P(DeviceFunctions, DiagnosticsCountsTheMessagesSinceTheCountersWereCleared) {
    Exchange clear{1, kFuncDiagnostics, 0, 1, {}};
    clear.subFunction = kDiagClearCounters;
    Ok(clear);
    Registers(0, 1);
    const struct {
        std::uint16_t sub;
        std::uint16_t count; // the read and the requests of the counters, each counted first
    } rows[] = {
        {kDiagBusMessageCount, 2},
        {kDiagServerMessageCount, 3},
        {kDiagBusCommunicationErrorCount, 0},
        {kDiagServerNakCount, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sub);
        Exchange exchange{1, kFuncDiagnostics, 0, 1, {}};
        exchange.subFunction = row.sub;
        EXPECT_EQ(Ok(exchange).values, std::vector<std::uint16_t>{row.count});
    }
}

TEST_P(DeviceFunctions, DeviceIdentificationStreamsFollowMoreFollows) {
    const struct {
        const char* name;
        std::uint8_t code;
        std::uint8_t first;
        std::vector<DeviceObject> objects;
        std::uint8_t lastAsked; // the device puts at most 64 object bytes in one answer
    } rows[] = {
        {"basic", kDeviceIdBasic, 0x00, kBasic, 0x00},
        {"regular, in three answers", kDeviceIdRegular, 0x00, Joined(kBasic, kRegularOnly), 0x05},
        {"extended, in four answers", kDeviceIdExtended, 0x00,
         Joined(Joined(kBasic, kRegularOnly), kExtendedOnly), 0x81},
        {"extended from its first object, in one answer", kDeviceIdExtended, 0x80, kExtendedOnly,
         0x80},
        {"an id the device lacks starts again at 0", kDeviceIdBasic, 0x42, kBasic, 0x42},
        {"individual access", kDeviceIdIndividual, 0x81, {kExtendedOnly[1]}, 0x81},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Reply reply = DeviceId(row.code, row.first);
        EXPECT_EQ(reply.status, ReplyStatus::Ok) << reply.detail;
        EXPECT_EQ(reply.objects, row.objects);
        EXPECT_EQ(reply.conformityLevel, 0x83);
        EXPECT_EQ(LastObjectAsked(reply), row.lastAsked);
    }
}

TEST_P(DeviceFunctions, AnObjectTheDeviceLacksIsAnException) {
    const Reply reply = DeviceId(kDeviceIdIndividual, 0x42);
    EXPECT_EQ(reply.status, ReplyStatus::Exception);
    EXPECT_EQ(reply.exceptionCode, 0x02);
    EXPECT_TRUE(reply.objects.empty());
}

TEST_P(DeviceFunctions, ABroadcastReachesTheDeviceAndAwaitsNoAnswer) {
    Exchange mask{1, kFuncMaskWriteRegister, 232, 1, {}};
    mask.andMask = 0xFF00;
    mask.orMask = 0x0042;
    const struct {
        const char* name;
        Exchange write;
        std::uint16_t address;
        std::vector<std::uint16_t> expected;
    } rows[] = {
        {"one register", {1, kFuncWriteRegister, 230, 1, {4321}}, 230, {4321}},
        {"registers", {1, kFuncWriteRegisters, 230, 2, {7, 8}}, 230, {7, 8}},
        {"a mask write over 0x1234", mask, 232, {0x1242}},
    };
    Ok({1, kFuncWriteRegister, 232, 1, {0x1234}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Exchange write = row.write;
        write.broadcast = true;
        const Reply reply = tcp ? tcp->Transact(write) : rtu->Transact(write);
        EXPECT_EQ(reply.status, ReplyStatus::Ok) << reply.detail;
        EXPECT_TRUE(reply.received.empty());
        // The unit identifier of the MBAP header, or the slave address of the RTU frame.
        EXPECT_EQ(reply.sent.at(tcp ? 6 : 0), kBroadcastSlave);
        EXPECT_EQ(Registers(row.address, static_cast<std::uint16_t>(row.expected.size())),
                  row.expected);
    }
}

TEST_P(DeviceFunctions, OnlyWritesAreBroadcast) {
    for (const std::uint8_t function :
         {kFuncReadHoldingRegisters, kFuncReadWriteRegisters, kFuncDeviceIdentification}) {
        SCOPED_TRACE(static_cast<int>(function));
        Exchange read{1, function, 0, 1, {1}};
        read.broadcast = true;
        const Reply reply = tcp ? tcp->Transact(read) : rtu->Transact(read);
        EXPECT_EQ(reply.status, ReplyStatus::Refused);
        EXPECT_TRUE(reply.sent.empty());
    }
}

TEST_P(DeviceFunctions, ASilentDeviceIsGivenUpAsForTheShortestAnswer) {
    if (tcp)
        GTEST_SKIP() << "a TCP answer waits for its own time-out";
    // Waiting as for the longest frame, 256 bytes, would take 200 + 256 x 100 ms.
    rtu->SetTimeouts({500, 100, 200});
    for (const std::uint8_t function : {kFuncReportServerId, kFuncDeviceIdentification}) {
        SCOPED_TRACE(static_cast<int>(function));
        Exchange exchange{9, function, 0, 1, {}};
        const Reply reply = rtu->Transact(exchange);
        EXPECT_EQ(reply.status, ReplyStatus::NoAnswer);
        EXPECT_LT(reply.time, std::chrono::seconds(10));
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, DeviceFunctions,
                         testing::Values(Line::Tcp, Line::RtuPty, Line::RtuOverTcp), LineName);

} // namespace
