#pragma once

#include "execution/request_executor.h"
#include "modbus/exchange.h"

#include <QString>
#include <optional>

// The answer text of a function after the eight item functions, entries joined by "|", from
// what the device's answer carried: 23 the registers read; 22 the AND and OR masks the device
// echoed; 8 the data words after the sub-function; 17 the bytes its byte count covers; 7 the
// status byte; 43 one "id=value" entry per object (ObjectEntry), as many whole entries as the
// DATA field holds. Empty for the item functions.
QString FunctionAnswerText(const ExecutorRequest& request, const Reply& reply);

// The outcome text of a successful run: SuccessOutcomeText, or for a device identification
// whose objects do not all fit the DATA field, how many of them the answer text leaves out. The
// record holds no more, and every view shows the record: the count is said with the outcome
// rather than objects going missing unsaid.
QString SuccessTextOf(const ExecutorRequest& request, const Reply& reply);

// An object of a device identification as an entry of the answer text: its id in decimal, "=",
// and its bytes, printable ASCII as it stands and every other byte, "%", "|" and "=" included,
// as "%" and two hex digits, so that any value fits the entry list and reads back whole.
QString ObjectEntry(const DeviceObject& object);
// An entry back; none for a text that is not one.
std::optional<DeviceObject> ReadObjectEntry(const QString& entry);
