// Requests of the functions after the eight item functions, and broadcasts, through the
// executors of both transports against the demo device: what a run stores as its answer text.

#include "execution/serial_request_executor.h"
#include "execution/tcp_request_executor.h"
#include "requests/function_codes.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/fixtures/qt_application.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

enum class Transport { Tcp, Rtu };

class FunctionRequests : public testing::TestWithParam<Transport> {
protected:
    FunctionRequests() {
        fixtures::EnsureQtApplication();
        if (GetParam() == Transport::Tcp) {
            device.emplace();
            executor = std::make_unique<TcpRequestExecutor>(timeouts);
            return;
        }
        pty.emplace();
        device.emplace(pty->Second(), 115200);
        auto serial = std::make_unique<SerialRequestExecutor>();
        SerialSettings settings;
        settings.Port = pty->First();
        settings.BaudRate = br115200;
        serial->Master().SetSettings(settings);
        executor = std::move(serial);
    }

    ExecutorRequest Request(int function, int address = 0, int length = 1) const {
        ExecutorRequest request;
        request.function = function;
        request.ip = QString::fromLatin1(fixtures::DemoDevice::kHost);
        request.port = GetParam() == Transport::Tcp ? device->Port() : 0;
        request.slave = 1;
        request.address = address;
        request.length = length;
        return request;
    }

    ExecutorResult Run(const ExecutorRequest& request) {
        ExecutorResult result = executor->Execute(request);
        EXPECT_EQ(result.outcome, Outcome::Success) << result.outcomeText.toStdString();
        return result;
    }

    QString Registers(int address, int length) {
        return Run(Request(mbfcReadNHoldingRegister, address, length)).answer;
    }

    TcpTimeouts timeouts;
    std::optional<fixtures::PtyPair> pty;
    std::optional<fixtures::DemoDevice> device;
    std::unique_ptr<RequestExecutor> executor;
};

TEST_P(FunctionRequests, EachFunctionStoresWhatItsAnswerCarried) {
    ExecutorRequest readWrite = Request(mbfcReadWriteNRegister, 299, 3);
    readWrite.parameters.writeAddress = 300;
    readWrite.writeAs = QStringLiteral("list");
    readWrite.writeValue = QStringLiteral("5|6");
    ExecutorRequest mask = Request(mbfcMaskWriteRegister, 310);
    mask.parameters.andMask = 0x00F2;
    mask.parameters.orMask = 0x0025;
    ExecutorRequest echo = Request(mbfcDiagnostics);
    echo.value = 4660;
    ExecutorRequest identification = Request(mbfcReadDeviceId);
    identification.parameters.deviceIdCode = 4;
    identification.parameters.objectId = 0x02;
    const struct {
        const char* name;
        ExecutorRequest request;
        const char* answer;
    } rows[] = {
        {"read/write of registers, the write first", readWrite, "299|5|6"},
        {"mask write, the masks echoed", mask, "242|37"},
        {"diagnostics echo", echo, "4660"},
        {"one object", identification, "2=1.0"},
        {"exception status", Request(mbfcReadExceptionStatus), "109"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ExecutorResult result = Run(row.request);
        EXPECT_EQ(result.answer, QString::fromLatin1(row.answer));
        EXPECT_EQ(result.outcomeText, "Ok");
    }
    EXPECT_TRUE(Run(Request(mbfcReportServerId)).answer.startsWith("180|255|"));
}

TEST_P(FunctionRequests, TypedWriteOfAReadWriteFollowsItsFormat) {
    ExecutorRequest request = Request(mbfcReadWriteNRegister, 320, 2);
    request.parameters.writeAddress = 320;
    request.writeAs = QStringLiteral("int32-abcd");
    request.writeValue = QStringLiteral("-2");
    EXPECT_EQ(Run(request).answer, "65535|65534");
}

TEST_P(FunctionRequests, ABroadcastSaysSoAndTheDeviceCarriesItOut) {
    ExecutorRequest write = Request(mbfcWrite1Register, 330);
    write.value = 31;
    write.parameters.broadcast = true;
    const ExecutorResult result = Run(write);
    EXPECT_EQ(result.outcomeText, "Broadcast sent");
    EXPECT_TRUE(result.reply.received.empty());
    EXPECT_TRUE(result.answer.isEmpty());
    EXPECT_EQ(Registers(330, 1), "31");
}

TEST_P(FunctionRequests, ParametersOutOfRangeSendNothing) {
    ExecutorRequest mask = Request(mbfcMaskWriteRegister, 310);
    mask.parameters.orMask = 65536;
    const ExecutorResult result = executor->Execute(mask);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.outcomeText, "OR mask 65536 out of range (0 to 65535)");
    EXPECT_TRUE(result.reply.sent.empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, FunctionRequests,
                         testing::Values(Transport::Tcp, Transport::Rtu),
                         [](const testing::TestParamInfo<Transport>& transport) {
                             return transport.param == Transport::Tcp ? "tcp" : "rtu";
                         });

} // namespace
