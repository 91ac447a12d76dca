#pragma once

#include <optional>
#include <string>

// Asks for the pass phrase of the key file `keyFile` in a dialog with a hidden field. Only the
// window's thread can show one: a lane of devices polled side by side gets no answer, and its
// connection says the key needs a pass phrase.
std::optional<std::string> AskInDialog(const std::string& keyFile);
