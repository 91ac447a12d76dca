#pragma once

#include "modbus/exchange.h"

#include <QStringList>
#include <cstdint>

// The custom probe of the bus scans, as the custom scan request dialog edits it. Its values
// take effect as they change; a scan reads them when it starts.
struct TScanRequest {
    static constexpr int kMaxAddress = 90000;
    static constexpr int kMaxLength = 240;
    static constexpr int kFunctionItems = 4;
    // The most registers a probe reads: what one Modbus read carries.
    static constexpr int kMaxProbeRegisters = 125;

    bool active = false;
    // As in the request table; the wire carries it modulo 65536.
    int address = 0;
    int length = 1;
    // Item of `FunctionCBox`: the function positions 0 to 3 (coils, inputs, holding and input
    // registers); -1 when none is selected, which sends nothing.
    int function = 0;

    void SetAddress(int value);
    void SetLength(int value);
    // An index outside the items selects none.
    void SetFunction(int item);

    std::uint16_t WireAddress() const { return static_cast<std::uint16_t>(address % 65536); }
    bool ReadsRegisters() const { return function == 2 || function == 3; }
    // The probe to `slave`; no function selected gives function code 0, which no transport
    // sends.
    Exchange ProbeOf(std::uint8_t slave) const;
};

// "ReadCoilStatus=1" ... "ReadNInputRegister=4".
QStringList ScanRequestFunctionItems();
