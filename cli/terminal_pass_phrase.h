#pragma once

#include "platform/tls_settings.h"

// Asks for a key's pass phrase on the controlling terminal, without echo; nothing when the
// program has no terminal (a script), so an encrypted key is then refused with its reason.
std::optional<std::string> AskOnTerminal(const std::string& keyFile);
