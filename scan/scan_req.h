#pragma once

#include "modbus/exchange.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The custom probe of the bus scans, as the custom scan request dialog edits it. Its values
// take effect as they change; a scan reads them when it starts.
struct TScanRequest {
    static constexpr int kMaxAddress = 90000;
    static constexpr int kMaxLength = 240;
    static constexpr int kFunctionItems = 4;

    bool active = false;
    // As in the request table; a probe is sent only from 0 to 65535 (Refusal).
    int address = 0;
    int length = 1;
    // Item of `FunctionCBox`: the function positions 0 to 3 (coils, inputs, holding and input
    // registers); -1 when none is selected, which sends nothing.
    int function = 0;

    void SetAddress(int value);
    void SetLength(int value);
    // An index outside the items selects none.
    void SetFunction(int item);

    bool ReadsRegisters() const { return function == 2 || function == 3; }
    // Why an active probe cannot be sent as it stands: an address past 65535, more registers
    // than one read carries, items past the last address. A scan sends none then, rather than
    // a probe of other registers.
    std::optional<QString> Refusal() const;
    // The probe to `slave`, once Refusal lets it through; no function selected gives function
    // code 0, which no transport sends.
    Exchange ProbeOf(std::uint8_t slave) const;
};

// "ReadCoilStatus=1" ... "ReadNInputRegister=4".
QStringList ScanRequestFunctionItems();
