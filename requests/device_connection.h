#pragma once

#include "platform/tls_settings.h"
#include "requests/request_record.h"

#include <QString>
#include <optional>

// A request's own way to its device over TCP, beyond the sixteen fields: in the clear or over
// TLS with its own certificate paths, whatever the TCP setup says. Without these fields the
// request connects as the setup says, as it always did.
inline constexpr char kTlsDeclaration[] = "TLS:!";
inline constexpr char kTlsCaDeclaration[] = "TLS_CA:$4096";
inline constexpr char kTlsPinDeclaration[] = "TLS_PIN:$4096";
inline constexpr char kTlsCertDeclaration[] = "TLS_CERT:$4096";
inline constexpr char kTlsKeyDeclaration[] = "TLS_KEY:$4096";
inline constexpr int kTlsPathWidth = 4096;

enum class DeviceSecurity { AsSetup, Plain, Tls };

struct DeviceConnection {
    DeviceSecurity security = DeviceSecurity::AsSetup;
    TlsSettings tls; // with DeviceSecurity::Tls
    // A stored choice that is neither 0 nor 1, as stored: the request then connects nowhere,
    // rather than maybe in the clear.
    QString unreadable = {};

    bool operator==(const DeviceConnection&) const = default;
};

DeviceConnection ReadDeviceConnection(const TRequestRecord& record);
// AsSetup removes every field; Plain keeps no path.
void StoreDeviceConnection(TRequestRecord& record, const DeviceConnection& connection);

// Why a request cannot connect as it says: a choice that could not be read, no CA file and no
// pinned certificate, both, a certificate without its key or a key without its certificate, a
// path too long to store.
std::optional<QString> DeviceConnectionError(const DeviceConnection& connection);

// The TLS a request connects with: its own, or the setup's `setupTls` when it has none.
std::optional<TlsSettings> ConnectionTls(const DeviceConnection& connection,
                                         const std::optional<TlsSettings>& setupTls);
