#pragma once

#include "checks/expectation.h"
#include "execution/request_executor.h"
#include "execution/request_run.h"
#include "requests/address_notation.h"
#include "requests/request_record.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One thing a check compared: what was expected and what the device gave, as the report and
// the tool tips show them.
struct CheckItem {
    // Of an expected value, what it should be, without its address ("int16 = 13").
    QString expected;
    QString actual;
    bool passed = false;
    // The value row an expected value was read from; -1 for the outcome, time and read-back.
    int row = -1;
    // The address of that row in the notation of the result grid ("%MW13", "40014"); empty
    // for the items of no row.
    QString address = {};

    // What was expected, the address first: "%MW13 int16 = 13".
    QString Expected() const;

    bool operator==(const CheckItem&) const = default;
};

// Everything one check of one request compared; it passes when every item does.
struct CheckEvaluation {
    std::vector<CheckItem> items;

    bool Passed() const;
    // The first item that failed: "Expected EXPECTED, got ACTUAL"; empty when all passed.
    QString Reason() const;
    // Names the value rows' addresses of a check of `asked` in `notation`, as its result grid
    // does: the texts follow the user's choice after the check too.
    void NameAddresses(const TRequestRecord& asked, AddressNotation notation);
};

// The check of one run of `asked` (the record as it stood when it ran): the outcome (an answer,
// or the expected exception), the response time, then every expected value read from the
// answer as the result grid reads it, SWAP included, its address in `notation`. Expectations
// that cannot be checked fail the check with the reason.
CheckEvaluation EvaluateRun(const TRequestRecord& asked, const RequestRunResult& run,
                            AddressNotation notation);

// The read-back of a write: the coils or registers `write` puts on the wire, each coil as 0
// or 1; none for a request that is no write of items or whose value is refused.
std::optional<std::vector<std::uint16_t>> WrittenItems(const ExecutorRequest& write);
// The read of `count` items where `write` wrote them: its coils, or its holding registers.
ExecutorRequest ReadBackRequest(const ExecutorRequest& write, int count);
// The read-back's item: it passes when the read gave back exactly `written`.
CheckItem ReadBackItem(const std::vector<std::uint16_t>& written, const RequestRunResult& read);
