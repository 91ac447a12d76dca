#pragma once

#include "requests/request_editor.h"

#include <QString>
#include <stdexcept>

// A preset file that is there but cannot be read, a preset value that is not an integer, or an
// IP address that is not complete; the message is the one shown to the user.
class PresetConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Connection presets (".Ip" files): the device address of the editor in section "Main".

// Sets the IP address, then the port, then the slave address, then the request's own TLS
// ("Tls" 0 or 1 and the paths "TlsCaFile", "TlsPinnedFile", "TlsCertFile", "TlsKeyFile")
// from the file; a missing file or key gives the defaults (no TLS of its own). Throws
// PresetConversionError for a file that cannot be read (the editor is then unchanged), an IP
// address that is not complete, a port or slave address that is no integer or a TLS choice
// that is neither 0 nor 1; the fields set before it keep their new values.
void LoadConnectionPreset(const QString& path, TRequestEditor& editor);

// Writes "IP", "Port", "Slave" and, for a request with a TLS choice of its own, "Tls" and the
// paths, and keeps every other key of the file. Throws
// IniFileError when the file cannot be written; it is then left as it was.
void SaveConnectionPreset(const QString& path, const TRequestEditor& editor);
