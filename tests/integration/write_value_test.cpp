// One rule for the value a write puts on the wire, the same through the TCP and the serial
// executor: truncated toward zero, its low 16 bits (or bit); no integer, nothing sent.

#include "execution/request_run.h"
#include "execution/serial_request_executor.h"
#include "execution/tcp_request_executor.h"
#include "platform/tcp_serial_link.h"
#include "platform/transport_kind.h"
#include "requests/function_codes.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/qt_application.h"

#include <limits>
#include <optional>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kAddress = 500;
constexpr int kBefore = 1234; // the register's value before the write under test

struct Transport {
    const char* name;
    TransportKind kind;
};

// The demo device behind the executor of one transport: Modbus TCP, or RTU frames over TCP
// through the serial executor; requests go through the run path of the cycle.
class WriteValueTest : public testing::TestWithParam<Transport> {
protected:
    WriteValueTest() {
        fixtures::EnsureQtApplication();
        if (GetParam().kind == TransportKind::Tcp) {
            device.emplace();
            executor = &tcp;
        } else {
            device.emplace(fixtures::DemoDevice::RtuOverTcp{});
            SerialSettings settings;
            settings.Port = device->TcpPortName();
            serial.Master().SetSettings(settings);
            executor = &serial;
        }
    }

    RequestRunResult Run(int function, float value, int length = 1) {
        ExecutorRequest request;
        request.function = function;
        request.ip = fixtures::DemoDevice::kHost;
        request.port = device->Port();
        request.slave = 1;
        request.address = kAddress;
        request.length = length;
        request.value = value;
        return RunRequest(executor, request, true);
    }

    // The items read back, as the answer text gives them.
    QString Read(int function, int length = 1) {
        const RequestRunResult read = Run(function, 0, length);
        EXPECT_EQ(read.outcome, Outcome::Success);
        return read.answer;
    }

    std::optional<fixtures::DemoDevice> device;
    TcpTimeouts timeouts;
    TcpRequestExecutor tcp{timeouts};
    SerialRequestExecutor serial;
    RequestExecutor* executor = nullptr;
};

// The register as a 16-bit word: the serial line's answer text shows it signed.
int Word(const QString& data) {
    return data.toInt() & 0xFFFF;
}

} // namespace

TEST_P(WriteValueTest, RegisterGetsTheLowBitsOfTheTruncatedValueOrNothing) {
    const struct {
        const char* name;
        float value;
        std::optional<int> written; // none: refused
    } cases[] = {
        {"2.9", 2.9f, 2},
        {"-2.9", -2.9f, 0xFFFE},
        {"65536", 65536.0f, 0},
        {"-1", -1.0f, 0xFFFF},
        {"70000", 70000.0f, 4464},
        {"1e20", 1e20f, std::nullopt},
        {"NaN", kNaN, std::nullopt},
        {"inf", kInfinity, std::nullopt},
        {"-inf", -kInfinity, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Run(mbfcWrite1Register, kBefore).outcome, Outcome::Success);
        const RequestRunResult write = Run(mbfcWrite1Register, row.value);
        if (row.written) {
            EXPECT_EQ(write.outcome, Outcome::Success);
            EXPECT_EQ(Word(Read(mbfcReadNHoldingRegister)), *row.written);
        } else {
            EXPECT_EQ(write.outcome, Outcome::Failed);
            EXPECT_EQ(write.outcomeText, "Value out of range");
            EXPECT_EQ(write.sentFrame, ""); // nothing sent
            EXPECT_EQ(Word(Read(mbfcReadNHoldingRegister)), kBefore);
        }
    }
}

TEST_P(WriteValueTest, CoilsFollowTheSameRule) {
    const struct {
        const char* name;
        int function;
        float value;
        const char* read; // the coils after a write that switched them off first
    } cases[] = {
        {"single 1.9 is on", mbfcWriteCoil, 1.9f, "1"},
        {"single 0.9 is off", mbfcWriteCoil, 0.9f, "0"},
        {"single 2.9 refused", mbfcWriteCoil, 2.9f, "0"},
        {"single -1 refused", mbfcWriteCoil, -1.0f, "0"},
        {"single 256 refused", mbfcWriteCoil, 256.0f, "0"},
        {"multiple 1 are on", mbfcWriteNCoil, 1.0f, "1|1"},
        {"multiple 1.9 are on", mbfcWriteNCoil, 1.9f, "1|1"},
        {"multiple 2 refused", mbfcWriteNCoil, 2.0f, "0|0"},
        {"single NaN refused", mbfcWriteCoil, kNaN, "0"},
        {"multiple inf refused", mbfcWriteNCoil, kInfinity, "0|0"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const int length = row.function == mbfcWriteNCoil ? 2 : 1;
        ASSERT_EQ(Run(mbfcWriteNCoil, 0, 2).outcome, Outcome::Success);
        Run(row.function, row.value, length);
        EXPECT_EQ(Read(mbfcReadCoilStatus, length), row.read);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, WriteValueTest,
                         testing::Values(Transport{"tcp", TransportKind::Tcp},
                                         Transport{"serial", TransportKind::Serial}),
                         fixtures::CaseName<Transport>);
