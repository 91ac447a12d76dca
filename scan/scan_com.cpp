#include "scan/scan_com.h"

#include "platform/event_pump.h"
#include "platform/translation.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array kScanRates = {br1200, br2400, br4800, br9600, br14400, br19200, br38400};

// The pause after an address that did not answer, so that a late answer dies out before the
// next request.
constexpr int kNoAnswerPauseMs = 1000;
// With the master's own time-outs: a pause of 500 ms between two bytes ends an answer.
constexpr int kAnswerGapMs = 500;
// Eleven bits a character at most (start, 8 data, parity, stop).
constexpr int kBitsPerChar = 11;

QString RateText(const SerialSettings& settings) {
    if (settings.BaudRate == brCustom)
        return QString::number(settings.CustomBaudRate);
    return QString::fromUtf8(BaudRateTexts()[settings.BaudRate].data(),
                             static_cast<qsizetype>(BaudRateTexts()[settings.BaudRate].size()));
}

// Restores the master's settings and time-outs as they were when the scan began, also when the
// scan failed to set a rate.
class MasterRestore {
public:
    explicit MasterRestore(TModBus& master)
        : master_(master), settings_(master.Settings()), timeouts_(master.Timeouts()) {}
    ~MasterRestore() {
        master_.SetTimeouts(timeouts_);
        try {
            master_.SetSettings(settings_);
        } catch (const SerialLinkError&) {
            // The stored settings are back; the port takes them when it is next opened.
        }
    }
    MasterRestore(const MasterRestore&) = delete;
    MasterRestore& operator=(const MasterRestore&) = delete;

private:
    TModBus& master_;
    SerialSettings settings_;
    TTimeouts timeouts_;
};

} // namespace

bool SerialProbeFound(const Reply& reply) {
    return reply.DeviceAnswered();
}

QString SerialProbeText(const Reply& reply) {
    switch (reply.status) {
    case ReplyStatus::Ok:
    case ReplyStatus::Exception:
        return Translate("Request ok");
    case ReplyStatus::NoAnswer:
        return Translate("No answer");
    case ReplyStatus::WrongAnswer:
        return Translate("Answer error");
    default:
        // The port failed, or nothing was sent: nothing is known of the device.
        return Translate("Unknown error");
    }
}

std::span<const TBaudRate> ScanBaudRates() {
    return kScanRates;
}

TScanCOM::TScanCOM(TModBus& master, const TScanRequest& custom, bool& stopRequested, ScanView& view)
    : master_(master), custom_(custom), stopRequested_(stopRequested), view_(view) {}

void TScanCOM::SetStartAdr(int address) {
    startAdr_ = std::clamp(address, 1, kMaxAddress);
}

void TScanCOM::SetEndAdr(int address) {
    endAdr_ = std::clamp(address, 1, kMaxAddress);
}

void TScanCOM::SetAnswerTimeout(int ms) {
    answerTimeoutMs_ = ms <= 0 ? 0 : std::max(ms, kMinAnswerTimeoutMs);
}

void TScanCOM::FormShow() {
    view_.SetScanCaption(Translate("Scan"));
    view_.ShowStatus(QString());
    view_.ClearReport();
    view_.SetProgress(0, 0);
}

void TScanCOM::ScanBtnClick() {
    if (scanning_) {
        stopRequested_ = true;
        return;
    }
    stopRequested_ = false;
    scanning_ = true;
    run_ = {startAdr_, endAdr_, TryAllSpeed, GoodResOnly};
    view_.SetScanCaption(Translate("Stop"));
    view_.ClearReport();
    view_.ShowStatus(Translate("Scanning start"));
    PumpEvents();
    try {
        if (const std::optional<QString> refusal = custom_.Refusal())
            view_.AddReportLine(*refusal);
        else
            Scan();
    } catch (const SerialLinkError& error) {
        // The system's reason tells a missing port from one without the rights to open it.
        view_.ShowError(Translate("Error: No com port available ?") + QStringLiteral(" (") +
                        QString::fromLocal8Bit(error.what()) + QLatin1Char(')'));
    }
    view_.ShowStatus(Translate("Scanning terminated"));
    view_.SetScanCaption(Translate("Scan"));
    scanning_ = false;
}

