#include "modbus_rtu/rtu_frame.h"

#include "modbus/pdu.h"

#include <algorithm>

namespace {

std::uint8_t High(std::uint16_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}
std::uint8_t Low(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Data bytes of an accepted answer: what its byte count claims, within what arrived.
std::size_t DataBytes(const TTarnelBuf& answer, std::uint16_t len) {
    if (len < kMinAnswerSize || len > answer.size())
        return 0;
    return std::min<std::size_t>(answer[2], len - kMinAnswerSize);
}

} // namespace

std::uint16_t CRC16(const TTarnelBuf& Buf, std::uint16_t Len) {
    return CRC16(std::span(Buf).first(std::min<std::size_t>(Len, Buf.size())));
}

std::uint16_t CRC16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (crc & 1) != 0;
            crc = static_cast<std::uint16_t>(crc >> 1);
            if (carry)
                crc ^= 0xA001;
        }
    }
    return crc;
}

void BuildHeader(TTarnelBuf& Buf, std::uint8_t SlaveNum, std::uint8_t FuncCode,
                 std::uint16_t Address, std::uint16_t NumElements) {
    Buf[0] = SlaveNum;
    Buf[1] = FuncCode;
    Buf[2] = High(Address);
    Buf[3] = Low(Address);
    if (NumElements > 0) {
        Buf[4] = High(NumElements);
        Buf[5] = Low(NumElements);
    }
}

std::uint16_t AppendCRC(TTarnelBuf& buf, std::uint16_t len) {
    const std::uint16_t crc = CRC16(buf, len);
    buf[len] = Low(crc);
    buf[len + 1u] = High(crc);
    return static_cast<std::uint16_t>(len + 2);
}

TTarnelErrCode AnalyseAnswer(const TTarnelBuf& Buf, std::uint16_t Len) {
    if (Len < kMinAnswerSize)
        return Tarnel_ERR_NOANSWER;
    if (Len > Buf.size())
        return Tarnel_ERR_ANSWER;
    const std::uint16_t crc = CRC16(Buf, static_cast<std::uint16_t>(Len - 2));
    if (Buf[Len - 2u] != Low(crc) || Buf[Len - 1u] != High(crc))
        return Tarnel_ERR_ANSWER;
    if (Buf[1] > 0x80)
        return Tarnel_ERR_EXCEPTION;
    return Tarnel_OK;
}

bool AnswersRequest(const TTarnelBuf& request, const TTarnelBuf& answer) {
    return answer[0] == request[0] && (answer[1] & 0x7F) == request[1];
}

bool AnswerFitsRequest(const TTarnelBuf& request, const TTarnelBuf& answer) {
    const auto count = static_cast<std::uint16_t>((request[4] << 8) | request[5]);
    switch (request[1]) {
    case 1:
    case 2:
        return answer[2] == BitAnswerSize(count) - kMinAnswerSize;
    case 3:
    case 4:
        return answer[2] == RegisterAnswerSize(count) - kMinAnswerSize;
    default:
        return std::equal(request.begin() + 2, request.begin() + 6, answer.begin() + 2);
    }
}

std::string FrameRefusal(const TTarnelBuf& request, const TTarnelBuf& answer, std::uint16_t len) {
    const TTarnelErrCode analysed = AnalyseAnswer(answer, len);
    if (analysed == Tarnel_ERR_ANSWER)
        return "Wrong CRC";
    if (analysed != Tarnel_ERR_NOANSWER && answer[0] != request[0])
        return "Answer from slave " + std::to_string(answer[0]) + ", asked " +
               std::to_string(request[0]);
    return {};
}

std::string AnswerRefusal(const TTarnelBuf& request, const TTarnelBuf& answer, std::uint16_t len) {
    if (std::string refusal = FrameRefusal(request, answer, len); !refusal.empty())
        return refusal;
    if (len >= kMinAnswerSize && (answer[1] & 0x7F) != request[1])
        return OtherFunctionReason(answer[1], request[1]);
    if (AnalyseAnswer(answer, len) != Tarnel_OK || AnswerFitsRequest(request, answer))
        return {};
    const auto count = static_cast<std::uint16_t>((request[4] << 8) | request[5]);
    switch (request[1]) {
    case 1:
    case 2:
        return ByteCountReason(answer[2], count, true);
    case 3:
    case 4:
        return ByteCountReason(answer[2], count, false);
    default:
        return kEchoDiffersReason;
    }
}

