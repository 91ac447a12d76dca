#include "platform/repaint_throttle.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What happens at a moment: the state changes and a refresh is asked, the scheduled moment
// comes, or the window wants what is held back now.
enum class Step { Request, Due, Flush };

struct Event {
    qint64 at;
    Step step;
};

// A throttle on a clock the test moves; the states it showed and the delays it asked for.
struct Scripted {
    qint64 now = 0;
    int state = 0;
    std::vector<int> shown;
    std::vector<qint64> shownAt;
    std::vector<int> delays;
    TRepaintThrottle throttle{[this] {
                                  shown.push_back(state);
                                  shownAt.push_back(now);
                              },
                              [this] { return now; },
                              [this](int delayMs) { delays.push_back(delayMs); }};

    void Play(const std::vector<Event>& events) {
        for (const Event& event : events) {
            now = event.at;
            switch (event.step) {
            case Step::Request:
                ++state;
                throttle.Request();
                break;
            case Step::Due:
                throttle.Due();
                break;
            case Step::Flush:
                throttle.Flush();
                break;
            }
        }
    }
};

std::vector<Event> Burst(qint64 from, qint64 to, qint64 step) {
    std::vector<Event> events;
    for (qint64 at = from; at <= to; at += step)
        events.push_back({at, Step::Request});
    return events;
}

std::vector<Event> operator+(std::vector<Event> first, const std::vector<Event>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

} // namespace

TEST(RepaintThrottleTest, RefreshesAtOnceAfterAQuietGapAndOnceAtItsEndInABurst) {
    constexpr int gap = TRepaintThrottle::kRepaintGapMs;
    struct Case {
        std::string name;
        std::vector<Event> events;
        std::vector<qint64> shownAt;
        // The states shown: the last one is always the newest.
        std::vector<int> shown;
        std::vector<int> delays;
    };
    const Case cases[] = {
        {"a single request shows at once", {{1000, Step::Request}}, {1000}, {1}, {}},
        {"requests a gap apart each show at once",
         Burst(1000, 1000 + 3 * gap, gap),
         {1000, 1000 + gap, 1000 + 2 * gap, 1000 + 3 * gap},
         {1, 2, 3, 4},
         {}},
        {"a burst shows its first and, at the end of the gap, its last state",
         Burst(1000, 1020, 1) + std::vector<Event>{{1000 + gap, Step::Due}},
         {1000, 1000 + gap},
         {1, 21},
         {gap - 1}},
        {"the late refresh is asked once however many requests wait",
         Burst(1000, 1030, 10) + std::vector<Event>{{1000 + gap, Step::Due}},
         {1000, 1000 + gap},
         {1, 4},
         {gap - 10}},
        {"a due moment with nothing waiting shows nothing",
         {{1000, Step::Request}, {1000 + gap, Step::Due}},
         {1000},
         {1},
         {}},
        {"a flush shows what waits at once, and the due moment after it nothing",
         {{1000, Step::Request},
          {1005, Step::Request},
          {1006, Step::Flush},
          {1000 + gap, Step::Due},
          {1200, Step::Flush}},
         {1000, 1006},
         {1, 2},
         {gap - 5}},
        {"a late refresh starts a new gap",
         Burst(1000, 1010, 10) + std::vector<Event>{{1000 + gap, Step::Due},
                                                    {1000 + gap + 3, Step::Request},
                                                    {1000 + 2 * gap, Step::Due}},
         {1000, 1000 + gap, 1000 + 2 * gap},
         {1, 2, 3},
         {gap - 10, gap - 3}},
        {"a moment held back past a refresh of its own waits for the end of that one's gap",
         {{1000, Step::Request},
          {1005, Step::Request},
          {1040, Step::Request},
          {1041, Step::Request},
          {1043, Step::Due},
          {1040 + gap, Step::Due}},
         {1000, 1040, 1040 + gap},
         {1, 3, 4},
         {gap - 5, gap - 3}},
        {"a request after a quiet time shows at once again",
         Burst(1000, 1010, 5) + std::vector<Event>{{1000 + gap, Step::Due}, {5000, Step::Request}},
         {1000, 1000 + gap, 5000},
         {1, 3, 4},
         {gap - 5}},
    };
    for (const Case& c : cases) {
        Scripted scripted;
        scripted.throttle.coalescing = [] { return true; };
        scripted.Play(c.events);
        EXPECT_EQ(scripted.shownAt, c.shownAt) << c.name;
        EXPECT_EQ(scripted.shown, c.shown) << c.name;
        EXPECT_EQ(scripted.delays, c.delays) << c.name;
        EXPECT_FALSE(scripted.throttle.Pending()) << c.name;
    }
}

TEST(RepaintThrottleTest, WithoutCoalescingEveryRequestShowsAtOnce) {
    for (const bool set : {false, true}) {
        Scripted scripted;
        if (set)
            scripted.throttle.coalescing = [] { return false; };
        scripted.Play(Burst(1000, 1009, 1));
        EXPECT_EQ(scripted.shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_TRUE(scripted.delays.empty());
    }
}

// The cycle ends in a burst: what waited shows at once when coalescing stops.
TEST(RepaintThrottleTest, ARequestOnceCoalescingStopsShowsAtOnce) {
    Scripted scripted;
    bool busy = true;
    scripted.throttle.coalescing = [&busy] { return busy; };
    scripted.Play(Burst(1000, 1005, 1));
    ASSERT_EQ(scripted.shown, std::vector<int>{1});
    EXPECT_TRUE(scripted.throttle.Pending());
    busy = false;
    scripted.Play({{1006, Step::Request}});
    EXPECT_EQ(scripted.shown, (std::vector<int>{1, 7}));
    EXPECT_FALSE(scripted.throttle.Pending());
}
