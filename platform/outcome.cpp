#include "platform/outcome.h"

#include <array>

namespace {

struct OutcomeEntry {
    Outcome outcome;
    const char* label;
    const char* iconFile;
};

constexpr std::array<OutcomeEntry, 6> kOutcomes{{
    {Outcome::Failed, "failed", ":/resources/result_failure.svg"},
    {Outcome::NeverRun, "never run", nullptr},
    {Outcome::Success, "success", ":/resources/result_success.svg"},
    {Outcome::Executing, "executing", ":/resources/result_executing.svg"},
    {Outcome::NotReached, "no connection or no answer", ":/resources/result_no_answer.svg"},
    {Outcome::Exception, "exception", ":/resources/result_exception.svg"},
}};

const OutcomeEntry& Entry(Outcome outcome) {
    for (const OutcomeEntry& entry : kOutcomes) {
        if (entry.outcome == outcome)
            return entry;
    }
    return kOutcomes.front();
}

} // namespace

std::optional<Outcome> StoredOutcome(int code) {
    for (const OutcomeEntry& entry : kOutcomes) {
        if (OutcomeCode(entry.outcome) == code)
            return entry.outcome;
    }
    return std::nullopt;
}

const char* OutcomeLabel(Outcome outcome) {
    return Entry(outcome).label;
}

const char* OutcomeIconFile(Outcome outcome) {
    return Entry(outcome).iconFile;
}

std::optional<Outcome> GridIconOutcome(int code) {
    const std::optional<Outcome> outcome = StoredOutcome(code);
    if (!outcome || *outcome == Outcome::NeverRun)
        return std::nullopt;
    return outcome;
}

Outcome TabIconOutcome(int code) {
    return GridIconOutcome(code).value_or(Outcome::Failed);
}