bool IsWholeExceptionAnswer(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kMinAnswerSize)
        return false;
    TTarnelBuf answer{};
    std::copy(bytes.begin(), bytes.end(), answer.begin());
    return AnalyseAnswer(answer, kMinAnswerSize) == Tarnel_ERR_EXCEPTION;
}

std::uint16_t BuildSingleWriteRequest(TTarnelBuf& buf, std::uint8_t slave, std::uint8_t func,
                                      std::uint16_t address, std::uint16_t value) {
    BuildHeader(buf, slave, func, address, 0);
    buf[4] = High(value);
    buf[5] = Low(value);
    return AppendCRC(buf, 6);
}

std::uint16_t BuildWriteNRegisterRequest(TTarnelBuf& buf, std::uint8_t slave, std::uint16_t address,
                                         std::span<const std::uint16_t> values) {
    if (values.empty() || values.size() > kRtuMaxWriteRegisters)
        return 0;
    const auto count = static_cast<std::uint16_t>(values.size());
    BuildHeader(buf, slave, 16, address, count);
    buf[6] = static_cast<std::uint8_t>(2 * count);
    std::size_t at = 7;
    for (const std::uint16_t value : values) {
        buf[at++] = High(value);
        buf[at++] = Low(value);
    }
    return AppendCRC(buf, static_cast<std::uint16_t>(at));
}

std::uint16_t BuildWriteNCoilRequest(TTarnelBuf& buf, std::uint8_t slave, std::uint16_t address,
                                     std::span<const std::uint8_t> values) {
    if (values.empty() || values.size() > kRtuMaxWriteCoils)
        return 0;
    const auto count = static_cast<std::uint16_t>(values.size());
    const std::size_t dataBytes = (values.size() + 7) / 8;
    BuildHeader(buf, slave, 15, address, count);
    buf[6] = static_cast<std::uint8_t>(dataBytes);
    std::fill_n(buf.begin() + 7, dataBytes, std::uint8_t{0});
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k] == 1)
            buf[7 + k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
    }
    return AppendCRC(buf, static_cast<std::uint16_t>(7 + dataBytes));
}

std::uint16_t BuildPduRequest(TTarnelBuf& buf, std::uint8_t slave,
                              std::span<const std::uint8_t> pdu) {
    const std::size_t size = std::min(pdu.size(), kMaxPduSize);
    buf[0] = slave;
    std::copy_n(pdu.begin(), size, buf.begin() + 1);
    return AppendCRC(buf, static_cast<std::uint16_t>(size + 1));
}

// The slave's address before the answer, the CRC after it.
constexpr std::size_t kRtuFraming = 3;

std::uint16_t PduAnswerReadSize(std::span<const std::uint8_t> pdu) {
    const std::optional<std::size_t> size = ExpectedAnswerPduSize(pdu);
    return static_cast<std::uint16_t>(
        size ? std::min<std::size_t>(*size + kRtuFraming, kRtuMaxFrameSize) : kRtuMaxFrameSize);
}

bool IsWholePduAnswer(std::span<const std::uint8_t> pdu, std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return false;
    const std::optional<std::size_t> size = AnswerPduSize(pdu, bytes.subspan(1));
    return size && bytes.size() >= *size + kRtuFraming;
}

std::uint16_t RegisterAnswerSize(std::uint16_t count) {
    return static_cast<std::uint16_t>(2 * count + kMinAnswerSize);
}

std::uint16_t BitAnswerSize(std::uint16_t count) {
    return static_cast<std::uint16_t>((count + 7) / 8 + kMinAnswerSize);
}

std::size_t DecodeRegisters(const TTarnelBuf& answer, std::uint16_t len, TTarnelWordsArray& words) {
    const std::size_t count = DataBytes(answer, len) / 2;
    for (std::size_t k = 0; k < count; ++k)
        words[k] = static_cast<std::int16_t>((answer[3 + 2 * k] << 8) | answer[4 + 2 * k]);
    return count;
}

std::size_t DecodeBits(const TTarnelBuf& answer, std::uint16_t len, TTarnelBitsArray& bits) {
    const std::size_t dataBytes = DataBytes(answer, len);
    for (std::size_t i = 0; i < dataBytes; ++i) {
        for (std::size_t j = 0; j < 8; ++j)
            bits[8 * i + j] = static_cast<std::uint8_t>((answer[3 + i] >> j) & 1);
    }
    return 8 * dataBytes;
}
