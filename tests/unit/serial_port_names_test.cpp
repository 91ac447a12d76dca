#include "platform/serial_port_names.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    QStringList system;
    QString current;
    QStringList choices;
};

TEST(SerialPortNamesTest, PortChoices) {
    const Case cases[] = {
        {"numbers in their order",
         {"ttyS10", "ttyS2", "ttyS0"},
         "ttyS0",
         {"ttyS0", "ttyS2", "ttyS10"}},
        {"names before numbers",
         {"ttyUSB0", "ttyS1", "ttyACM3"},
         "ttyS1",
         {"ttyACM3", "ttyS1", "ttyUSB0"}},
        {"an absent current name kept", {"ttyS1"}, "pts/7", {"pts/7", "ttyS1"}},
        {"no system port", {}, "ttyS0", {"ttyS0"}},
        {"a path as current name", {"ttyUSB0"}, "/dev/ttyUSB1", {"/dev/ttyUSB1", "ttyUSB0"}},
        {"no name at all", {}, "", {}},
        {"an empty current name is no choice", {"ttyS3"}, "", {"ttyS3"}},
        {"a name without number", {"ttyS1", "rfcomm"}, "ttyS1", {"rfcomm", "ttyS1"}},
        {"leading zero after the plain number", {"ttyS01", "ttyS1"}, "ttyS1", {"ttyS01", "ttyS1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortChoices(c.system, c.current), c.choices) << c.what;
}

} // namespace
