#include "modbus/pdu.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::uint8_t kExceptionFlag = 0x80;
constexpr std::uint8_t kMeiDeviceIdentification = 0x0E;
constexpr std::uint8_t kMoreFollows = 0xFF;
// Function code, MEI type, code, conformity level, more follows, next object id, object count.
constexpr std::size_t kDeviceIdHeaderSize = 7;

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

void PutWord(Bytes& pdu, std::uint16_t value) {
    pdu.push_back(static_cast<std::uint8_t>(value >> 8));
    pdu.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::uint16_t WordAt(ByteSpan bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

std::vector<std::uint16_t> WordsFrom(ByteSpan bytes, std::size_t at) {
    std::vector<std::uint16_t> words;
    for (std::size_t i = at; i + 1 < bytes.size(); i += 2)
        words.push_back(WordAt(bytes, i));
    return words;
}

std::string Hex(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = value > 0xFF ? 12 : 4; shift >= 0; shift -= 4)
        text += kDigits[(value >> shift) & 0xF];
    return text;
}

std::optional<Bytes> ReadWriteRequest(const Exchange& exchange) {
    const std::size_t writes = exchange.values.size();
    if (exchange.count < 1 || exchange.count > kMaxReadWriteReads || writes < 1 ||
        writes > kMaxReadWriteWrites || !WithinTable(exchange.address, exchange.count) ||
        !WithinTable(exchange.writeAddress, writes))
        return std::nullopt;
    Bytes pdu{kFuncReadWriteRegisters};
    PutWord(pdu, exchange.address);
    PutWord(pdu, exchange.count);
    PutWord(pdu, exchange.writeAddress);
    PutWord(pdu, static_cast<std::uint16_t>(writes));
    pdu.push_back(static_cast<std::uint8_t>(2 * writes));
    for (const std::uint16_t value : exchange.values)
        PutWord(pdu, value);
    return pdu;
}

bool IsDiagnosticSubFunction(std::uint16_t sub) {
    return sub == kDiagReturnQueryData ||
           (sub >= kDiagClearCounters && sub <= kDiagBusCharacterOverrunCount);
}

// The counters take one data word; the echo as many as fit.
std::optional<Bytes> DiagnosticsRequest(const Exchange& exchange) {
    const std::size_t maxWords =
        exchange.subFunction == kDiagReturnQueryData ? kMaxDiagnosticWords : 1;
    if (!IsDiagnosticSubFunction(exchange.subFunction) || exchange.values.size() > maxWords)
        return std::nullopt;
    Bytes pdu{kFuncDiagnostics};
    PutWord(pdu, exchange.subFunction);
    if (exchange.values.empty())
        PutWord(pdu, 0);
    for (const std::uint16_t value : exchange.values)
        PutWord(pdu, value);
    return pdu;
}

std::optional<Bytes> DeviceIdRequest(const Exchange& exchange) {
    if (exchange.deviceIdCode < kDeviceIdBasic || exchange.deviceIdCode > kDeviceIdIndividual)
        return std::nullopt;
    return Bytes{kFuncDeviceIdentification, kMeiDeviceIdentification, exchange.deviceIdCode,
                 exchange.objectId};
}

// Walks the objects of a device identification answer as far as its bytes go.
std::optional<std::size_t> DeviceIdAnswerSize(ByteSpan answer) {
    if (answer.size() < kDeviceIdHeaderSize)
        return std::nullopt;
    std::size_t size = kDeviceIdHeaderSize;
    for (unsigned object = 0; object < answer[6]; ++object) {
        if (answer.size() < size + 2)
            return std::nullopt;
        size += 2u + answer[size + 1];
    }
    return size;
}

struct Judged {
    bool ok = false;
    std::optional<std::uint8_t> nextObject;
};

Judged Wrong(Reply& reply, std::string detail) {
    reply.detail = std::move(detail);
    return {};
}

Judged JudgeDiagnostics(ByteSpan request, ByteSpan answer, Reply& reply) {
    const std::uint16_t sub = WordAt(request, 1);
    if (WordAt(answer, 1) != sub)
        return Wrong(reply,
                     "Answer to sub-function " + Hex(WordAt(answer, 1)) + ", asked " + Hex(sub));
    // The echo and the clearing repeat the request's data; the counters carry their count.
    const bool echo = sub == kDiagReturnQueryData || sub == kDiagClearCounters;
    if (echo && !std::equal(request.begin(), request.end(), answer.begin()))
        return Wrong(reply, "The echo differs from the data sent");
    reply.values = WordsFrom(answer, 3);
    return {true, {}};
}

Judged JudgeReadWrite(ByteSpan request, ByteSpan answer, Reply& reply) {
    const std::uint16_t asked = WordAt(request, 3);
    if (answer[1] != 2 * asked)
        return Wrong(reply, ByteCountReason(answer[1], asked, false));
    reply.values = WordsFrom(answer, 2);
    return {true, {}};
}

Judged JudgeDeviceId(ByteSpan request, ByteSpan answer, Reply& reply) {
    if (answer[1] != kMeiDeviceIdentification)
        return Wrong(reply, "MEI type " + Hex(answer[1]) + ", asked " + Hex(request[1]));
    if (answer[2] != request[2])
        return Wrong(reply, "Read device id code " + std::to_string(answer[2]) + ", asked " +
                                std::to_string(request[2]));
    const std::uint8_t more = answer[4];
    if (more != 0 && more != kMoreFollows)
        return Wrong(reply, "More follows " + Hex(more));
    std::vector<DeviceObject> objects;
    for (std::size_t at = kDeviceIdHeaderSize; at < answer.size(); at += 2u + answer[at + 1]) {
        const auto value = answer.subspan(at + 2, answer[at + 1]);
        objects.push_back({answer[at], {value.begin(), value.end()}});
    }
    const bool individual = request[2] == kDeviceIdIndividual;
    if (individual && (more != 0 || objects.size() != 1 || objects[0].id != request[3]))
        return Wrong(reply, "Not the one object " + Hex(request[3]) + " asked for");
    // An id that does not advance would ask for the same objects again, and again.
    if (more == kMoreFollows && answer[5] <= request[3])
        return Wrong(reply, "Next object id " + Hex(answer[5]) + " does not advance past " +
                                Hex(request[3]));
    reply.objects.insert(reply.objects.end(), objects.begin(), objects.end());
    reply.conformityLevel = answer[3];
    if (more == kMoreFollows)
        return {true, answer[5]};
    return {true, {}};
}

Judged JudgeOwnAnswer(ByteSpan request, ByteSpan answer, Reply& reply) {
    switch (request[0]) {
    case kFuncReadExceptionStatus:
        reply.data = {answer[1]};
        return {true, {}};
    case kFuncDiagnostics:
        return JudgeDiagnostics(request, answer, reply);
    case kFuncReportServerId:
        reply.data.assign(answer.begin() + 2, answer.end());
        return {true, {}};
    case kFuncMaskWriteRegister:
        if (!std::equal(request.begin(), request.end(), answer.begin()))
            return Wrong(reply, kEchoDiffersReason);
        return {true, {}};
    case kFuncReadWriteRegisters:
        return JudgeReadWrite(request, answer, reply);
    case kFuncDeviceIdentification:
        return JudgeDeviceId(request, answer, reply);
    default:
        return Wrong(reply, "Function " + std::to_string(request[0]) + " is not judged here");
    }
}

// A failed exchange keeps none of what earlier answers of it carried.
void DropCarried(Reply& reply) {
    reply.values.clear();
    reply.data.clear();
    reply.objects.clear();
    reply.conformityLevel = 0;
}

} // namespace

