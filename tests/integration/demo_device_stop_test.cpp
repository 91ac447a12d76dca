// The demo device stops on SIGTERM and SIGINT whatever it is doing, and as RTU slave it ends by
// itself once its line has gone, so no test run leaves a device behind.

#include "tests/fixtures/case_name.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/pty_pair.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Generous: the device ends at once; this only bounds a test that would otherwise hang.
constexpr int kEndLimitMs = 5000;

struct Socket {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ~Socket() { close(fd); }
};

std::unique_ptr<Socket> ConnectTo(std::uint16_t port) {
    auto client = std::make_unique<Socket>();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(client->fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return client;
}

void Send(int fd, const std::vector<std::uint8_t>& bytes) {
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

// Reads of 125 registers sent until the device's answers fill every buffer on the way back,
// so that it sits in a write nobody reads (bounded: at most 50 000 requests).
void FloodWithoutReading(int fd) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    const std::uint8_t request[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 125};
    for (int i = 0; i < 50000; ++i)
        if (send(fd, request, sizeof request, MSG_NOSIGNAL) != sizeof request)
            break;
}

// What the test holds while the device is in the state of the row.
struct Scene {
    std::optional<fixtures::PtyPair> pty;
    std::optional<fixtures::DemoDevice> device;
    std::unique_ptr<Socket> client;
    int ptyEnd = -1;
    ~Scene() {
        if (ptyEnd >= 0)
            close(ptyEnd);
    }
};

void StartTcp(Scene& scene) {
    scene.device.emplace();
}

void StartRtu(Scene& scene) {
    scene.pty.emplace();
    scene.device.emplace(scene.pty->Second(), 9600);
}

struct StopCase {
    std::string name;
    std::function<void(Scene&)> enter;
    int signal;
};

void PrintTo(const StopCase& row, std::ostream* out) {
    *out << row.name;
}

class DemoDeviceStop : public testing::TestWithParam<StopCase> {};

TEST_P(DemoDeviceStop, EndsOnTheSignal) {
    Scene scene;
    GetParam().enter(scene);
    ASSERT_FALSE(scene.device->Process().WaitForExit(100)) << "ended before the signal";
    scene.device->Process().Signal(GetParam().signal);
    EXPECT_EQ(scene.device->Process().WaitForExit(kEndLimitMs), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(
    States, DemoDeviceStop,
    testing::Values(StopCase{"tcp_idle", StartTcp, SIGTERM},
                    StopCase{"tcp_idle_interrupt", StartTcp, SIGINT},
                    StopCase{"tcp_client_half_a_frame",
                             [](Scene& scene) {
                                 StartTcp(scene);
                                 scene.client = ConnectTo(scene.device->Port());
                                 Send(scene.client->fd, {0, 1, 0, 0});
                             },
                             SIGTERM},
                    StopCase{"tcp_client_not_reading",
                             [](Scene& scene) {
                                 StartTcp(scene);
                                 scene.client = ConnectTo(scene.device->Port());
                                 FloodWithoutReading(scene.client->fd);
                             },
                             SIGTERM},
                    StopCase{"rtu_idle", StartRtu, SIGTERM},
                    StopCase{"rtu_half_a_frame",
                             [](Scene& scene) {
                                 StartRtu(scene);
                                 scene.ptyEnd = open(scene.pty->First().c_str(), O_RDWR | O_NOCTTY);
                                 const std::uint8_t half[] = {1, 3, 0};
                                 EXPECT_EQ(write(scene.ptyEnd, half, sizeof half), 3);
                             },
                             SIGINT}),
    fixtures::CaseName<StopCase>);

// Once socat has gone, the device's pty reports a hang-up on every wait; the device says so
// and ends instead of waking for it again and again.
TEST(DemoDeviceLineGone, EndsByItselfWhenThePtyPeerCloses) {
    Scene scene;
    StartRtu(scene);
    scene.pty.reset();
    EXPECT_EQ(scene.device->Process().WaitForExit(kEndLimitMs), std::optional<int>(1));
}

} // namespace
