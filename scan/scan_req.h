#pragma once

#include <QStringList>
#include <cstdint>

// The custom probe of the bus scans, as the custom scan request dialog edits it. Its values
// take effect as they change; a scan reads them when it starts.
struct TScanRequest {
    static constexpr int kMaxAddress = 90000;
    static constexpr int kMaxLength = 240;
    static constexpr int kFunctionItems = 4;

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
};

// "ReadCoilStatus=1" ... "ReadNInputRegister=4".
QStringList ScanRequestFunctionItems();