std::optional<std::vector<std::uint8_t>> BuildRequestPdu(const Exchange& exchange) {
    switch (exchange.function) {
    case kFuncReadExceptionStatus:
    case kFuncReportServerId:
        return Bytes{exchange.function};
    case kFuncDiagnostics:
        return DiagnosticsRequest(exchange);
    case kFuncMaskWriteRegister: {
        Bytes pdu{kFuncMaskWriteRegister};
        for (const std::uint16_t word : {exchange.address, exchange.andMask, exchange.orMask})
            PutWord(pdu, word);
        return pdu;
    }
    case kFuncReadWriteRegisters:
        return ReadWriteRequest(exchange);
    case kFuncDeviceIdentification:
        return DeviceIdRequest(exchange);
    default:
        return std::nullopt;
    }
}

std::optional<std::size_t> ExpectedAnswerPduSize(std::span<const std::uint8_t> request) {
    if (request.empty())
        return std::nullopt;
    switch (request[0]) {
    case kFuncReadExceptionStatus:
        return 2;
    case kFuncDiagnostics: // an echo, or the sub-function and one data word: as long as asked
        return request.size();
    case kFuncMaskWriteRegister:
        return 7;
    case kFuncReadWriteRegisters:
        return request.size() < 5 ? std::nullopt
                                  : std::optional<std::size_t>(2u + 2u * WordAt(request, 3));
    default:
        return std::nullopt;
    }
}

