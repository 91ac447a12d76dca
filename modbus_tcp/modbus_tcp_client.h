#pragma once

#include "modbus/exchange.h"
#include "modbus_tcp/modbus_types.h"
#include "modbus_tcp/tcp_link.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The Modbus TCP master: one request at a time over a TcpLink, blocking until the answer has
// arrived or the answer time-out has passed. Every job calls Transact, which returns all it
// learnt as a Reply and never throws. The named operations below are the same exchange for a
// caller that wants one call per function: device behaviour gives codes (ModbusErrCode), only
// the link throws, and `RegNo` counts from 1 (the address on the wire is RegNo - 1).
class TModbusTcpClient {
public:
    explicit TModbusTcpClient(std::unique_ptr<TcpLink> link);

    // Connection. Connect starts the transaction identifiers again.
    const std::string& Host() const { return host_; }
    void SetHost(std::string host) { host_ = std::move(host); }
    std::uint16_t Port() const { return port_; }
    void SetPort(std::uint16_t port) { port_ = port; }
    int ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(int ms) { connectTimeout_ = ms; }
    void Connect();
    bool Connected() const;
    void Disconnect();
    // What protects the open connection (TLS protocol and cipher); empty for plain TCP.
    std::string SessionText() const { return link_->SessionText(); }
    // Counts the connections made: a caller that left one open knows it is still its own.
    std::uint64_t ConnectionSerial() const { return connectionSerial_; }

    // Settings.
    bool AutoConnect() const { return FAutoConnect; }
    void SetAutoConnect(bool on) { FAutoConnect = on; }
    std::int32_t ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(std::int32_t ms) { FReadTimeout = ms; }
    std::uint32_t TimeOut() const { return FTimeOut; }
    void SetTimeOut(std::uint32_t ms) { FTimeOut = ms; }
    std::uint8_t UnitID() const { return FUnitID; }
    void SetUnitID(std::uint8_t unit) { FUnitID = unit; }
    std::string Version() const { return "1.4.0"; }
    void SetOnResponseError(TModBusClientErrorEvent handler);
    void SetOnResponseMismatch(TModBusClientResponseMismatchEvent handler);
    // Whether an answer from another unit identifier than the request's is taken: some
    // gateways answer every request with unit 0 or 255. Off, it is a wrong answer.
    bool AcceptAnyUnit() const { return acceptAnyUnit_; }
    void SetAcceptAnyUnit(bool on) { acceptAnyUnit_ = on; }

    // One exchange with `exchange.slave` as the unit identifier: connected first and closed
    // after when AutoConnect is on and no connection is open. A connection that cannot be made
    // or fails gives NotConnected or LinkFailed (the connection is then closed).
    Reply Transact(const Exchange& exchange);

    // State of the last exchange.
    std::int32_t ModbusErrCode() const { return FModBusErrCode; }
    void SetModbusErrCode(std::int32_t code) { FModBusErrCode = code; }
    const TModBusRequestBuffer& SendBuffer() const { return FSendBuffer; }
    const TModBusResponseBuffer& ReceiveBuffer() const { return FReceiveBuffer; }
    std::uint16_t LastTransactionID() const { return FLastTransactionID; }

    // Reads: entries the answer does not cover become false or 0.
    bool ReadCoils(std::uint16_t RegNo, std::uint16_t Blocks, std::span<bool> values);
    bool ReadInputBits(std::uint16_t RegNo, std::uint16_t Blocks, std::span<bool> values);
    bool ReadHoldingRegisters(std::uint16_t RegNo, std::uint16_t Blocks,
                              std::span<std::uint16_t> values);
    bool ReadInputRegisters(std::uint16_t RegNo, std::uint16_t Blocks,
                            std::span<std::uint16_t> values);
    bool ReadCoil(std::uint16_t RegNo, bool& value);
    bool ReadHoldingRegister(std::uint16_t RegNo, std::uint16_t& value);
    bool ReadInputRegister(std::uint16_t RegNo, std::uint16_t& value);
    // Two registers, the first the high half.
    bool ReadDWord(std::uint16_t RegNo, std::uint32_t& value);
    // Two or four registers, the first the lowest 16 bits of the bit pattern.
    bool ReadSingle(std::uint16_t RegNo, float& value);
    bool ReadDouble(std::uint16_t RegNo, double& value);
    // Two characters per register, high byte first; the empty text on failure.
    std::string ReadString(std::uint16_t RegNo, std::uint16_t ALength);

