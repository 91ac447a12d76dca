#pragma once

#include <algorithm>

// The wait between two runs of a request cycle, in milliseconds, as the setup dialog of a
// transport edits it. A value outside the range is brought back into it.
class PollInterval {
public:
    static constexpr int kMinMs = 0;
    static constexpr int kMaxMs = 3600000;
    static constexpr int kDefaultMs = 100;

    int Ms() const { return ms_; }
    void SetMs(int ms) { ms_ = std::clamp(ms, kMinMs, kMaxMs); }

private:
    int ms_ = kDefaultMs;
};
