#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A listener on a Modbus RTU line it never writes to: the bytes as they came, with the line's
// silences, become frames (split by the silence and by their CRC), frames become requests and
// answers (by their shape and by the request before them), and each answer is paired with its
// request. Noise, CRC errors, cut frames and unanswered requests are reported, never dropped.

// The silence that ends a frame: 3.5 character times of 11 bits, and 1750 us above 19 200 baud,
// where a fixed time stands in for the ever shorter one.
std::int64_t FrameSilenceUs(int baud);

// What went wrong with an exchange, or with bytes that made none.
enum class MonitorFault {
    None,
    NoAnswer, // a request that the next request or the end found unanswered
    AnswerWithoutRequest,
    CrcError, // a frame of the right length whose CRC does not fit
    CutFrame, // a frame that ended before its length
    Noise,    // bytes that are no frame
};

// One exchange as the line carried it: a request and its answer, or what stands alone.
struct MonitoredExchange {
    // When the first byte of the exchange was seen, in microseconds of the reader's clock.
    std::int64_t atUs = 0;
    int slave = -1;
    int function = -1;
    std::optional<int> address;
    std::optional<int> count;
    // Registers, or bits as 0 and 1: read from the answer of a read, written by a write.
    std::vector<std::uint16_t> values;
    std::optional<int> exception;
    // From the request's last byte to the answer's first.
    std::optional<std::int64_t> responseUs;
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> answer;
    // Bytes that made no frame: a damaged frame or noise.
    std::vector<std::uint8_t> raw;
    MonitorFault fault = MonitorFault::None;
};

// "no answer", "CRC error" ...; empty for none.
std::string MonitorFaultText(MonitorFault fault);

// Per slave: requests, answers, exceptions, requests left unanswered and response times.
struct SlaveTraffic {
    int requests = 0;
    int answers = 0;
    int exceptions = 0;
    int noAnswers = 0;
    std::int64_t minResponseUs = 0;
    std::int64_t maxResponseUs = 0;
    std::int64_t totalResponseUs = 0;

    std::int64_t MeanResponseUs() const;
};

struct LineFaults {
    int crcErrors = 0;
    int cutFrames = 0;
    int noiseBytes = 0;
    int answersWithoutRequest = 0;
};

class TBusMonitor {
public:
    // `baud` gives the time a byte takes on the line, which dates the first byte of a frame.
    explicit TBusMonitor(int baud);

    // Every exchange in the order of its first byte on the line: what comes while a request
    // waits for its answer follows that request once it is judged.
    std::function<void(const MonitoredExchange&)> onExchange;

    // Bytes read from the line at `atUs` (when the last of them was read).
    void Feed(std::int64_t atUs, std::span<const std::uint8_t> bytes);
    // The line was silent for a frame's silence up to `atUs`: what waits is a frame, or not.
    void Silence(std::int64_t atUs);
    // The end of listening: what waits is judged, and a request still waiting is unanswered.
    void Finish(std::int64_t atUs);

    const std::map<int, SlaveTraffic>& Traffic() const { return traffic_; }
    const LineFaults& Faults() const { return faults_; }

private:
    struct Frame {
        std::int64_t atUs = 0;
        std::int64_t endUs = 0;
        std::vector<std::uint8_t> bytes;
    };

    bool Owed(std::span<const std::uint8_t> bytes) const;
    bool AnswerExpectedFrom(std::span<const std::uint8_t> bytes) const;
    std::optional<std::size_t> FrameLengthAt(std::span<const std::uint8_t> bytes) const;
    MonitorFault Judge(std::span<const std::uint8_t> bytes) const;
    bool TakeFrame(bool silenceFollows);
    Frame Take(std::size_t count);
    void FrameSeen(Frame frame);
    void RequestSeen(Frame frame);
    void AnswerSeen(Frame frame);
    void BadBytesSeen(Frame bytes, MonitorFault fault);
    void EndPendingRequest(MonitorFault fault, std::optional<Frame> answer);
    void Emit(MonitoredExchange exchange);

    std::int64_t byteUs_;
    // The bytes not yet taken, and when each came.
    std::vector<std::uint8_t> pending_;
    std::vector<std::int64_t> pendingTimes_;
    std::int64_t lastReadUs_ = 0;
    // The request that waits for its answer.
    std::optional<Frame> request_;
    // What came after the waiting request, held until it is answered or judged unanswered.
    std::vector<MonitoredExchange> held_;
    std::map<int, SlaveTraffic> traffic_;
    LineFaults faults_;
};
