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
           function == kFuncWriteRegisters;
}

Reply RefusedReply(ReplyStatus status, std::string detail) {
    Reply reply;
    reply.status = status;
    reply.detail = std::move(detail);
    return reply;
}
