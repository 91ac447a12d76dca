// One rule for the value a write puts on the wire, the same through the TCP and the serial
// executor: a register takes a whole number from -32768 to 65535, a coil 0 or 1 (truncated);
// anything else sends nothing.

#include "execution/request_run.h"
#include "execution/serial_request_executor.h"
#include "execution/tcp_request_executor.h"
#include "platform/tcp_serial_link.h"
#include "platform/transport_kind.h"
#include "requests/function_codes.h"
#include "results/value_encoding.h"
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

    ExecutorRequest Request(int function, double value, int length) const {
        ExecutorRequest request;
        request.function = function;
        request.ip = fixtures::DemoDevice::kHost;
        request.port = device->Port();
        request.slave = 1;
        request.address = kAddress;
        request.length = length;
        request.value = value;
        return request;
    }

    RequestRunResult Run(int function, double value, int length = 1) {
        return RunRequest(executor, Request(function, value, length), true);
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

TEST_P(WriteValueTest, RegisterTakesAWholeWordValueOrNothing) {
    const struct {
        const char* name;
        double value;
        std::optional<int> written; // none: refused
        const char* refusal = "";
    } cases[] = {
        {"-32768", -32768, 0x8000},
        {"-1", -1, 0xFFFF},
        {"65535", 65535, 0xFFFF},
        {"2.9", 2.9, std::nullopt, "Value 2.9 is not a whole number (-32768 to 65535)"},
        {"-32769", -32769, std::nullopt, "Value -32769 out of range (-32768 to 65535)"},
        {"65536", 65536, std::nullopt, "Value 65536 out of range (-32768 to 65535)"},
        {"70000", 70000, std::nullopt, "Value 70000 out of range (-32768 to 65535)"},
        {"16777217", 16777217, std::nullopt, "Value 16777217 out of range (-32768 to 65535)"},
        {"1e20", 1e20, std::nullopt, "Value 1E20 out of range (-32768 to 65535)"},
        {"NaN", kNaN, std::nullopt, "Value out of range (-32768 to 65535)"},
        {"-inf", -kInfinity, std::nullopt, "Value out of range (-32768 to 65535)"},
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
            EXPECT_EQ(write.outcomeText, row.refusal);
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

// A value written in a format reads back, in that format, as typed; a list puts one item in
// each register or coil. The read side's decoder is the judge.
TEST_P(WriteValueTest, TypedAndListedWritesReadBackAsWritten) {
    const struct {
        int function;
        const char* writeAs;
        const char* value;
        int readFunction;
        int registers;
        const char* readBack; // in the format; for lists the answer text
    } cases[] = {
        {mbfcWriteNRegister, "float64-abcd", "-1234.5", mbfcReadNHoldingRegister, 4, "-1234.5"},
        {mbfcWriteNRegister, "float64-cdab", "-1234.5", mbfcReadNHoldingRegister, 4, "-1234.5"},
        {mbfcWriteNRegister, "float64-badc", "-1234.5", mbfcReadNHoldingRegister, 4, "-1234.5"},
        {mbfcWriteNRegister, "float64-dcba", "-1234.5", mbfcReadNHoldingRegister, 4, "-1234.5"},
        {mbfcWriteNRegister, "int32-cdab", "-100000", mbfcReadNHoldingRegister, 2, "-100000"},
        {mbfcWriteNRegister, "uint64-abcd", "18446744073709551615", mbfcReadNHoldingRegister, 4,
         "18446744073709551615"},
        {mbfcWrite1Register, "int16", "-2", mbfcReadNHoldingRegister, 1, "65534"},
        {mbfcWriteNRegister, "list", "7|-1|300", mbfcReadNHoldingRegister, 3, "7|65535|300"},
        {mbfcWriteNCoil, "list", "1|0|1|1", mbfcReadCoilStatus, 4, "1|0|1|1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.writeAs) + " " + c.value);
        ExecutorRequest request = Request(c.function, 0, 1);
        request.writeAs = QString::fromLatin1(c.writeAs);
        request.writeValue = QString::fromLatin1(c.value);
        const RequestRunResult write = RunRequest(executor, request, true);
        ASSERT_EQ(write.outcome, Outcome::Success) << write.outcomeText.toStdString();
        const QString read = Read(c.readFunction, c.registers);
        if (QLatin1String(c.writeAs) == QLatin1String("list") ||
            QLatin1String(c.writeAs) == QLatin1String("int16")) {
            QStringList words;
            for (const QString& item : read.split(u'|'))
                words << QString::number(c.readFunction == mbfcReadCoilStatus ? item.toInt()
                                                                              : Word(item));
            EXPECT_EQ(words.join(u'|'), QLatin1String(c.readBack));
            continue;
        }
        std::vector<std::uint16_t> registers;
        for (const QString& item : read.split(u'|'))
            registers.push_back(static_cast<std::uint16_t>(Word(item)));
        const std::optional<WriteFormat> format = ParseWriteFormat(QString::fromLatin1(c.writeAs));
        ASSERT_TRUE(format);
        EXPECT_EQ(FormatValue(format->format, registers, QStringLiteral(".")),
                  QLatin1String(c.readBack));
    }
}

// A typed or listed write that does not fit its function or its format sends nothing and says
// why.
TEST_P(WriteValueTest, TypedWritesThatDoNotFitSendNothing) {
    const struct {
        int function;
        const char* writeAs;
        const char* value;
        const char* refusal;
    } cases[] = {
        {mbfcWrite1Register, "float32-abcd", "1.5",
         "A single register write sends one register; float32-abcd needs 2"},
        {mbfcWrite1Register, "list", "1|2",
         "A list of values needs a write of several registers "
         "or coils"},
        {mbfcWriteNCoil, "int32-abcd", "1", "Coils cannot be written as int32-abcd"},
        {mbfcWriteNRegister, "float48", "1", "\"float48\" is no format to write a value as"},
        {mbfcWriteNRegister, "int16", "40000",
         "\"40000\" is not a whole number from -32768 to 32767"},
        {mbfcWriteNCoil, "list", "1|2", "Value 2 of the list: \"2\" is not 0 or 1"},
    };
    ASSERT_EQ(Run(mbfcWrite1Register, kBefore).outcome, Outcome::Success);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writeAs);
        ExecutorRequest request = Request(c.function, 0, 2);
        request.writeAs = QString::fromLatin1(c.writeAs);
        request.writeValue = QString::fromLatin1(c.value);
        const RequestRunResult write = RunRequest(executor, request, true);
        EXPECT_EQ(write.outcome, Outcome::Failed);
        EXPECT_EQ(write.outcomeText, QLatin1String(c.refusal));
        EXPECT_EQ(write.sentFrame, "");
    }
    EXPECT_EQ(Word(Read(mbfcReadNHoldingRegister)), kBefore);
}

INSTANTIATE_TEST_SUITE_P(Transports, WriteValueTest,
                         testing::Values(Transport{"tcp", TransportKind::Tcp},
                                         Transport{"serial", TransportKind::Serial}),
                         fixtures::CaseName<Transport>);
