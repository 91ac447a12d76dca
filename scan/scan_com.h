#pragma once

#include "modbus_rtu/tarnel_cport.h"
#include "scan/scan_req.h"
#include "scan/scan_view.h"

#include <QString>
#include <span>

// Whether a device answered a probe, and the report's text for it.
bool SerialProbeFound(const Reply& reply);
QString SerialProbeText(const Reply& reply);

// The rates "Try all speed configuration" goes through, in order.
std::span<const TBaudRate> ScanBaudRates();

// The serial bus scan: one probe to every slave address of a range, at the master's rate or at
// each of the scan rates, with the outcome of each address in the report.
class TScanCOM {
public:
    static constexpr int kMaxAddress = 255;
    // The shortest answer time-out a scan takes; 0 keeps the master's read time-outs.
    static constexpr int kMinAnswerTimeoutMs = 50;
    static constexpr int kMaxAnswerTimeoutMs = 60000;

    TScanCOM(TModBus& master, const TScanRequest& custom, bool& stopRequested, ScanView& view);

    int StartAdr() const { return startAdr_; }
    void SetStartAdr(int address);
    int EndAdr() const { return endAdr_; }
    void SetEndAdr(int address);
    int AnswerTimeout() const { return answerTimeoutMs_; }
    // 0 for the master's read time-outs; anything else is at least kMinAnswerTimeoutMs.
    void SetAnswerTimeout(int ms);
    bool TryAllSpeed = false;
    // "Show only right result": only the addresses that answered are reported.
    bool GoodResOnly = false;

    void FormShow();
    // Starts a scan, or asks the running one to stop.
    void ScanBtnClick();
    bool Scanning() const { return scanning_; }

private:
    void Scan();
    void ScanAllRates();
    void ScanAtRate(TBaudRate rate);
    void ScanAddressRange();
    void ReportCustomRequest();
    Reply ProbeAddress(int address);
    void ApplyAnswerTimeout();
    int PauseMs() const;

    TModBus& master_;
    const TScanRequest& custom_;
    bool& stopRequested_;
    ScanView& view_;
    // What the running scan took from the window at its start; the window may change meanwhile.
    struct Run {
        int startAdr = 1;
        int endAdr = 2;
        bool tryAllSpeed = false;
        bool goodResOnly = false;
    };
    Run run_;
    TScanRequest probe_;
    int startAdr_ = 1;
    int endAdr_ = 2;
    int answerTimeoutMs_ = 0;
    bool scanning_ = false;
};
