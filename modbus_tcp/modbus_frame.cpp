#include "modbus_tcp/modbus_frame.h"

#include "modbus/pdu.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::uint8_t kExceptionFlag = 0x80;

std::uint8_t HighByte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t LowByte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint16_t Word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>((high << 8) | low);
}

std::uint16_t ItemAt(std::span<const std::uint16_t> items, std::size_t i) {
    return i < items.size() ? items[i] : 0;
}

void PutWord(TModBusDataBuffer& data, std::size_t at, std::uint16_t value) {
    data[at] = HighByte(value);
    data[at + 1] = LowByte(value);
}

void SetRecLength(TModBusHeader& header, std::size_t length) {
    const auto value = static_cast<std::uint16_t>(length);
    header.RecLength = {HighByte(value), LowByte(value)};
}

// Bits go least significant first: item i in bit i mod 8 of byte i div 8.
void PutBits(TModBusDataBuffer& data, std::uint16_t count, std::span<const std::uint16_t> items) {
    for (std::size_t i = 0; i < count; ++i) {
        if (ItemAt(items, i) != 0)
            data[5 + i / 8] = static_cast<std::uint8_t>(data[5 + i / 8] | (1u << (i % 8)));
    }
}

void PutWriteCoils(TModBusRequestBuffer& request, std::uint16_t blocks,
                   std::span<const std::uint16_t> items) {
    const std::uint16_t count = std::min(blocks, kTcpMaxWriteBits);
    const std::size_t byteCount = (count + 7u) / 8u;
    PutWord(request.MBPData, 2, count);
    request.MBPData[4] = static_cast<std::uint8_t>(byteCount);
    PutBits(request.MBPData, count, items);
    SetRecLength(request.Header, byteCount + 7);
}

void PutWriteRegisters(TModBusRequestBuffer& request, std::uint16_t blocks,
                       std::span<const std::uint16_t> items) {
    const std::uint16_t count = std::min(blocks, kTcpMaxWriteRegisters);
    const std::size_t byteCount = 2u * count;
    PutWord(request.MBPData, 2, count);
    request.MBPData[4] = static_cast<std::uint8_t>(byteCount);
    for (std::size_t i = 0; i < count; ++i)
        PutWord(request.MBPData, 5 + 2 * i, ItemAt(items, i));
    SetRecLength(request.Header, byteCount + 7);
}

void DecodeBits(const TModBusDataBuffer& data, std::span<std::uint16_t> items) {
    const std::size_t count = std::min<std::size_t>(data[0] * 8u, kTcpMaxReadBits);
    for (std::size_t i = 0; i < std::min(count, items.size()); ++i)
        items[i] = static_cast<std::uint16_t>((data[1 + i / 8] >> (i % 8)) & 1u);
}

void DecodeRegisters(const TModBusDataBuffer& data, std::span<std::uint16_t> items) {
    const std::size_t count = std::min<std::size_t>(data[0] / 2u, kTcpMaxReadRegisters);
    for (std::size_t i = 0; i < std::min(count, items.size()); ++i)
        items[i] = Word(data[1 + 2 * i], data[2 + 2 * i]);
}

// Data bytes of a read answer that both its byte count and its frame cover: after the unit
// identifier, the function code and the byte count, what the length field still counts.
std::size_t CarriedDataBytes(const TModBusResponseBuffer& answer) {
    const std::size_t length = RecLength(answer.Header);
    const std::size_t inFrame = length > 3 ? length - 3 : 0;
    return std::min<std::size_t>(answer.MBPData[0], inFrame);
}

// A write's answer repeats the first four data bytes of its request: the address, then the value
// (5 and 6) or the count (15 and 16), all within the bytes its length field counts.
bool RepeatsWrite(const TModBusRequestBuffer& request, const TModBusResponseBuffer& answer) {
    constexpr std::size_t kEchoLength = 6; // unit identifier, function code, four data bytes
    return RecLength(answer.Header) >= kEchoLength &&
           std::equal(request.MBPData.begin(), request.MBPData.begin() + 4, answer.MBPData.begin());
}

} // namespace

std::uint16_t RecLength(const TModBusHeader& header) {
    return Word(header.RecLength[0], header.RecLength[1]);
}

std::uint16_t TransactionID(const TModBusHeader& header) {
    return Word(header.TransactionID[1], header.TransactionID[0]);
}

std::span<const std::uint8_t> RecordBytes(const TModBusFrameBuffer& frame) {
    return {reinterpret_cast<const std::uint8_t*>(&frame), kModBusFrameSize};
}

std::span<const std::uint8_t> FrameBytes(const TModBusFrameBuffer& frame) {
    const std::size_t length = kModBusPrefixSize + RecLength(frame.Header);
    return RecordBytes(frame).first(std::min(length, kModBusFrameSize));
}

