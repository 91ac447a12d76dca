#pragma once

#include "platform/ini_file.h"
#include "platform/tls_settings.h"
#include "requests/address_notation.h"
#include "results/value_formats.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <span>
#include <vector>

// The keys of section "Main" of "Corvanel.ini": connection defaults of the request editor,
// the TCP time-outs, the bus-scan defaults and whether TCP answers from any unit identifier
// are taken, with their defaults for a first start.
struct MainSettings {
    QString ip = QStringLiteral("127.0.0.1");
    int port = 502;
    int slave = 1;
    int reqTimeout = 1000;
    int connectTimeout = 1000;
    QString scanStartIP = QStringLiteral("127.0.0.1");
    int scanPort = 502;
    int scanStartSlave = 1;
    int scanEndSlave = 1;
    QString scanEndIP = QStringLiteral("127.0.0.1");
    int scanCustomReqVarAdr = 0;
    int scanCustomReqVarLength = 1;
    int scanCustomReqFunction = 0;
    bool scanCustomReqActive = false;
    bool acceptAnyUnit = false;

    bool operator==(const MainSettings&) const = default;
};

// Reads and writes the keys in the order of the table; a missing or malformed key keeps its
// default.
MainSettings LoadMainSettings(IniFile& file);
void StoreMainSettings(IniFile& file, const MainSettings& settings);

// The main window's placement as section "MainFrm" keeps it.
struct WindowPlacement {
    int showCmd = 1; // 1 normal, 2 minimized, 3 maximized
    int flags = 0;
    int pixelsPerInch = 96;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    QRect normal; // left, top, right, bottom of the window in its normal state

    bool operator==(const WindowPlacement&) const = default;
};

// Writes the placement twice: under the plain keys and under the keys for `desktop`
// ("NormPos(1920x1080)").
void StoreWindowPlacement(IniFile& file, const WindowPlacement& placement, QSize desktop);
// The keys for `desktop` are preferred over the plain ones; nothing without a stored NormPos.
std::optional<WindowPlacement> LoadWindowPlacement(IniFile& file, QSize desktop);

// The stored normal placement fitted to the screens' available areas: on the area it overlaps
// most (the first when it overlaps none), no larger than that area and wholly inside it, so that
// a placement saved on a larger desktop, or damaged, opens a window that can be seen and
// handled. Unchanged without any area.
QRect FitPlacementToScreens(const QRect& stored, const QList<QRect>& availableAreas);

// A pixel size of the window kept in "MainFrm" ("REQPanel", "ResTabControl_Top").
int LoadStoredSize(IniFile& file, const char* key, int fallback);
void StoreStoredSize(IniFile& file, const char* key, int value);

// The value formats shown as extra result columns, key "Formats" of section "ResultGrid";
// unknown names are left out. Nothing is written while no format was ever chosen, so the
// file of a user who never turns one on stays as it was.
std::vector<ValueFormat> LoadResultFormats(IniFile& file);
void StoreResultFormats(IniFile& file, std::span<const ValueFormat> formats);

// How the result table names addresses, key "Addresses" of section "ResultGrid" ("protocol",
// "one", "modicon"); a missing or unknown name gives the protocol's. Written once it differs
// from the protocol's or is in the file already.
AddressNotation LoadAddressNotation(IniFile& file);
void StoreAddressNotation(IniFile& file, AddressNotation notation);

// The poll interval of each transport in ms, keys "Tcp" and "Serial" of section
// "PollInterval"; a missing or malformed key gives 100. A key is written once it differs from
// 100 or is in the file already, so the file of a user who never changes it stays as it was.
struct PollIntervals {
    int tcp = 100;
    int serial = 100;

    bool operator==(const PollIntervals&) const = default;
};
PollIntervals LoadPollIntervals(IniFile& file);
void StorePollIntervals(IniFile& file, const PollIntervals& intervals);

// Whether TCP requests keep their connection for the next request to the same device, and how
// long an unused one stays open: keys "KeepConnection" and "IdleCloseMs" of section
// "TcpConnection". A key is written once it differs from its default or is in the file.
struct TcpConnectionSettings {
    bool keep = false;
    int idleCloseMs = 10000;
    // "Poll devices side by side", key "SideBySide".
    bool sideBySide = false;

    bool operator==(const TcpConnectionSettings&) const = default;
};
TcpConnectionSettings LoadTcpConnectionSettings(IniFile& file);
void StoreTcpConnectionSettings(IniFile& file, const TcpConnectionSettings& settings);

// Connections over TLS, section "Tls": key "On" and the paths "CaFile", "PinnedFile",
// "CertFile" and "KeyFile"; never a key or a pass phrase itself. Nothing is written until TLS
// was on once.
std::optional<TlsSettings> LoadTlsSettings(IniFile& file);
void StoreTlsSettings(IniFile& file, const std::optional<TlsSettings>& tls);

// "Keep the selection while looping", key "KeepSelection" of section "Cycle": off unless
// stored; written once on or in the file already.
bool LoadKeepSelection(IniFile& file);
void StoreKeepSelection(IniFile& file, bool keep);

inline constexpr const char* kMainSection = "Main";
inline constexpr const char* kPlacementSection = "MainFrm";