void TScanCOM::Scan() {
    const MasterRestore restore(master_);
    if (!master_.Connected())
        master_.Open();
    if (run_.tryAllSpeed) {
        ScanAllRates();
    } else {
        ApplyAnswerTimeout();
        view_.AddReportLine(
            FillPlaceholders(Translate("Using baudrate: %s bps"), {RateText(master_.Settings())}));
        ScanAddressRange();
    }
}

void TScanCOM::ScanAllRates() {
    const int total = static_cast<int>(kScanRates.size());
    view_.SetProgress(0, total);
    for (int done = 0; done < total; ++done) {
        ScanAtRate(kScanRates[static_cast<std::size_t>(done)]);
        view_.SetProgress(done + 1, total);
        if (stopRequested_)
            break;
    }
}

void TScanCOM::ScanAtRate(TBaudRate rate) {
    SerialSettings settings = master_.Settings();
    settings.BaudRate = rate;
    master_.SetSettings(settings);
    ApplyAnswerTimeout();
    view_.AddReportLine(
        FillPlaceholders(Translate("Using baudrate: %s bps"), {RateText(settings)}));
    ScanAddressRange();
}

void TScanCOM::ScanAddressRange() {
    probe_ = custom_;
    ReportCustomRequest();
    const int total = std::max(run_.endAdr - run_.startAdr + 1, 0);
    if (!run_.tryAllSpeed)
        view_.SetProgress(0, total);
    for (int address = run_.startAdr; address <= run_.endAdr; ++address) {
        view_.ShowStatus(
            FillPlaceholders(Translate("Scanning address %d"), {QString::number(address)}));
        const Reply reply = ProbeAddress(address);
        const bool found = SerialProbeFound(reply);
        if (!run_.goodResOnly || found)
            view_.AddProbe({QString(), address, BaudRateValue(master_.Settings()), reply.status,
                            reply.exceptionCode,
                            FillPlaceholders(Translate("Address %d -> %s"),
                                             {QString::number(address), SerialProbeText(reply)})});
        if (!found)
            PausePumping(PauseMs());
        if (!run_.tryAllSpeed)
            view_.SetProgress(address - run_.startAdr + 1, total);
        PumpEvents();
        if (stopRequested_)
            break;
    }
}

void TScanCOM::ReportCustomRequest() {
    if (!probe_.active)
        return;
    view_.AddReportLine(Translate("Custom request is active"));
}

// The default probe reads holding register 1.
Reply TScanCOM::ProbeAddress(int address) {
    const auto slave = static_cast<std::uint8_t>(address);
    return master_.Transact(probe_.active ? probe_.ProbeOf(slave)
                                          : Exchange{slave, kFuncReadHoldingRegisters, 1, 1, {}});
}

// An answer time-out of T: T for the first byte, plus the time the answer's characters take at
// the rate in force, and a gap of at most T between two bytes.
void TScanCOM::ApplyAnswerTimeout() {
    if (answerTimeoutMs_ == 0)
        return;
    const int baud = std::max(BaudRateValue(master_.Settings()), 1);
    const int charMs = (kBitsPerChar * 1000 + baud - 1) / baud;
    master_.SetTimeouts({std::min(answerTimeoutMs_, kAnswerGapMs), charMs, answerTimeoutMs_});
}

// A late answer comes within the answer time-out the user chose, so that much pause is enough.
int TScanCOM::PauseMs() const {
    return answerTimeoutMs_ == 0 ? kNoAnswerPauseMs : std::min(answerTimeoutMs_, kNoAnswerPauseMs);
}
