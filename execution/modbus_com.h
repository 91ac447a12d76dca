#pragma once

#include "execution/request_executor.h"
#include "modbus_rtu/tarnel_cport.h"

#include <cstdint>
#include <string>

// The execution of one request over the RTU master, whose port is opened on the first request
// and left open, with the outcome, its text and the answer text as a pure function of the
// exchange's Reply.

// The exchange a request makes on the serial line: the slave's low 8 bits, the address's low 16
// bits, the count the low 16 bits of LENGTH. A multiple write puts the same value into every
// item: a register takes its low 16 bits, a coil its low 8 bits (on only for 1).
Exchange SerialExchangeOf(const ExecutorRequest& request, std::int64_t value);

// "Ok", "No answer", "Answer error", "Exception", untranslated; what was wrong with an answer
// when the master says it ("Wrong CRC", "Answer with function 4, asked 23"), as over TCP; the
// port's own message when it could not be opened or failed ("Cannot open /dev/ttyUSB0: No such
// file or directory"); the empty text when nothing was sent.
QString SerialOutcomeText(const Reply& reply);

// The outcome of a reply: no answer is NotReached, an exception Exception, anything else that
// failed Failed; the answer text of a successful read has one entry per item of the request,
// registers signed.
ExecutorResult SerialResultOf(const ExecutorRequest& request, Reply reply);

ExecutorResult SerialExecuteRequest(TModBus& master, const ExecutorRequest& request);
