#pragma once

#include <QString>
#include <cstdint>
#include <span>

// One device as a register transfer sees it: a connection for the whole transfer, and blocks
// of holding registers read and written over it. A block that fails for any reason (no
// answer, an exception, an answer that does not fit the request, a failing link) returns
// false; nothing throws.
class TransferDevice {
public:
    virtual ~TransferDevice() = default;

    // Largest block of one request in each direction.
    virtual std::uint16_t ReadBlockSize() const = 0;
    virtual std::uint16_t WriteBlockSize() const = 0;
    // The status shown while connecting; empty for a link that shows none.
    virtual QString ConnectingText() const = 0;
    // The text of a failed connection, and whether it is shown as a message rather than a
    // status.
    virtual QString ConnectFailureText() const = 0;
    virtual bool ConnectFailureIsMessage() const = 0;
    // Whether "Get from plc" labels every row before the first block, rather than each row
    // as its value arrives.
    virtual bool LabelsRowsFirst() const = 0;
    // Whether the window closes itself after a complete transfer.
    virtual bool ClosesWhenDone() const = 0;
    // Whether a register read is shown and saved signed (-1) rather than unsigned (65535).
    virtual bool ReadsSigned() const = 0;

    // Opens the connection; false when the device cannot be reached.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool ReadBlock(std::uint16_t address, std::span<std::uint16_t> values) = 0;
    virtual bool WriteBlock(std::uint16_t address, std::span<const std::uint16_t> values) = 0;
};
