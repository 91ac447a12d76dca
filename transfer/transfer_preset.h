#pragma once

#include <QString>
#include <optional>

// A connection preset (".Ip") as the TCP transfer window reads and writes it: the device keys
// of the request editor and the two TCP time-outs.
struct TransferPreset {
    QString ip = QStringLiteral("127.0.0.1");
    int port = 502;
    int slave = 1;
    // Absent from presets the request editor saved: the time-outs in force then stay.
    std::optional<int> requestTimeout;
    std::optional<int> connectTimeout;
};

// A missing file or key gives the defaults. Throws PresetConversionError for a file that cannot
// be read, and a port, slave or time-out that is not an integer.
TransferPreset LoadTransferPreset(const QString& path);

// Writes IP, Port, Slave, ReqTimeout and ConnectTimeout in this order, keeping every other
// key. Throws IniFileError when the file cannot be written; it is then left as it was.
void SaveTransferPreset(const QString& path, const TransferPreset& preset);
