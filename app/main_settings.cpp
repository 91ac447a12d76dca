#include "app/main_settings.h"

#include "requests/ip_address_field.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace {

std::string Std(const QString& text) {
    return text.toStdString();
}

QString ReadText(IniFile& file, const char* key, const QString& fallback) {
    return QString::fromStdString(file.ReadString(kMainSection, key, Std(fallback)));
}

// An address the IP fields could not store keeps the default.
QString ReadAddress(IniFile& file, const char* key, const QString& fallback) {
    const QString address = ReadText(file, key, fallback);
    return IsCompleteIpAddress(address) ? address : fallback;
}

QString Quad(int a, int b, int c, int d) {
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

std::optional<std::array<int, 4>> ReadQuad(IniFile& file, const std::string& key) {
    if (!file.ValueExists(kPlacementSection, key))
        return std::nullopt;
    const QStringList parts =
        QString::fromStdString(file.ReadString(kPlacementSection, key, "")).split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[static_cast<std::size_t>(i)] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

constexpr const char* kResultGridSection = "ResultGrid";
constexpr const char* kAddressesKey = "Addresses";
constexpr const char* kFormatsKey = "Formats";
constexpr const char* kPollSection = "PollInterval";
constexpr const char* kCycleSection = "Cycle";
constexpr const char* kTcpConnectionSection = "TcpConnection";
constexpr const char* kTlsSection = "Tls";
constexpr int kDefaultPollMs = 100;

void StorePollInterval(IniFile& file, const char* key, int ms) {
    if (ms != kDefaultPollMs || file.ValueExists(kPollSection, key))
        file.WriteInteger(kPollSection, key, ms);
}

std::string DesktopKey(const char* key, QSize desktop) {
    return Std(QStringLiteral("%1(%2x%3)").arg(key).arg(desktop.width()).arg(desktop.height()));
}

} // namespace

MainSettings LoadMainSettings(IniFile& file) {
    const MainSettings defaults;
    MainSettings s;
    s.ip = ReadAddress(file, "IP", defaults.ip);
    s.port = file.ReadInteger(kMainSection, "Port", defaults.port);
    s.slave = file.ReadInteger(kMainSection, "Slave", defaults.slave);
    s.reqTimeout = file.ReadInteger(kMainSection, "ReqTimeout", defaults.reqTimeout);
    s.connectTimeout = file.ReadInteger(kMainSection, "ConnectTimeout", defaults.connectTimeout);
    s.scanStartIP = ReadAddress(file, "ScanStartIP", defaults.scanStartIP);
    s.scanPort = file.ReadInteger(kMainSection, "ScanPort", defaults.scanPort);
    s.scanStartSlave = file.ReadInteger(kMainSection, "ScanStartSlave", defaults.scanStartSlave);
    s.scanEndSlave = file.ReadInteger(kMainSection, "ScanEndSlave", defaults.scanEndSlave);
    s.scanEndIP = ReadAddress(file, "ScanEndIP", defaults.scanEndIP);
    s.scanCustomReqVarAdr =
        file.ReadInteger(kMainSection, "ScanCustomReqVarAdr", defaults.scanCustomReqVarAdr);
    s.scanCustomReqVarLength =
        file.ReadInteger(kMainSection, "ScanCustomReqVarLength", defaults.scanCustomReqVarLength);
    s.scanCustomReqFunction =
        file.ReadInteger(kMainSection, "ScanCustomReqFunction", defaults.scanCustomReqFunction);
    s.scanCustomReqActive =
        file.ReadBool(kMainSection, "ScanCustomReqActive", defaults.scanCustomReqActive);
    s.acceptAnyUnit = file.ReadBool(kMainSection, "AcceptAnyUnit", defaults.acceptAnyUnit);
    return s;
}

void StoreMainSettings(IniFile& file, const MainSettings& s) {
    file.WriteString(kMainSection, "IP", Std(s.ip));
    file.WriteInteger(kMainSection, "Port", s.port);
    file.WriteInteger(kMainSection, "Slave", s.slave);
    file.WriteInteger(kMainSection, "ReqTimeout", s.reqTimeout);
    file.WriteInteger(kMainSection, "ConnectTimeout", s.connectTimeout);
    file.WriteString(kMainSection, "ScanStartIP", Std(s.scanStartIP));
    file.WriteInteger(kMainSection, "ScanPort", s.scanPort);
    file.WriteInteger(kMainSection, "ScanStartSlave", s.scanStartSlave);
    file.WriteInteger(kMainSection, "ScanEndSlave", s.scanEndSlave);
    file.WriteString(kMainSection, "ScanEndIP", Std(s.scanEndIP));
    file.WriteInteger(kMainSection, "ScanCustomReqVarAdr", s.scanCustomReqVarAdr);
    file.WriteInteger(kMainSection, "ScanCustomReqVarLength", s.scanCustomReqVarLength);
    file.WriteInteger(kMainSection, "ScanCustomReqFunction", s.scanCustomReqFunction);
    file.WriteBool(kMainSection, "ScanCustomReqActive", s.scanCustomReqActive);
    file.WriteBool(kMainSection, "AcceptAnyUnit", s.acceptAnyUnit);
}

void StoreWindowPlacement(IniFile& file, const WindowPlacement& p, QSize desktop) {
    const QString minMax =
        Quad(p.minPosition.x(), p.minPosition.y(), p.maxPosition.x(), p.maxPosition.y());
    // QRect's right and bottom are the last pixel inside; the stored ones are one past it.
    const QString normal =
        Quad(p.normal.left(), p.normal.top(), p.normal.right() + 1, p.normal.bottom() + 1);
    file.WriteInteger(kPlacementSection, "FormVersion", 0);
    file.WriteInteger(kPlacementSection, "ShowCmd", p.showCmd);
    file.WriteInteger(kPlacementSection, "Flags", p.flags);
    file.WriteInteger(kPlacementSection, "PixelsPerInch", p.pixelsPerInch);
    file.WriteString(kPlacementSection, "MinMaxPos", Std(minMax));
    file.WriteString(kPlacementSection, "NormPos", Std(normal));
    file.WriteString(kPlacementSection, DesktopKey("MinMaxPos", desktop), Std(minMax));
    file.WriteString(kPlacementSection, DesktopKey("NormPos", desktop), Std(normal));
}

std::optional<WindowPlacement> LoadWindowPlacement(IniFile& file, QSize desktop) {
    auto normal = ReadQuad(file, DesktopKey("NormPos", desktop));
    auto minMax = ReadQuad(file, DesktopKey("MinMaxPos", desktop));
    if (!normal) {
        normal = ReadQuad(file, "NormPos");
        minMax = ReadQuad(file, "MinMaxPos");
    }
    if (!normal)
        return std::nullopt;
    WindowPlacement p;
    p.showCmd = file.ReadInteger(kPlacementSection, "ShowCmd", p.showCmd);
    p.flags = file.ReadInteger(kPlacementSection, "Flags", p.flags);
    p.pixelsPerInch = file.ReadInteger(kPlacementSection, "PixelsPerInch", p.pixelsPerInch);
    const auto& [left, top, right, bottom] = *normal;
    p.normal = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (minMax) {
        p.minPosition = QPoint((*minMax)[0], (*minMax)[1]);
        p.maxPosition = QPoint((*minMax)[2], (*minMax)[3]);
    }
    return p;
}

namespace {

qint64 OverlapArea(const QRect& a, const QRect& b) {
    const QRect overlap = a.intersected(b);
    return overlap.isEmpty() ? 0 : qint64{overlap.width()} * overlap.height();
}

} // namespace

QRect FitPlacementToScreens(const QRect& stored, const QList<QRect>& availableAreas) {
    if (availableAreas.isEmpty())
        return stored;
    QRect area = availableAreas.first();
    qint64 best = 0;
    for (const QRect& candidate : availableAreas) {
        if (const qint64 overlap = OverlapArea(stored, candidate); overlap > best) {
            best = overlap;
            area = candidate;
        }
    }
    const QSize size = stored.size().boundedTo(area.size());
    const int left = std::clamp(stored.left(), area.left(), area.right() + 1 - size.width());
    const int top = std::clamp(stored.top(), area.top(), area.bottom() + 1 - size.height());
    return {QPoint(left, top), size};
}

int LoadStoredSize(IniFile& file, const char* key, int fallback) {
    return file.ReadInteger(kPlacementSection, key, fallback);
}

void StoreStoredSize(IniFile& file, const char* key, int value) {
    file.WriteInteger(kPlacementSection, key, value);
}

std::vector<ValueFormat> LoadResultFormats(IniFile& file) {
    return ReadValueFormatList(
        QString::fromStdString(file.ReadString(kResultGridSection, kFormatsKey, "")));
}

void StoreResultFormats(IniFile& file, std::span<const ValueFormat> formats) {
    if (formats.empty() && !file.ValueExists(kResultGridSection, kFormatsKey))
        return;
    file.WriteString(kResultGridSection, kFormatsKey, Std(ValueFormatListText(formats)));
}

AddressNotation LoadAddressNotation(IniFile& file) {
    return ParseAddressNotation(
               QString::fromStdString(file.ReadString(kResultGridSection, kAddressesKey, "")))
        .value_or(AddressNotation::Protocol);
}

void StoreAddressNotation(IniFile& file, AddressNotation notation) {
    if (notation == AddressNotation::Protocol &&
        !file.ValueExists(kResultGridSection, kAddressesKey))
        return;
    file.WriteString(kResultGridSection, kAddressesKey, Std(AddressNotationName(notation)));
}

PollIntervals LoadPollIntervals(IniFile& file) {
    return {file.ReadInteger(kPollSection, "Tcp", kDefaultPollMs),
            file.ReadInteger(kPollSection, "Serial", kDefaultPollMs)};
}

void StorePollIntervals(IniFile& file, const PollIntervals& intervals) {
    StorePollInterval(file, "Tcp", intervals.tcp);
    StorePollInterval(file, "Serial", intervals.serial);
}

bool LoadKeepSelection(IniFile& file) {
    return file.ReadBool(kCycleSection, "KeepSelection", false);
}

void StoreKeepSelection(IniFile& file, bool keep) {
    if (keep || file.ValueExists(kCycleSection, "KeepSelection"))
        file.WriteBool(kCycleSection, "KeepSelection", keep);
}

TcpConnectionSettings LoadTcpConnectionSettings(IniFile& file) {
    const TcpConnectionSettings defaults;
    return {file.ReadBool(kTcpConnectionSection, "KeepConnection", defaults.keep),
            file.ReadInteger(kTcpConnectionSection, "IdleCloseMs", defaults.idleCloseMs),
            file.ReadBool(kTcpConnectionSection, "SideBySide", defaults.sideBySide)};
}

void StoreTcpConnectionSettings(IniFile& file, const TcpConnectionSettings& settings) {
    const TcpConnectionSettings defaults;
    if (settings.keep != defaults.keep || file.ValueExists(kTcpConnectionSection, "KeepConnection"))
        file.WriteBool(kTcpConnectionSection, "KeepConnection", settings.keep);
    if (settings.idleCloseMs != defaults.idleCloseMs ||
        file.ValueExists(kTcpConnectionSection, "IdleCloseMs"))
        file.WriteInteger(kTcpConnectionSection, "IdleCloseMs", settings.idleCloseMs);
    if (settings.sideBySide != defaults.sideBySide ||
        file.ValueExists(kTcpConnectionSection, "SideBySide"))
        file.WriteBool(kTcpConnectionSection, "SideBySide", settings.sideBySide);
}

std::optional<TlsSettings> LoadTlsSettings(IniFile& file) {
    if (!file.ReadBool(kTlsSection, "On", false))
        return std::nullopt;
    return TlsSettings{
        file.ReadString(kTlsSection, "CaFile", ""), file.ReadString(kTlsSection, "PinnedFile", ""),
        file.ReadString(kTlsSection, "CertFile", ""), file.ReadString(kTlsSection, "KeyFile", "")};
}

void StoreTlsSettings(IniFile& file, const std::optional<TlsSettings>& tls) {
    if (!tls && !file.ValueExists(kTlsSection, "On"))
        return;
    file.WriteBool(kTlsSection, "On", tls.has_value());
    if (!tls)
        return;
    file.WriteString(kTlsSection, "CaFile", tls->caFile);
    file.WriteString(kTlsSection, "PinnedFile", tls->pinnedFile);
    file.WriteString(kTlsSection, "CertFile", tls->certFile);
    file.WriteString(kTlsSection, "KeyFile", tls->keyFile);
}
