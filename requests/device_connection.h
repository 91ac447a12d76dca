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

// The stored choice: empty is as the setup, then strictly 0 (plain) or 1 (TLS); none for any
// other text, since a choice misread as "no" would connect in the clear.
std::optional<DeviceSecurity> ReadSecurityChoice(const QString& text);

DeviceConnection ReadDeviceConnection(const TRequestRecord& record);
// AsSetup removes every field; Plain keeps no path; an unreadable choice is written back as it
// stood, the paths left alone.
void StoreDeviceConnection(TRequestRecord& record, const DeviceConnection& connection);

// Why a request cannot connect as it says, and the field to mend: a choice that could not be
// read, a path too long to store, no CA file and no pinned certificate, both, a certificate
// without its key or a key without its certificate.
struct TConnectionRefusal {
    enum class Field { Security, CaFile, PinnedFile, CertFile, KeyFile };
    Field field = Field::Security;
    QString text;
};
std::optional<TConnectionRefusal> DeviceConnectionRefusal(const DeviceConnection& connection);
// Its text alone.
std::optional<QString> DeviceConnectionError(const DeviceConnection& connection);

// The TLS a request connects with: its own, or the setup's `setupTls` when it has none.
std::optional<TlsSettings> ConnectionTls(const DeviceConnection& connection,
                                         const std::optional<TlsSettings>& setupTls);
