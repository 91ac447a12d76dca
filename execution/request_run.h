#pragma once

#include "execution/request_executor.h"
#include "requests/request_record.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <optional>

// Everything one run of one request gave, as a value: the request cycle, corvanel-cli and the
// scans and transfers keep it without asking the executor again.
struct RequestRunResult {
    Outcome outcome = Outcome::Failed;
    RunEnd end = RunEnd::OtherError;
    // The executor's outcome text, untranslated; the link's own message when it failed.
    QString outcomeText;
    // The answer text: the values read, joined by "|"; empty for writes and failures.
    QString answer;
    // The frames of the exchange; empty unless the device answered (success or exception).
    QString sentFrame;
    QString receivedFrame;
    qint64 elapsedMs = 0;
    // The device's exception code when it answered with one; 0 otherwise.
    std::uint8_t exceptionCode = 0;
    // The protocol and cipher of a TLS connection the run made; empty otherwise.
    QString session;
    // "Stop" or closing the window cut the run short: nothing above is the device's doing.
    bool stopped = false;
};

// A run cut short by "Stop" or by closing the window.
RequestRunResult StoppedRun();

// Whom a run's frames belong to, as the frame log names them: the device the run reached
// ("127.0.0.1:502", "/dev/ttyUSB0") and the request, by its name or, without one, by its row
// ("row 3").
struct FrameOrigin {
    QString device;
    QString request;
};

// Success and exception answers: the device answered, so the run has frames to log.
bool DeviceAnswered(Outcome outcome);

// Milliseconds of a clock; the cycle takes the local wall clock.
using RunClock = std::function<qint64()>;
qint64 WallClockMs();

// The request a run of `record` hands its executor.
ExecutorRequest RecordRequest(const TRequestRecord& record);

// Why `request` must not run: its first field outside its range (field_ranges.h), or a typed
// or listed write whose value or function does not fit (typed_write.h).
std::optional<QString> RequestRefusal(const ExecutorRequest& request);

// Runs `request` through `executor` and times it; the frames are kept only when the device
// answered. No executor (the "About" tab) runs nothing: Failed with the empty text. A request
// with a field outside its range runs nothing either: Failed, with the text naming the field.
RequestRunResult RunRequest(RequestExecutor* executor, const ExecutorRequest& request,
                            bool hexFrames, const RunClock& clock = WallClockMs);

// "%ds %dms"; whole seconds stay whole (61 500 ms read "61s 500ms").
QString ResponseTimeText(qint64 elapsedMs);
