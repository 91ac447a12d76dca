#include "requests/device_connection.h"

#include "platform/translation.h"
#include "requests/field_text.h"

#include <array>
#include <limits>

namespace {

// A path is read whole: cut, it would name another file.
constexpr int kWhole = std::numeric_limits<int>::max();

struct PathField {
    const char* declaration;
    std::string TlsSettings::*path;
    LaterText label;
};

const std::array<PathField, 4> kPathFields{{
    {kTlsCaDeclaration, &TlsSettings::caFile, TranslateLater("CA file")},
    {kTlsPinDeclaration, &TlsSettings::pinnedFile, TranslateLater("Pinned certificate")},
    {kTlsCertDeclaration, &TlsSettings::certFile, TranslateLater("Client certificate")},
    {kTlsKeyDeclaration, &TlsSettings::keyFile, TranslateLater("Client key")},
}};

QString Stored(const TRequestRecord& record, const char* declaration) {
    return record.ExtraText(DeclaredFieldName(declaration));
}

} // namespace

DeviceConnection ReadDeviceConnection(const TRequestRecord& record) {
    DeviceConnection connection;
    const QString stored = Stored(record, kTlsDeclaration);
    if (StripBlanks(stored).isEmpty())
        return connection;
    // Strictly 0 or 1: a choice misread as "no" would connect in the clear.
    const std::optional<int> choice = ReadIntegerField(stored);
    if (choice != 0 && choice != 1) {
        connection.unreadable = stored;
        return connection;
    }
    const bool tls = choice == 1;
    connection.security = tls ? DeviceSecurity::Tls : DeviceSecurity::Plain;
    if (tls) {
        for (const PathField& field : kPathFields)
            connection.tls.*field.path =
                ReadTextField(Stored(record, field.declaration), kWhole).toStdString();
    }
    return connection;
}

void StoreDeviceConnection(TRequestRecord& record, const DeviceConnection& connection) {
    const bool own = connection.security != DeviceSecurity::AsSetup;
    const bool tls = connection.security == DeviceSecurity::Tls;
    record.SetExtraText(kTlsDeclaration, own ? BooleanFieldText(tls) : QString());
    for (const PathField& field : kPathFields) {
        const QString path = QString::fromStdString(connection.tls.*field.path);
        record.SetExtraText(field.declaration, tls && !path.isEmpty()
                                                   ? TextFieldText(path, kTlsPathWidth)
                                                   : QString());
    }
}

std::optional<QString> DeviceConnectionError(const DeviceConnection& connection) {
    if (!connection.unreadable.isEmpty())
        return Translate("TLS '%1' is neither 0 nor 1").arg(connection.unreadable);
    if (connection.security != DeviceSecurity::Tls)
        return std::nullopt;
    const TlsSettings& tls = connection.tls;
    for (const PathField& field : kPathFields) {
        if ((tls.*field.path).size() > static_cast<std::size_t>(kTlsPathWidth))
            return Translate("%1: the path is longer than %2 characters")
                .arg(Translate(field.label))
                .arg(kTlsPathWidth);
    }
    if (tls.caFile.empty() == tls.pinnedFile.empty())
        return Translate("TLS needs either a CA file or a pinned certificate");
    if (tls.certFile.empty() != tls.keyFile.empty())
        return Translate("A client certificate needs its key, and a key its certificate");
    return std::nullopt;
}

std::optional<TlsSettings> ConnectionTls(const DeviceConnection& connection,
                                         const std::optional<TlsSettings>& setupTls) {
    switch (connection.security) {
    case DeviceSecurity::AsSetup:
        return setupTls;
    case DeviceSecurity::Plain:
        return std::nullopt;
    case DeviceSecurity::Tls:
        return connection.tls;
    }
    return setupTls;
}
