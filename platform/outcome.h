#pragma once

#include <optional>

// The outcome of a request as its `RESULT` field stores it. Every layer speaks of outcomes in
// these names; the numbers are the stored form, kept for request files made elsewhere.
enum class Outcome {
    Failed = -1,    // any other failure
    NeverRun = 0,   // a new record; no run writes it
    Success = 1,    //
    Executing = 2,  // written before the executor is called
    NotReached = 3, // TCP: no connection could be made; serial line: no answer
    Exception = 4,  // a Modbus exception answer (TCP also: an answer that did not match)
};

// How a run ended, as the statistics count it: the same five kinds on both transports, apart
// from the stored code (which gives TCP's refused connection and the serial line's silence
// the same 3).
enum class RunEnd {
    Success,
    Exception,         // the device answered with a Modbus exception
    NoAnswer,          // nothing, or not all of an answer, came within the time-out
    ConnectionFailure, // no connection or port, or it failed during the exchange
    OtherError,        // a wrong answer, a value refused before sending, no transport
};

constexpr int OutcomeCode(Outcome outcome) {
    return static_cast<int>(outcome);
}

// The outcome a stored code names; none for a code that names none (5, say).
std::optional<Outcome> StoredOutcome(int code);

// What the outcome means, in English, for scripts and assistive tools.
const char* OutcomeLabel(Outcome outcome);

// The outcome's picture among the program's resources; none for a record never run.
const char* OutcomeIconFile(Outcome outcome);

// The picture the request grid draws for a stored code: none for a record never run and for a
// code that names no outcome.
std::optional<Outcome> GridIconOutcome(int code);

// The picture of the "Result" tab for a stored code: the failure picture also stands for a
// record never run and for a code that names no outcome.
Outcome TabIconOutcome(int code);
