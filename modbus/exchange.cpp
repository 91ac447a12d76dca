#include "modbus/exchange.h"

bool IsReadFunction(std::uint8_t function) {
    return function >= kFuncReadCoils && function <= kFuncReadInputRegisters;
}

bool IsBitFunction(std::uint8_t function) {
    return function == kFuncReadCoils || function == kFuncReadDiscreteInputs ||
           function == kFuncWriteCoil || function == kFuncWriteCoils;
}

bool IsKnownFunction(std::uint8_t function) {
    return IsReadFunction(function) || function == kFuncWriteCoil ||
           function == kFuncWriteRegister || function == kFuncWriteCoils ||
           function == kFuncWriteRegisters || IsPduFunction(function);
}

bool IsBroadcastFunction(std::uint8_t function) {
    return function == kFuncWriteCoil || function == kFuncWriteRegister ||
           function == kFuncWriteCoils || function == kFuncWriteRegisters ||
           function == kFuncMaskWriteRegister;
}

bool IsRepeatableFunction(std::uint8_t function) {
    return IsReadFunction(function) || function == kFuncReadExceptionStatus ||
           function == kFuncReportServerId || function == kFuncDeviceIdentification;
}

bool IsPduFunction(std::uint8_t function) {
    return function == kFuncReadExceptionStatus || function == kFuncDiagnostics ||
           function == kFuncReportServerId || function == kFuncMaskWriteRegister ||
           function == kFuncReadWriteRegisters || function == kFuncDeviceIdentification;
}

bool WithinTable(std::uint16_t first, std::size_t count) {
    return count >= 1 && first + count - 1 <= kLastItemAddress;
}

namespace {

std::uint16_t MostItems(std::uint8_t function) {
    switch (function) {
    case kFuncReadCoils:
    case kFuncReadDiscreteInputs:
        return kMaxReadBits;
    case kFuncReadHoldingRegisters:
    case kFuncReadInputRegisters:
        return kMaxReadRegisters;
    case kFuncWriteCoils:
        return kMaxWriteCoils;
    case kFuncWriteRegisters:
        return kMaxWriteRegisters;
    default:
        return 1; // the single writes
    }
}

} // namespace

bool ItemsFitOneRequest(const Exchange& exchange) {
    const bool single =
        exchange.function == kFuncWriteCoil || exchange.function == kFuncWriteRegister;
    const std::size_t count = single ? 1 : exchange.count;
    if (count > MostItems(exchange.function) || !WithinTable(exchange.address, count))
        return false;
    return IsReadFunction(exchange.function) || exchange.values.size() == count;
}

Reply RefusedReply(ReplyStatus status, std::string detail) {
    Reply reply;
    reply.status = status;
    reply.detail = std::move(detail);
    return reply;
}

const char* ExceptionName(std::uint8_t code) {
    switch (code) {
    case 0x01:
        return "illegal function";
    case 0x02:
        return "illegal data address";
    case 0x03:
        return "illegal data value";
    case 0x04:
        return "server device failure";
    case 0x05:
        return "acknowledge";
    case 0x06:
        return "server device busy";
    case 0x08:
        return "memory parity error";
    case 0x0A:
        return "gateway path unavailable";
    case 0x0B:
        return "gateway target device failed to respond";
    default:
        return "unknown exception";
    }
}

std::string OtherFunctionReason(std::uint8_t answered, std::uint8_t asked) {
    return "Answer with function " + std::to_string(answered) + ", asked " + std::to_string(asked);
}

std::string ByteCountReason(std::size_t byteCount, std::size_t items, bool bits) {
    return "Byte count " + std::to_string(byteCount) + " for " + std::to_string(items) +
           (bits ? " bits" : " registers");
}