TModBusRequestBuffer BuildRequest(std::uint16_t transactionId, std::uint8_t unitId,
                                  std::uint8_t functionCode, std::uint16_t regNo,
                                  std::uint16_t blocks, std::span<const std::uint16_t> items) {
    TModBusRequestBuffer request{};
    request.Header.TransactionID = {LowByte(transactionId), HighByte(transactionId)};
    request.Header.UnitID = unitId;
    request.FunctionCode = functionCode;
    PutWord(request.MBPData, 0, static_cast<std::uint16_t>(regNo - 1u));
    SetRecLength(request.Header, 6);
    switch (functionCode) {
    case 1:
    case 2:
        PutWord(request.MBPData, 2, std::min(blocks, kTcpMaxReadBits));
        break;
    case 3:
    case 4:
        PutWord(request.MBPData, 2, std::min(blocks, kTcpMaxReadRegisters));
        break;
    case 5:
        PutWord(request.MBPData, 2, ItemAt(items, 0) != 0 ? 0xFF00 : 0x0000);
        break;
    case 6:
        PutWord(request.MBPData, 2, ItemAt(items, 0));
        break;
    case 15:
        PutWriteCoils(request, blocks, items);
        break;
    case 16:
        PutWriteRegisters(request, blocks, items);
        break;
    default:
        break;
    }
    return request;
}

TModBusRequestBuffer BuildPduRequest(std::uint16_t transactionId, std::uint8_t unitId,
                                     std::span<const std::uint8_t> pdu) {
    TModBusRequestBuffer request{};
    request.Header.TransactionID = {LowByte(transactionId), HighByte(transactionId)};
    request.Header.UnitID = unitId;
    const std::size_t size = std::min(pdu.size(), kMaxPduSize);
    if (size > 0) {
        request.FunctionCode = pdu[0];
        std::copy_n(pdu.begin() + 1, size - 1, request.MBPData.begin());
    }
    SetRecLength(request.Header, size + 1);
    return request;
}

std::span<const std::uint8_t> PduBytes(const TModBusFrameBuffer& frame) {
    return FrameBytes(frame).subspan(std::min(FrameBytes(frame).size(), kModBusHeaderSize));
}

std::size_t AnswerBytesNeeded(std::span<const std::uint8_t> received) {
    if (received.size() < kModBusPrefixSize)
        return kModBusPrefixSize;
    const std::size_t announced = Word(received[4], received[5]);
    if (announced < 2)
        return kModBusPrefixSize;
    return std::min(kModBusPrefixSize + announced, kModBusFrameSize);
}

TModBusResponseBuffer ResponseFromBytes(std::span<const std::uint8_t> received) {
    TModBusResponseBuffer response{};
    const std::size_t count = std::min(received.size(), kModBusFrameSize);
    if (count > 0)
        std::memcpy(&response, received.data(), count);
    return response;
}

bool IsOtherTransaction(const TModBusRequestBuffer& request,
                        std::span<const std::uint8_t> received) {
    if (received.size() < kModBusPrefixSize || received.size() < AnswerBytesNeeded(received))
        return false;
    const bool sameIdentifier = received[0] == request.Header.TransactionID[0] &&
                                received[1] == request.Header.TransactionID[1];
    return !sameIdentifier && Word(received[4], received[5]) <= kTcpMaxRecLength;
}

std::string AnswerMismatch(const TModBusRequestBuffer& request, const TModBusResponseBuffer& answer,
                           std::size_t asked) {
    const std::uint8_t functionCode = request.FunctionCode;
    const std::uint16_t length = RecLength(answer.Header);
    if (length > kTcpMaxRecLength)
        return LengthFieldReason(length);
    if (answer.FunctionCode == static_cast<std::uint8_t>(functionCode + kExceptionFlag))
        return {};
    if (answer.FunctionCode != functionCode)
        return OtherFunctionReason(answer.FunctionCode, functionCode);
    if (functionCode < 1 || functionCode > 4)
        return RepeatsWrite(request, answer) ? std::string() : kEchoDiffersReason;
    const bool bits = functionCode <= 2;
    const std::size_t items =
        std::min<std::size_t>(asked, bits ? kTcpMaxReadBits : kTcpMaxReadRegisters);
    const std::size_t needed = bits ? (items + 7) / 8 : 2 * items;
    if (CarriedDataBytes(answer) >= needed)
        return {};
    // The frame ends before the data its byte count announces.
    if (answer.MBPData[0] >= needed)
        return kCutShortReason;
    return ByteCountReason(answer.MBPData[0], items, bits);
}

int CheckAnswer(const TModBusRequestBuffer& request, const TModBusResponseBuffer& answer,
                std::span<std::uint16_t> items) {
    const std::uint8_t functionCode = request.FunctionCode;
    if (!AnswerMismatch(request, answer, items.size()).empty())
        return kModbusAnswerMismatch;
    if (answer.FunctionCode != functionCode)
        return kModbusExceptionAnswer;
    if (functionCode == 1 || functionCode == 2)
        DecodeBits(answer.MBPData,
                   items.first(std::min<std::size_t>(items.size(), kTcpMaxReadBits)));
    else if (functionCode == 3 || functionCode == 4)
        DecodeRegisters(answer.MBPData,
                        items.first(std::min<std::size_t>(items.size(), kTcpMaxReadRegisters)));
    return kModbusAnswerOk;
}

std::string LengthFieldReason(std::uint16_t length) {
    return "Not a Modbus answer: length field " + std::to_string(length);
}

bool AnswersUnit(const TModBusRequestBuffer& request, const TModBusResponseBuffer& answer) {
    return answer.Header.UnitID == request.Header.UnitID;
}
