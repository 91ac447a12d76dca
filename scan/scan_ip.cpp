#include "scan/scan_ip.h"

#include "platform/event_pump.h"
#include "platform/translation.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

// The pause after each slave, which keeps a slow device's late answer apart from the next.
constexpr int kSlavePauseMs = 100;

QString AddressLine(std::uint32_t address, const QStringList& rest, LaterText format) {
    QStringList values;
    for (int shift : {24, 16, 8, 0})
        values << QString::number((address >> shift) & 0xFF);
    return FillPlaceholders(Translate(format), values + rest);
}

} // namespace

QString TcpProbeText(const Reply& reply) {
    switch (reply.status) {
    case ReplyStatus::Ok:
        return Translate("Connected and request ok");
    case ReplyStatus::Exception:
        // The code the device sent: a gateway's 11 ("no device") must not read like a 3.
        return FillPlaceholders(Translate("Connected but request exception %d"),
                                {QString::number(reply.exceptionCode)});
    default:
        return Translate("Connected but request error");
    }
}

QString IPv4Text(std::uint32_t address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFF)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

std::optional<std::uint32_t> ParseIPv4(const QString& text) {
    const QStringList octets = text.trimmed().split(u'.');
    if (octets.size() != 4)
        return std::nullopt;
    std::uint32_t address = 0;
    for (const QString& octet : octets) {
        bool ok = false;
        const uint value = octet.toUInt(&ok);
        if (!ok || octet.size() > 3 || value > 255 || !octet.front().isDigit())
            return std::nullopt;
        address = (address << 8) | value;
    }
    return address;
}

TScanIP::TScanIP(TModbusTcpClient& client, const TcpTimeouts& timeouts, const TScanRequest& custom,
                 bool& stopRequested, ScanView& view)
    : client_(client), timeouts_(timeouts), custom_(custom), stopRequested_(stopRequested),
      view_(view) {
    sweeper_ = [](std::span<const std::uint32_t> addresses, std::uint16_t port, int timeoutMs,
                  const std::function<bool()>& stopped) {
        return SweepConnections(addresses, port, timeoutMs, kSweepMaxInFlight, stopped);
    };
}

void TScanIP::SetStartIP(std::uint32_t address) {
    startIP_ = address;
    SetEndIP(endIP_);
}

void TScanIP::SetEndIP(std::uint32_t address) {
    const std::uint32_t lastOctet = std::max(address & 0xFF, startIP_ & 0xFF);
    endIP_ = (startIP_ & 0xFFFFFF00) | lastOctet;
}

void TScanIP::SetPort(int port) {
    port_ = std::clamp(port, 0, 65535);
}

void TScanIP::SetStartSlave(int slave) {
    startSlave_ = std::clamp(slave, 1, kMaxStartSlave);
    endSlave_ = std::max(endSlave_, startSlave_);
}

void TScanIP::SetEndSlave(int slave) {
    endSlave_ = std::clamp(slave, 1, kMaxSlave);
    // The start slave follows only as far down as it may go; it never exceeds 63 either way.
    startSlave_ = std::min(startSlave_, endSlave_);
}

void TScanIP::FormShow() {
    view_.ShowStatus(QString());
    view_.SetScanCaption(Translate("Scan"));
    view_.ClearReport();
    view_.SetProgress(0, 0);
    if (timeouts_.RequestTimeout() < kLowTimeoutMs)
        view_.AddReportLine(Translate("Note: a low time-out can give wrong scan results."));
    SetStartIP(startIP_);
}

void TScanIP::ScanBtnClick() {
    if (scanning_) {
        stopRequested_ = true;
        return;
    }
    stopRequested_ = false;
    scanning_ = true;
    view_.SetScanCaption(Translate("Stop"));
    // Whatever ends the scan, the client is disconnected and the caption comes back.
    struct FinishGuard {
        TScanIP& scan;
        ~FinishGuard() { scan.Finish(); }
    } guard{*this};
    Scan();
}

void TScanIP::Scan() {
    probe_ = custom_;
    run_ = {port_, startSlave_, endSlave_, GoodResOnly};
    view_.ClearReport();
    view_.ShowStatus(Translate("Scanning start"));
    PumpEvents();
    client_.SetTimeOut(static_cast<std::uint32_t>(timeouts_.RequestTimeout()));
    client_.SetConnectTimeout(timeouts_.ConnectTimeout());
    client_.SetAcceptAnyUnit(timeouts_.AcceptAnyUnit());
    if (probe_.active)
        view_.AddReportLine(Translate("Custom request is active"));
    if (const std::optional<QString> refusal = probe_.Refusal()) {
        view_.AddReportLine(*refusal);
        return;
    }
    std::vector<std::uint32_t> addresses;
    // A 64-bit counter, so a range that ends at 255.255.255.255 ends.
    for (std::uint64_t address = startIP_; address <= endIP_; ++address)
        addresses.push_back(static_cast<std::uint32_t>(address));
    const int total = static_cast<int>(addresses.size());
    view_.SetProgress(0, total);
    const ConnectSweepResult sweep =
        sweeper_(addresses, static_cast<std::uint16_t>(run_.port), timeouts_.ConnectTimeout(),
                 [this] { return stopRequested_; });
    if (sweep.stopped)
        return;
    for (int i = 0; i < total; ++i) {
        ScanAddress(addresses[i], sweep.accepted[i]);
        view_.SetProgress(i + 1, total);
        if (stopRequested_)
            break;
    }
}

// An address the sweep found closed is not tried again: it would only fail the same way.
void TScanIP::ScanAddress(std::uint32_t address, bool accepted) {
    const QString host = IPv4Text(address);
    client_.Disconnect();
    client_.SetHost(host.toStdString());
    client_.SetPort(static_cast<std::uint16_t>(run_.port));
    view_.ShowStatus(FillPlaceholders(Translate("Scanning address %s"), {host}));
    PumpEvents();
    if (accepted) {
        try {
            client_.Connect();
        } catch (const TcpLinkError&) {
            client_.Disconnect();
        }
    }
    if (client_.Connected()) {
        ScanSlaves(address, host);
    } else {
        if (!run_.goodResOnly)
            view_.AddProbe({host, 0, 0, std::nullopt, 0,
                            AddressLine(address, {Translate("Connection error")},
                                        TranslateLater("Address %d.%d.%d.%d -> %s"))});
        PumpEvents();
    }
    client_.Disconnect();
}

void TScanIP::ScanSlaves(std::uint32_t address, const QString& host) {
    for (int slave = run_.startSlave; slave <= run_.endSlave; ++slave) {
        const Reply reply = ProbeSlave(slave);
        view_.AddProbe({host, slave, 0, reply.status, reply.exceptionCode,
                        AddressLine(address, {QString::number(slave), TcpProbeText(reply)},
                                    TranslateLater("Address %d.%d.%d.%d/%d -> %s"))});
        PumpEvents();
        PausePumping(kSlavePauseMs);
        if (stopRequested_)
            break;
    }
}

Reply TScanIP::ProbeSlave(int slave) {
    const auto unit = static_cast<std::uint8_t>(slave);
    // The default probe reads the first coil. A gateway that resets the connection for a unit
    // it does not know fails only that probe; the next one opens a connection of its own.
    const Exchange probe =
        probe_.active ? probe_.ProbeOf(unit) : Exchange{unit, kFuncReadCoils, 0, 1, {}};
    return client_.Transact(probe);
}

void TScanIP::Finish() {
    client_.Disconnect();
    view_.ShowStatus(Translate("Scanning terminated"));
    view_.SetScanCaption(Translate("Scan"));
    scanning_ = false;
}
