#pragma once

#include "platform/outcome.h"

#include <QString>
#include <array>

// How the runs of one walk ("Request all", in turn or side by side) ended, counted by kind: the
// status bar tells them once the walk is over, where the last run's outcome alone would speak
// for one device of many.
class TWalkTally {
public:
    void Count(RunEnd end);
    void Clear() { counts_ = {}; }
    int Runs() const;
    // "12 runs: 11 Ok, 1 no answer": the kinds that occurred, in the order of RunEnd,
    // translated; for a walk of more than one run.
    QString SummaryText() const;

private:
    static constexpr std::size_t kKinds = 5;
    std::array<int, kKinds> counts_{};
};