    // Writes.
    bool WriteCoil(std::uint16_t RegNo, bool value);
    bool WriteRegister(std::uint16_t RegNo, std::uint16_t value);
    bool WriteCoils(std::uint16_t RegNo, std::uint16_t Blocks, std::span<const bool> values);
    bool WriteRegisters(std::uint16_t RegNo, std::uint16_t Blocks,
                        std::span<const std::uint16_t> values);
    bool WriteDWord(std::uint16_t RegNo, std::uint32_t value);
    bool WriteSingle(std::uint16_t RegNo, float value);
    bool WriteDouble(std::uint16_t RegNo, double value);
    // The empty text sends nothing and returns false.
    bool WriteString(std::uint16_t RegNo, const std::string& text);

private:
    template <typename Exchange>
    bool RunOperation(Exchange exchange);
    bool ReadBits(std::uint8_t functionCode, std::uint16_t RegNo, std::uint16_t Blocks,
                  std::span<bool> values);
    bool ReadRegisters(std::uint8_t functionCode, std::uint16_t RegNo, std::uint16_t Blocks,
                       std::span<std::uint16_t> values);
    bool TransactRequest(std::uint8_t functionCode, std::uint16_t RegNo, std::uint16_t Blocks,
                         std::span<std::uint16_t> items);
    void TransactItems(const Exchange& exchange, Reply& reply);
    // The request of a read or write of items to `unit`, the values taken from `items`.
    TModBusRequestBuffer ItemsRequest(const Exchange& exchange, std::uint8_t unit,
                                      std::span<const std::uint16_t> items);
    // Sends `request` and awaits no answer: a broadcast has none.
    void SendBroadcast(const TModBusRequestBuffer& request, Reply& reply);
    // Writes `request` and keeps it in `reply.sent`, which stays empty when nothing of it went
    // out.
    void Send(const TModBusRequestBuffer& request, Reply& reply);
    // The functions of modbus/pdu.h: each request of the exchange in a frame of its own.
    void TransactPdu(std::uint8_t unit, std::vector<std::uint8_t> pdu, Reply& reply);
    ReplyStatus JudgeFraming(bool whole, Reply& reply);
    // Sends `request` and judges its answer into `reply`, decoding a read into `items`. A
    // failing link throws, with what was sent already in `reply`.
    void RoundTrip(const TModBusRequestBuffer& request, std::span<std::uint16_t> items,
                   Reply& reply);
    ReplyStatus JudgeAnswer(const TModBusRequestBuffer& request, std::span<std::uint16_t> items,
                            bool whole, Reply& reply);
    std::optional<std::size_t> ReceiveAnswer(const TModBusRequestBuffer& request,
                                             std::span<std::uint8_t> bytes, Reply& reply);
    int WaitSliceMs(std::chrono::steady_clock::time_point deadline) const;
    void ReportAnswer(std::uint8_t functionCode, int code) const;
    std::uint16_t NextTransactionID();

    std::unique_ptr<TcpLink> link_;
    std::string host_;
    std::uint16_t port_ = 502;
    int connectTimeout_ = 0;
    std::uint64_t connectionSerial_ = 0;

    std::int32_t FModBusErrCode = 0;
    bool FAutoConnect = true;
    TModBusClientErrorEvent FOnResponseError;
    TModBusClientResponseMismatchEvent FOnResponseMismatch;
    std::uint16_t FLastTransactionID = 0;
    std::int32_t FReadTimeout = 0;
    std::uint32_t FTimeOut = 15000;
    std::uint8_t FUnitID = 255;
    bool acceptAnyUnit_ = false;
    TModBusRequestBuffer FSendBuffer{};
    TModBusResponseBuffer FReceiveBuffer{};
};
