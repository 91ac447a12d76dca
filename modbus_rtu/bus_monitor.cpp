#include "modbus_rtu/bus_monitor.h"

#include "modbus_rtu/rtu_frame.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::size_t kMinFrame = 4; // slave, function, CRC
constexpr std::size_t kMaxFrame = 256;
// A shape whose length the bytes so far do not tell yet.
constexpr std::size_t kNeedMore = 0;

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

bool CrcFits(std::span<const std::uint8_t> frame) {
    if (frame.size() < kMinFrame)
        return false;
    const std::uint16_t crc = CRC16(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == crc >> 8;
}

// The length of a request starting with `bytes` (at least two), kNeedMore until its own bytes
// tell it, nothing for a function of no fixed shape.
std::optional<std::size_t> RequestLength(std::span<const std::uint8_t> bytes) {
    switch (bytes[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
        return 8;
    case 7:
    case 11:
    case 12:
    case 17:
        return 4;
    case 15:
    case 16:
        return bytes.size() < 7 ? kNeedMore : 9u + bytes[6];
    case 22:
        return 10;
    case 23:
        return bytes.size() < 11 ? kNeedMore : 13u + bytes[10];
    case 24:
        return 6;
    case 43:
        return 7;
    default:
        return std::nullopt;
    }
}

// The same for an answer; an exception answer is five bytes whatever its function.
std::optional<std::size_t> AnswerLength(std::span<const std::uint8_t> bytes) {
    if (bytes[1] & 0x80)
        return 5;
    switch (bytes[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 12:
    case 17:
    case 23:
        return bytes.size() < 3 ? kNeedMore : 5u + bytes[2];
    case 5:
    case 6:
    case 8:
    case 11:
    case 15:
    case 16:
        return 8;
    case 7:
        return 5;
    case 22:
        return 10;
    case 24:
        return bytes.size() < 4 ? kNeedMore : 6u + Word(bytes, 2);
    default:
        return std::nullopt;
    }
}

std::vector<std::uint16_t> Bits(std::span<const std::uint8_t> bytes, std::size_t count) {
    std::vector<std::uint16_t> bits;
    for (std::size_t bit = 0; bit < count && bit / 8 < bytes.size(); ++bit)
        bits.push_back((bytes[bit / 8] >> (bit % 8)) & 1);
    return bits;
}

std::vector<std::uint16_t> Words(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint16_t> words;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        words.push_back(Word(bytes, at));
    return words;
}

// The data bytes of a frame: after `header` bytes, before the CRC.
std::span<const std::uint8_t> Data(std::span<const std::uint8_t> frame, std::size_t header) {
    return frame.size() < header + 2 ? std::span<const std::uint8_t>{}
                                     : frame.subspan(header, frame.size() - header - 2);
}

// Address, count and values: of the items read from the answer of a read, of the items written
// from the request of a write; of an answer alone, what it carries.
void Decode(MonitoredExchange& exchange) {
    const std::span<const std::uint8_t> request = exchange.request;
    const std::span<const std::uint8_t> answer = exchange.answer;
    if (answer.size() >= 5 && answer[1] & 0x80)
        exchange.exception = answer[2];
    const int function = exchange.function;
    const bool asked = request.size() >= 8;
    if (asked && ((function >= 1 && function <= 6) || function == 15 || function == 16 ||
                  function == 22 || function == 23)) {
        exchange.address = Word(request, 2);
        if (function != 22)
            exchange.count = function == 5 || function == 6 ? 1 : Word(request, 4);
    }
    const bool answered = answer.size() >= 5 && !exchange.exception;
    switch (function) {
    case 1:
    case 2:
        if (answered)
            exchange.values =
                Bits(Data(answer, 3), exchange.count ? static_cast<std::size_t>(*exchange.count)
                                                     : 8 * Data(answer, 3).size());
        break;
    case 3:
    case 4:
    case 23:
        if (answered)
            exchange.values = Words(Data(answer, 3));
        break;
    case 5:
        if (asked)
            exchange.values = {static_cast<std::uint16_t>(Word(request, 4) == 0xFF00 ? 1 : 0)};
        break;
    case 6:
        if (asked)
            exchange.values = {Word(request, 4)};
        break;
    case 15:
        if (asked)
            exchange.values = Bits(Data(request, 7), static_cast<std::size_t>(*exchange.count));
        break;
    case 16:
        if (asked)
            exchange.values = Words(Data(request, 7));
        break;
    case 22:
        if (asked)
            exchange.values = {Word(request, 4), Word(request, 6)};
        break;
    default:
        break;
    }
}

} // namespace

std::int64_t FrameSilenceUs(int baud) {
    if (baud <= 0 || baud > 19200)
        return 1750;
    return (35LL * 11 * 1000000 / baud + 9) / 10;
}

std::string MonitorFaultText(MonitorFault fault) {
    switch (fault) {
    case MonitorFault::None:
        return {};
    case MonitorFault::NoAnswer:
        return "no answer";
    case MonitorFault::AnswerWithoutRequest:
        return "answer without request";
    case MonitorFault::CrcError:
        return "CRC error";
    case MonitorFault::CutFrame:
        return "cut frame";
    case MonitorFault::Noise:
        return "noise";
    }
    return {};
}

std::int64_t SlaveTraffic::MeanResponseUs() const {
    return answers > 0 ? totalResponseUs / answers : 0;
}

TBusMonitor::TBusMonitor(int baud) : byteUs_(baud > 0 ? 11LL * 1000000 / baud : 0) {}

void TBusMonitor::Feed(std::int64_t atUs, std::span<const std::uint8_t> bytes) {
    // Byte i of n came (n - 1 - i) byte times before the read, but not before the last read.
    const std::int64_t floorUs = pendingTimes_.empty() ? lastReadUs_ : pendingTimes_.back();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto before = static_cast<std::int64_t>(bytes.size() - 1 - i) * byteUs_;
        pending_.push_back(bytes[i]);
        pendingTimes_.push_back(std::max(atUs - before, floorUs));
    }
    lastReadUs_ = atUs;
    while (TakeFrame(false)) {
    }
}

void TBusMonitor::Silence(std::int64_t atUs) {
    lastReadUs_ = std::max(lastReadUs_, atUs);
    while (TakeFrame(true)) {
    }
}

void TBusMonitor::Finish(std::int64_t atUs) {
    Silence(atUs);
    if (request_)
        EndPendingRequest(MonitorFault::NoAnswer, std::nullopt);
}

// The waiting request's slave answers it, with its function or that function's exception.
bool TBusMonitor::Owed(std::span<const std::uint8_t> bytes) const {
    return request_ && request_->bytes[0] == bytes[0] && request_->bytes[1] == (bytes[1] & 0x7F);
}

bool TBusMonitor::AnswerExpectedFrom(std::span<const std::uint8_t> bytes) const {
    return (bytes[1] & 0x80) || Owed(bytes);
}

// The length of the whole frame at the front of `bytes`: the length of its shape, an answer's
// first when one is awaited from its slave, when its CRC fits; for a function of no fixed shape,
// the first length whose CRC fits.
std::optional<std::size_t> TBusMonitor::FrameLengthAt(std::span<const std::uint8_t> bytes) const {
    if (bytes.size() < kMinFrame)
        return std::nullopt;
    const bool answerFirst = AnswerExpectedFrom(bytes);
    const std::optional<std::size_t> request = RequestLength(bytes);
    const std::optional<std::size_t> answer = AnswerLength(bytes);
    for (const std::optional<std::size_t>& length :
         answerFirst ? std::array{answer, request} : std::array{request, answer}) {
        if (length && *length != kNeedMore && *length <= bytes.size() &&
            CrcFits(bytes.first(*length)))
            return length;
    }
    if (request || answer)
        return std::nullopt;
    for (std::size_t length = kMinFrame; length <= std::min(bytes.size(), kMaxFrame); ++length) {
        if (CrcFits(bytes.first(length)))
            return length;
    }
    return std::nullopt;
}

// What bytes that start no frame are: a frame of its shape's length whose CRC does not fit, the
// start of a frame that the silence cut, or noise.
MonitorFault TBusMonitor::Judge(std::span<const std::uint8_t> bytes) const {
    if (bytes.size() < 2)
        return MonitorFault::Noise;
    // Only a function with a shape of its own tells that its frame was cut.
    const std::uint8_t function[] = {bytes[0], static_cast<std::uint8_t>(bytes[1] & 0x7F)};
    if (!RequestLength(function) && !AnswerLength(function))
        return MonitorFault::Noise;
    bool longer = false;
    for (const std::optional<std::size_t>& length : {RequestLength(bytes), AnswerLength(bytes)}) {
        if (length && *length == bytes.size())
            return MonitorFault::CrcError;
        longer = longer || (length && (*length == kNeedMore || *length > bytes.size()));
    }
    return longer ? MonitorFault::CutFrame : MonitorFault::Noise;
}

// Takes one frame, or bytes that are none, from the front of what waits; false when what waits
// must wait for more bytes, or nothing waits.
bool TBusMonitor::TakeFrame(bool silenceFollows) {
    if (pending_.empty())
        return false;
    const std::span<const std::uint8_t> bytes = pending_;
    if (const std::optional<std::size_t> length = FrameLengthAt(bytes)) {
        FrameSeen(Take(*length));
        return true;
    }
    // More bytes may still make a frame of these.
    if (!silenceFollows && bytes.size() < kMaxFrame)
        return false;
    // Up to where a frame starts, the bytes are a damaged frame or noise.
    std::size_t next = 1;
    while (next < bytes.size() && !FrameLengthAt(bytes.subspan(next)))
        ++next;
    if (!silenceFollows && next == bytes.size())
        next = 1;
    const MonitorFault fault = Judge(bytes.first(next));
    BadBytesSeen(Take(next), fault);
    return !pending_.empty();
}

TBusMonitor::Frame TBusMonitor::Take(std::size_t count) {
    Frame frame;
    frame.bytes.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    frame.atUs = pendingTimes_.front();
    frame.endUs = pendingTimes_[count - 1];
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    pendingTimes_.erase(pendingTimes_.begin(),
                        pendingTimes_.begin() + static_cast<std::ptrdiff_t>(count));
    return frame;
}

// An answer is what its slave owes the request before it, an exception, or what only an answer
// looks like.
void TBusMonitor::FrameSeen(Frame frame) {
    const std::span<const std::uint8_t> bytes = frame.bytes;
    const std::optional<std::size_t> request = RequestLength(bytes);
    const std::optional<std::size_t> answer = AnswerLength(bytes);
    const bool isAnswer = AnswerExpectedFrom(bytes) ? !answer || *answer == bytes.size()
                                                    : !(request && *request == bytes.size()) &&
                                                          answer && *answer == bytes.size();
    if (isAnswer)
        AnswerSeen(std::move(frame));
    else
        RequestSeen(std::move(frame));
}

void TBusMonitor::RequestSeen(Frame frame) {
    if (request_)
        EndPendingRequest(MonitorFault::NoAnswer, std::nullopt);
    const int slave = frame.bytes[0];
    ++traffic_[slave].requests;
    request_ = std::move(frame);
    // Nobody answers a broadcast.
    if (slave == 0)
        EndPendingRequest(MonitorFault::None, std::nullopt);
}

void TBusMonitor::AnswerSeen(Frame frame) {
    if (Owed(frame.bytes)) {
        EndPendingRequest(MonitorFault::None, std::move(frame));
        return;
    }
    ++faults_.answersWithoutRequest;
    MonitoredExchange exchange;
    exchange.atUs = frame.atUs;
    exchange.slave = frame.bytes[0];
    exchange.function = frame.bytes[1] & 0x7F;
    exchange.answer = std::move(frame.bytes);
    exchange.fault = MonitorFault::AnswerWithoutRequest;
    Decode(exchange);
    Emit(std::move(exchange));
}

void TBusMonitor::EndPendingRequest(MonitorFault fault, std::optional<Frame> answer) {
    Frame request = std::move(*request_);
    request_.reset();
    MonitoredExchange exchange;
    exchange.atUs = request.atUs;
    exchange.slave = request.bytes[0];
    exchange.function = request.bytes[1];
    exchange.request = std::move(request.bytes);
    exchange.fault = fault;
    SlaveTraffic& traffic = traffic_[exchange.slave];
    if (answer) {
        exchange.answer = std::move(answer->bytes);
        const std::int64_t responseUs = std::max<std::int64_t>(answer->atUs - request.endUs, 0);
        exchange.responseUs = responseUs;
        traffic.minResponseUs =
            traffic.answers ? std::min(traffic.minResponseUs, responseUs) : responseUs;
        traffic.maxResponseUs = std::max(traffic.maxResponseUs, responseUs);
        traffic.totalResponseUs += responseUs;
        ++traffic.answers;
    } else if (fault == MonitorFault::NoAnswer) {
        ++traffic.noAnswers;
    }
    Decode(exchange);
    traffic.exceptions += exchange.exception ? 1 : 0;
    Emit(std::move(exchange));
    for (MonitoredExchange& later : std::exchange(held_, {}))
        Emit(std::move(later));
}

void TBusMonitor::BadBytesSeen(Frame bytes, MonitorFault fault) {
    switch (fault) {
    case MonitorFault::CrcError:
        ++faults_.crcErrors;
        break;
    case MonitorFault::CutFrame:
        ++faults_.cutFrames;
        break;
    default:
        faults_.noiseBytes += static_cast<int>(bytes.bytes.size());
        break;
    }
    MonitoredExchange exchange;
    exchange.atUs = bytes.atUs;
    exchange.raw = std::move(bytes.bytes);
    exchange.fault = fault;
    Emit(std::move(exchange));
}

void TBusMonitor::Emit(MonitoredExchange exchange) {
    if (request_)
        held_.push_back(std::move(exchange));
    else if (onExchange)
        onExchange(exchange);
}
