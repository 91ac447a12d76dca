#pragma once

#include "modbus/exchange.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// Requests and answers of the functions beyond the reads and writes of items (IsPduFunction),
// as the function code and its data, which both framings carry alike. The transports wrap a
// request in their header or checksum and hand back the answer's function code and data, so every
// check of these answers is made here once.

// Function code and data together: 253 bytes at most, what an RTU frame of 256 bytes leaves.
inline constexpr std::size_t kMaxPduSize = 253;
inline constexpr std::uint16_t kMaxReadWriteReads = 125;
inline constexpr std::uint16_t kMaxReadWriteWrites = 121;
// Data words of a diagnostics echo that fit the function code and sub-function.
inline constexpr std::size_t kMaxDiagnosticWords = (kMaxPduSize - 3) / 2;
// A device identification follows "more follows" with at most this many requests in all.
inline constexpr int kMaxDeviceIdRequests = 256;

// The request of `exchange`, function code first; nullopt for what the transport does not
// send (a count, code or sub-function out of range, a function not handled here).
std::optional<std::vector<std::uint8_t>> BuildRequestPdu(const Exchange& exchange);

// The length of an answer to `request` that is not an exception, when the request alone tells
// it (7, 8, 22, 23); nullopt when the answer's own bytes tell it (17, 43).
std::optional<std::size_t> ExpectedAnswerPduSize(std::span<const std::uint8_t> request);

// The length of the whole answer to `request` that begins with `answer`, as far as its bytes
// tell it: nullopt while more bytes are needed to tell, or for another function code, whose
// length nothing tells. An RTU read stops once so many bytes are in.
std::optional<std::size_t> AnswerPduSize(std::span<const std::uint8_t> request,
                                         std::span<const std::uint8_t> answer);

// Judges `answer` to `request` into `reply` (status, detail, exception code and what the
// answer carried, appended to what earlier answers of the same exchange left). Returns the
// object id the next request starts at when a device identification says "more follows".
std::optional<std::uint8_t> JudgeAnswerPdu(std::span<const std::uint8_t> request,
                                           std::span<const std::uint8_t> answer, Reply& reply);

// Sends a request and returns its answer, function code first, with `reply.sent` and
// `reply.received` set; nullopt when there is none to judge, with `reply.status` and `detail`
// saying why (no answer, a wrong checksum, another slave or transaction). A failing link
// throws through.
using PduRoundTrip = std::function<std::optional<std::vector<std::uint8_t>>(
    std::span<const std::uint8_t> request, Reply& reply)>;

// The whole exchange of `request`: one round trip, or for a device identification as many
// as its answers ask for, at most kMaxDeviceIdRequests.
void RunPduExchange(std::vector<std::uint8_t> request, const PduRoundTrip& roundTrip, Reply& reply);
