#pragma once

#include <QString>

// The eight Modbus functions of a request. The position is what the editor, the executors and
// the result table work with; the Modbus code is what goes on the wire.
enum TMyTarnelFuncCode {
    mbfcReadCoilStatus,
    mbfcReadInputStatus,
    mbfcReadNHoldingRegister,
    mbfcReadNInputRegister,
    mbfcWriteCoil,
    mbfcWrite1Register,
    mbfcWriteNCoil,
    mbfcWriteNRegister,
};

inline constexpr int kFunctionCount = 8;

// Enumerator name, "mbfcWriteCoil"; the empty text for a position out of range.
QString FunctionName(int position);

// Position of the enumerator named `name`, letter case ignored; -1 when there is none.
int FunctionPosition(const QString& name);

// The `FUNCTION` text stored in a request: the enumerator name without "mbfc" in any case.
QString RequestFunctionText(int position);

// Position of a request's `FUNCTION` text ("mbfc" is put back before the look-up).
int RequestFunctionPosition(const QString& functionText);

// Modbus function code on the wire (1, 2, 3, 4, 5, 6, 15, 16); 0 for a position out of range.
int ModbusFunctionCode(int position);

// The editor's item, "ReadNHoldingRegister=3".
QString FunctionEditorItem(int position);

bool IsCoilFunction(int position);

// The four writes: they put `VALUE` on the wire.
bool IsWriteFunction(int position);
