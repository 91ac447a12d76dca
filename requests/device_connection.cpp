#include "requests/device_connection.h"

#include "platform/translation.h"
#include "requests/field_text.h"

#include <array>

namespace {

using Field = TConnectionRefusal::Field;

struct PathField {
    const char* declaration;
    std::string TlsSettings::*path;
    LaterText label;
    Field field;
};

const std::array<PathField, 4> kPathFields{{
    {kTlsCaDeclaration, &TlsSettings::caFile, TranslateLater("CA file"), Field::CaFile},
    {kTlsPinDeclaration, &TlsSettings::pinnedFile, TranslateLater("Pinned certificate"),
     Field::PinnedFile},
    {kTlsCertDeclaration, &TlsSettings::certFile, TranslateLater("Client certificate"),
     Field::CertFile},
    {kTlsKeyDeclaration, &TlsSettings::keyFile, TranslateLater("Client key"), Field::KeyFile},
}};

QString Stored(const TRequestRecord& record, const char* declaration) {
    return record.ExtraText(DeclaredFieldName(declaration));
}

} // namespace

std::optional<DeviceSecurity> ReadSecurityChoice(const QString& text) {
    if (StripBlanks(text).isEmpty())
        return DeviceSecurity::AsSetup;
    const std::optional<int> choice = ReadIntegerField(text);
    if (choice != 0 && choice != 1)
        return std::nullopt;
    return choice == 1 ? DeviceSecurity::Tls : DeviceSecurity::Plain;
}

DeviceConnection ReadDeviceConnection(const TRequestRecord& record) {
    DeviceConnection connection;
    const QString stored = Stored(record, kTlsDeclaration);
    const std::optional<DeviceSecurity> choice = ReadSecurityChoice(stored);
    if (!choice) {
        connection.unreadable = stored;
        return connection;
    }
    connection.security = *choice;
    if (*choice == DeviceSecurity::Tls) {
        for (const PathField& field : kPathFields)
            connection.tls.*field.path =
                ReadWholeTextField(Stored(record, field.declaration)).toStdString();
    }
    return connection;
}

void StoreDeviceConnection(TRequestRecord& record, const DeviceConnection& connection) {
    // Kept as it stands, with its paths: stored as "as the setup", it might connect in the
    // clear. An edit where the IP fields are hidden (the serial tab) stores it so.
    if (!connection.unreadable.isEmpty()) {
        record.SetExtraText(kTlsDeclaration, connection.unreadable);
        return;
    }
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

std::optional<TConnectionRefusal> DeviceConnectionRefusal(const DeviceConnection& connection) {
    if (!connection.unreadable.isEmpty())
        return TConnectionRefusal{
            Field::Security, Translate("TLS '%1' is neither 0 nor 1").arg(connection.unreadable)};
    if (connection.security != DeviceSecurity::Tls)
        return std::nullopt;
    const TlsSettings& tls = connection.tls;
    for (const PathField& field : kPathFields) {
        if (QString::fromStdString(tls.*field.path).size() > kTlsPathWidth)
            return TConnectionRefusal{field.field,
                                      Translate("%1: the path is longer than %2 characters")
                                          .arg(Translate(field.label))
                                          .arg(kTlsPathWidth)};
    }
    if (tls.caFile.empty() == tls.pinnedFile.empty())
        return TConnectionRefusal{Field::CaFile,
                                  Translate("TLS needs either a CA file or a pinned certificate")};
    if (tls.certFile.empty() != tls.keyFile.empty())
        return TConnectionRefusal{
            Field::CertFile,
            Translate("A client certificate needs its key, and a key its certificate")};
    return std::nullopt;
}

std::optional<QString> DeviceConnectionError(const DeviceConnection& connection) {
    const std::optional<TConnectionRefusal> refusal = DeviceConnectionRefusal(connection);
    return refusal ? std::optional(refusal->text) : std::nullopt;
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