std::optional<std::size_t> AnswerPduSize(std::span<const std::uint8_t> request,
                                         std::span<const std::uint8_t> answer) {
    if (answer.empty() || request.empty())
        return std::nullopt;
    if (answer[0] == (request[0] | kExceptionFlag))
        return 2;
    if (answer[0] != request[0])
        return std::nullopt;
    switch (request[0]) {
    case kFuncReportServerId:
    case kFuncReadWriteRegisters: // by its byte count, which the judging compares with the request
        return answer.size() < 2 ? std::nullopt : std::optional<std::size_t>(2u + answer[1]);
    case kFuncDeviceIdentification:
        return DeviceIdAnswerSize(answer);
    default:
        return ExpectedAnswerPduSize(request);
    }
}

std::optional<std::uint8_t> JudgeAnswerPdu(std::span<const std::uint8_t> request,
                                           std::span<const std::uint8_t> answer, Reply& reply) {
    reply.status = ReplyStatus::WrongAnswer;
    if (answer.empty() || request.empty()) {
        reply.detail = "Empty answer";
        return std::nullopt;
    }
    const std::uint8_t function = request[0];
    if (answer[0] != function && answer[0] != (function | kExceptionFlag)) {
        reply.detail = OtherFunctionReason(answer[0], function);
        return std::nullopt;
    }
    const std::optional<std::size_t> size = AnswerPduSize(request, answer);
    if (size != answer.size()) {
        reply.detail = "Answer of " + std::to_string(answer.size()) + " bytes, " +
                       (size ? std::to_string(*size) + " expected" : "cut short");
        return std::nullopt;
    }
    if (answer[0] != function) {
        reply.status = ReplyStatus::Exception;
        reply.exceptionCode = answer[1];
        return std::nullopt;
    }
    const Judged judged = JudgeOwnAnswer(request, answer, reply);
    if (judged.ok)
        reply.status = ReplyStatus::Ok;
    return judged.nextObject;
}

void RunPduExchange(std::vector<std::uint8_t> request, const PduRoundTrip& roundTrip,
                    Reply& reply) {
    for (int sent = 0; sent < kMaxDeviceIdRequests; ++sent) {
        const std::optional<std::vector<std::uint8_t>> answer = roundTrip(request, reply);
        const std::optional<std::uint8_t> next =
            answer ? JudgeAnswerPdu(request, *answer, reply) : std::nullopt;
        if (reply.status != ReplyStatus::Ok)
            DropCarried(reply);
        if (!next)
            return;
        request[3] = *next;
    }
    reply.status = ReplyStatus::WrongAnswer;
    reply.detail = "Still more follows after " + std::to_string(kMaxDeviceIdRequests) + " requests";
    DropCarried(reply);
}
