#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What a connection over TLS checks and shows: the device's certificate checked against a CA
// file, or against one pinned certificate, and the client's own certificate and key (PEM).
// Paths only: a key's pass phrase is asked for when the key is read and kept nowhere.
struct TlsSettings {
    // The CA the device's certificate must chain to; its name must match the host connected to.
    std::string caFile;
    // Instead of a CA: the device's own certificate, taken as it stands and nothing else.
    std::string pinnedFile;
    // Empty when the client shows no certificate.
    std::string certFile;
    std::string keyFile;

    bool operator==(const TlsSettings&) const = default;
};

// Modbus over TLS listens on this port unless the device says otherwise, plain Modbus TCP on
// the other.
inline constexpr std::uint16_t kModbusTlsPort = 802;
inline constexpr std::uint16_t kModbusPlainPort = 502;

// Asks the user for the pass phrase of an encrypted key file; nothing when the user declined.
using PassPhrasePrompt = std::function<std::optional<std::string>(const std::string& keyFile)>;

// The command line asks on its terminal, the window in a dialog; without one, an encrypted key
// cannot be read. Set once at start, before any connection.
void SetPassPhrasePrompt(PassPhrasePrompt prompt);
std::optional<std::string> AskPassPhrase(const std::string& keyFile);
