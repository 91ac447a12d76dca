#pragma once

#include "execution/tcp_timeouts.h"
#include "modbus_tcp/modbus_tcp_client.h"
#include "platform/connect_sweep.h"
#include "scan/scan_req.h"
#include "scan/scan_view.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// The report's text for one slave's probe.
QString TcpProbeText(const Reply& reply);

// "192.168.1.10" from an address in host order, and back; none for anything but four decimal
// octets.
QString IPv4Text(std::uint32_t address);
std::optional<std::uint32_t> ParseIPv4(const QString& text);

// The TCP bus scan: the range rules of its window and the scan itself. Every address of the
// range is first tried at once (a sweep of connects); the slaves of the addresses that accepted
// are then probed in order, one connection per address, so the report reads as if each address
// had been tried in turn.
class TScanIP {
public:
    static constexpr int kMaxStartSlave = 63;
    static constexpr int kMaxSlave = 255;
    // The request time-out below which the window warns that the report may be wrong.
    static constexpr int kLowTimeoutMs = 5000;

    using Sweeper = std::function<ConnectSweepResult(std::span<const std::uint32_t> addresses,
                                                     std::uint16_t port, int timeoutMs,
                                                     const std::function<bool()>& stopped)>;

    TScanIP(TModbusTcpClient& client, const TcpTimeouts& timeouts, const TScanRequest& custom,
            bool& stopRequested, ScanView& view);

    // The range. The end address stays in the /24 of the start address and never below it;
    // the start slave never above the end slave.
    std::uint32_t StartIP() const { return startIP_; }
    void SetStartIP(std::uint32_t address);
    std::uint32_t EndIP() const { return endIP_; }
    // Only the last octet is taken; it is raised to the start's when below it.
    void SetEndIP(std::uint32_t address);
    // The smallest last octet the end address may take.
    int LowestEndOctet() const { return static_cast<int>(startIP_ & 0xFF); }
    int Port() const { return port_; }
    void SetPort(int port);
    int StartSlave() const { return startSlave_; }
    void SetStartSlave(int slave);
    int EndSlave() const { return endSlave_; }
    void SetEndSlave(int slave);
    // "Show only right result": unreachable addresses stay out of the report.
    bool GoodResOnly = false;

    // The window was shown: an empty report (with the low time-out note), the caption "Scan".
    void FormShow();
    // Starts a scan, or asks the running one to stop.
    void ScanBtnClick();
    bool Scanning() const { return scanning_; }
    // The sweep of the first phase; the real one unless a test replaces it.
    void SetSweeper(Sweeper sweeper) { sweeper_ = std::move(sweeper); }

private:
    void Scan();
    void ScanAddress(std::uint32_t address, bool accepted);
    void ScanSlaves(std::uint32_t address, const QString& host);
    Reply ProbeSlave(int slave);
    void Finish();

    TModbusTcpClient& client_;
    const TcpTimeouts& timeouts_;
    const TScanRequest& custom_;
    bool& stopRequested_;
    ScanView& view_;
    Sweeper sweeper_;
    // What the running scan took from the window at its start; the window may change meanwhile.
    struct Run {
        int port = 502;
        int startSlave = 1;
        int endSlave = 1;
        bool goodResOnly = false;
    };
    Run run_;
    // The custom request as the running scan read it at its start.
    TScanRequest probe_;
    std::uint32_t startIP_ = 0x7F000001;
    std::uint32_t endIP_ = 0x7F000001;
    int port_ = 502;
    int startSlave_ = 1;
    int endSlave_ = 1;
    bool scanning_ = false;
};
