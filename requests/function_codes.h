#pragma once

#include <QString>

// The Modbus functions of a request. The position is what the editor, the executors and the
// result table work with; the Modbus code is what goes on the wire. The first eight read and
// write items from ADDRESS on; the ones after them carry their own parameters
// (function_parameters.h).
enum TMyTarnelFuncCode {
    mbfcReadCoilStatus,
    mbfcReadInputStatus,
    mbfcReadNHoldingRegister,
    mbfcReadNInputRegister,
    mbfcWriteCoil,
    mbfcWrite1Register,
    mbfcWriteNCoil,
    mbfcWriteNRegister,
    mbfcReadWriteNRegister,
    mbfcMaskWriteRegister,
    mbfcReadDeviceId,
    mbfcDiagnostics,
    mbfcReportServerId,
    mbfcReadExceptionStatus,
};

inline constexpr int kFunctionCount = 14;
// The reads and writes of items, positions 0 to 7.
inline constexpr int kItemFunctionCount = 8;

// Enumerator name, "mbfcWriteCoil"; the empty text for a position out of range.
QString FunctionName(int position);

// Position of the enumerator named `name`, letter case ignored; -1 when there is none.
int FunctionPosition(const QString& name);

// The `FUNCTION` text stored in a request: the enumerator name without "mbfc" in any case.
QString RequestFunctionText(int position);

// Position of a request's `FUNCTION` text ("mbfc" is put back before the look-up).
int RequestFunctionPosition(const QString& functionText);

// Modbus function code on the wire (1, 2, 3, 4, 5, 6, 15, 16, 23, 22, 43, 8, 17, 7); 0 for a
// position out of range.
int ModbusFunctionCode(int position);

// The editor's item, "ReadNHoldingRegister=3".
QString FunctionEditorItem(int position);

bool IsCoilFunction(int position);
// Positions 0 to 7.
bool IsItemFunction(int position);
// The functions that name an ADDRESS: the item functions, 22 and 23; device identification,
// diagnostics, server id and exception status name none.
bool UsesAddress(int position);
// The register reads whose answer is registers from ADDRESS on: 3, 4 and 23.
bool ReadsRegisters(int position);

// The four writes: they put `VALUE` on the wire.
bool IsWriteFunction(int position);
