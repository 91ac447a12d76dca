#include "platform/event_pump.h"
#include "platform/run_stop.h"
#include "platform/socket_wait.h"

#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A connected pair of sockets: the test waits on the first and writes into the second.
struct SocketPair {
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~SocketPair() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int fds[2] = {-1, -1};
};

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

// A worker's wait ends when its run is stopped, long before the device's time-out, and is told
// apart from a time-out and from an answer.
TEST(RunStopTest, AWorkersWaitEndsAtTheStopNotAtItsTimeOut) {
    SocketPair pair;
    StopSignal stop;
    const StopSignalScope scope(stop);
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.Raise();
    });
    const Clock::time_point start = Clock::now();
    EXPECT_THROW(WaitForSocket(pair.fds[0], POLLIN, 30000), RunStopped);
    stopper.join();
    EXPECT_LT(MsSince(start), 5000);

    // Raised, every later wait stops at once, until the signal is cleared.
    EXPECT_TRUE(stop.Raised());
    EXPECT_THROW(WaitForSocket(pair.fds[0], POLLIN, 30000), RunStopped);
    stop.Clear();
    EXPECT_FALSE(stop.Raised());
    EXPECT_FALSE(WaitForSocket(pair.fds[0], POLLIN, 20));
    ASSERT_EQ(::write(pair.fds[1], "x", 1), 1);
    EXPECT_TRUE(WaitForSocket(pair.fds[0], POLLIN, 1000));
}

TEST(RunStopTest, OnlyTheThreadInTheScopeWaitsOnTheSignal) {
    SocketPair pair;
    StopSignal stop;
    stop.Raise();
    {
        const StopSignalScope scope(stop);
        EXPECT_EQ(CurrentStopSignal(), &stop);
        std::thread other([&pair] {
            EXPECT_EQ(CurrentStopSignal(), nullptr);
            EXPECT_FALSE(WaitForSocket(pair.fds[0], POLLIN, 20));
        });
        other.join();
    }
    EXPECT_EQ(CurrentStopSignal(), nullptr);
    EXPECT_FALSE(WaitForSocket(pair.fds[0], POLLIN, 20));
}

// On the window's thread the wait pumps events between slices, and a "Stop" clicked in them ends
// it at the next slice.
TEST(RunStopTest, APumpingWaitEndsWhenAPumpedClickStopsTheRun) {
    SocketPair pair;
    StopSignal stop;
    const StopSignalScope scope(stop);
    int pumped = 0;
    SetEventPump([&] {
        if (++pumped == 2)
            stop.Raise();
    });
    const Clock::time_point start = Clock::now();
    EXPECT_THROW(WaitForSocket(pair.fds[0], POLLIN, 30000), RunStopped);
    SetEventPump({});
    EXPECT_EQ(pumped, 2);
    EXPECT_LT(MsSince(start), 5000);
}
