#pragma once

#include "execution/request_executor.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The words of a typed or listed write (`writeAs` set): the value in its format, or the list's
// items, one per register or coil (0 or 1). Nothing for a request without `writeAs` or for a
// read, which sends no value; the refusal text when the value or the function does not fit:
// a format needs a register write, a single register write one register, a list a multiple
// write.
std::optional<std::variant<std::vector<std::uint16_t>, QString>>
TypedWriteWords(const ExecutorRequest& request);
