#include "requests/function_codes.h"

#include <array>

namespace {

struct FunctionInfo {
    const char* name;
    int modbusCode;
};

constexpr std::array<FunctionInfo, kFunctionCount> kFunctions{{
    {"mbfcReadCoilStatus", 1},
    {"mbfcReadInputStatus", 2},
    {"mbfcReadNHoldingRegister", 3},
    {"mbfcReadNInputRegister", 4},
    {"mbfcWriteCoil", 5},
    {"mbfcWrite1Register", 6},
    {"mbfcWriteNCoil", 15},
    {"mbfcWriteNRegister", 16},
    {"mbfcReadWriteNRegister", 23},
    {"mbfcMaskWriteRegister", 22},
    {"mbfcReadDeviceId", 43},
    {"mbfcDiagnostics", 8},
    {"mbfcReportServerId", 17},
    {"mbfcReadExceptionStatus", 7},
}};

bool InRange(int position) {
    return position >= 0 && position < kFunctionCount;
}

} // namespace

QString FunctionName(int position) {
    return InRange(position) ? QString::fromLatin1(kFunctions[position].name) : QString();
}

int FunctionPosition(const QString& name) {
    for (int position = 0; position < kFunctionCount; ++position) {
        if (name.compare(QLatin1String(kFunctions[position].name), Qt::CaseInsensitive) == 0)
            return position;
    }
    return -1;
}

QString RequestFunctionText(int position) {
    return FunctionName(position).remove(QStringLiteral("mbfc"), Qt::CaseInsensitive);
}

int RequestFunctionPosition(const QString& functionText) {
    return FunctionPosition(QStringLiteral("mbfc") + functionText);
}

int ModbusFunctionCode(int position) {
    return InRange(position) ? kFunctions[position].modbusCode : 0;
}

QString FunctionEditorItem(int position) {
    return RequestFunctionText(position) + QLatin1Char('=') +
           QString::number(ModbusFunctionCode(position));
}

bool IsCoilFunction(int position) {
    return position == mbfcReadCoilStatus || position == mbfcReadInputStatus ||
           position == mbfcWriteCoil || position == mbfcWriteNCoil;
}

bool IsWriteFunction(int position) {
    return position >= mbfcWriteCoil && position <= mbfcWriteNRegister;
}

bool IsItemFunction(int position) {
    return position >= 0 && position < kItemFunctionCount;
}

bool UsesAddress(int position) {
    return IsItemFunction(position) || position == mbfcReadWriteNRegister ||
           position == mbfcMaskWriteRegister;
}

bool ReadsRegisters(int position) {
    return position == mbfcReadNHoldingRegister || position == mbfcReadNInputRegister ||
           position == mbfcReadWriteNRegister;
}
