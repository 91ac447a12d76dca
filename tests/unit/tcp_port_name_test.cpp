#include "platform/tcp_serial_link.h"

#include <gtest/gtest.h>

TEST(TcpPortName, OnlyTcpSchemeWithHostAndPort) {
    const struct {
        const char* name;
        const char* host; // nullptr: not a TCP port name
        int port;
        const char* error; // why a "tcp://" name is none; nullptr for a serial port's
    } cases[] = {
        {"tcp://127.0.0.1:4001", "127.0.0.1", 4001, nullptr},
        {"TCP://gateway.local:502", "gateway.local", 502, nullptr},
        {"tcp://a:b:65535", "a:b", 65535, nullptr},
        {"tcp://127.0.0.1:0", nullptr, 0, "tcp://127.0.0.1:0: port 0 out of range (1 to 65535)"},
        {"tcp://127.0.0.1:65536", nullptr, 0,
         "tcp://127.0.0.1:65536: port 65536 out of range (1 to 65535)"},
        {"tcp://127.0.0.1:99999999999999999999", nullptr, 0,
         "tcp://127.0.0.1:99999999999999999999: port 99999999999999999999 out of range (1 to "
         "65535)"},
        {"tcp://127.0.0.1:", nullptr, 0, "tcp://127.0.0.1:: port '' is no number"},
        {"tcp://127.0.0.1:50x", nullptr, 0, "tcp://127.0.0.1:50x: port '50x' is no number"},
        {"tcp://127.0.0.1:-502", nullptr, 0, "tcp://127.0.0.1:-502: port '-502' is no number"},
        {"tcp://127.0.0.1", nullptr, 0, "tcp://127.0.0.1: needs tcp://HOST:PORT"},
        {"tcp://:502", nullptr, 0, "tcp://:502: needs tcp://HOST:PORT"},
        {"tcp://", nullptr, 0, "tcp://: needs tcp://HOST:PORT"},
        {"udp://127.0.0.1:502", nullptr, 0, nullptr},
        {"/dev/ttyUSB0", nullptr, 0, nullptr},
        {"ttyS0", nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TcpPortName> parsed = ParseTcpPortName(c.name);
        ASSERT_EQ(parsed.has_value(), c.host != nullptr);
        if (parsed) {
            EXPECT_EQ(parsed->host, c.host);
            EXPECT_EQ(parsed->port, c.port);
        }
        EXPECT_EQ(TcpPortNameError(c.name),
                  c.error ? std::optional<std::string>(c.error) : std::nullopt);
    }
}
