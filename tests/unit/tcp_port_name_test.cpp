#include "platform/tcp_serial_link.h"

#include <gtest/gtest.h>

TEST(TcpPortName, OnlyTcpSchemeWithHostAndPort) {
    const struct {
        const char* name;
        const char* host; // nullptr: not a TCP port name
        int port;
    } cases[] = {
        {"tcp://127.0.0.1:4001", "127.0.0.1", 4001},
        {"TCP://gateway.local:502", "gateway.local", 502},
        {"tcp://a:b:65535", "a:b", 65535},
        {"tcp://127.0.0.1:0", nullptr, 0},
        {"tcp://127.0.0.1:65536", nullptr, 0},
        {"tcp://127.0.0.1:", nullptr, 0},
        {"tcp://127.0.0.1:50x", nullptr, 0},
        {"tcp://127.0.0.1", nullptr, 0},
        {"tcp://:502", nullptr, 0},
        {"udp://127.0.0.1:502", nullptr, 0},
        {"/dev/ttyUSB0", nullptr, 0},
        {"ttyS0", nullptr, 0},
    };
    for (const auto& c : cases) {
        const std::optional<TcpPortName> parsed = ParseTcpPortName(c.name);
        ASSERT_EQ(parsed.has_value(), c.host != nullptr) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->host, c.host) << c.name;
            EXPECT_EQ(parsed->port, c.port) << c.name;
        }
    }
}
