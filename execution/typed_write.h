#pragma once

#include "execution/request_executor.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The words of a typed or listed write (`writeAs` set): the value in its format, or the list's
// items, one per register or coil (0 or 1), for the writes and the read/write of registers.
// Nothing for a request without `writeAs` or for another function, which sends no such value;
// the refusal text when the value or the function does not fit: a format needs a register
// write, a single register write one register, a list a multiple write, a read/write at most
// 121 registers.
std::optional<std::variant<std::vector<std::uint16_t>, QString>>
TypedWriteWords(const ExecutorRequest& request);
