#include "requests/connection_preset.h"

#include "platform/ini_file.h"
#include "platform/translation.h"
#include "requests/code_page.h"
#include "requests/field_ranges.h"

#include <QDir>
#include <QFileInfo>

namespace {

const std::string kSection = "Main";

std::string FileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString ReadText(IniFile& file, const std::string& key, const std::string& fallback = {}) {
    return FromCodePage(QByteArray::fromStdString(file.ReadString(kSection, key, fallback)));
}

// A present key is read as an integer as it stands: empty reads as 0, other text is an error,
// and so is a number outside `range`, which is never brought into it.
int ReadNumber(IniFile& file, const std::string& key, LaterText name, int fallback,
               FieldRange range) {
    if (!file.ValueExists(kSection, key))
        return fallback;
    const QString text = ReadText(file, key);
    bool ok = text.trimmed().isEmpty();
    const int value = ok ? 0 : text.trimmed().toInt(&ok);
    if (!ok)
        throw PresetConversionError(
            Translate("'%1' is not a valid integer value").arg(text).toStdString());
    if (const std::optional<QString> error = OutOfRange(Translate(name), value, range))
        throw PresetConversionError(error->toStdString());
    return value;
}

void WriteText(IniFile& file, const std::string& key, const std::string& text) {
    file.WriteString(kSection, key, ToCodePage(QString::fromStdString(text)).toStdString());
}

const std::pair<const char*, std::string TlsSettings::*> kTlsPathKeys[] = {
    {"TlsCaFile", &TlsSettings::caFile},
    {"TlsPinnedFile", &TlsSettings::pinnedFile},
    {"TlsCertFile", &TlsSettings::certFile},
    {"TlsKeyFile", &TlsSettings::keyFile},
};

// "Tls": 1 over TLS with the paths of the file, 0 in the clear; missing or empty, as the setup.
void LoadSecurity(IniFile& file, TRequestEditor& editor) {
    const QString tls = ReadText(file, "Tls");
    const std::optional<DeviceSecurity> choice = ReadSecurityChoice(tls);
    if (!choice)
        throw PresetConversionError(
            Translate("'%1' is not a valid TLS choice (0 or 1)").arg(tls.trimmed()).toStdString());
    DeviceConnection connection;
    connection.security = *choice;
    if (*choice == DeviceSecurity::Tls) {
        for (const auto& [key, path] : kTlsPathKeys)
            connection.tls.*path = ReadText(file, key).toStdString();
    }
    editor.SetConnection(connection);
}

// A preset without a choice of its own stays without the keys.
void SaveSecurity(IniFile& file, const TRequestEditor& editor) {
    const DeviceConnection connection = editor.Connection();
    if (connection.security == DeviceSecurity::AsSetup) {
        if (file.ValueExists(kSection, "Tls"))
            file.WriteString(kSection, "Tls", "");
        return;
    }
    const bool tls = connection.security == DeviceSecurity::Tls;
    file.WriteString(kSection, "Tls", tls ? "1" : "0");
    for (const auto& [key, path] : kTlsPathKeys) {
        if (tls || file.ValueExists(kSection, key))
            WriteText(file, key, tls ? connection.tls.*path : std::string());
    }
}

} // namespace

void LoadConnectionPreset(const QString& path, TRequestEditor& editor) {
    IniFile file(FileName(path));
    if (const std::optional<std::string> error = file.ReadError())
        throw PresetConversionError(*error);
    const QString address = ReadText(file, "IP", "127.0.0.1");
    if (!editor.IPAdrEdit.SetAddress(address))
        throw PresetConversionError(
            Translate("'%1' is not a valid IP address").arg(address).toStdString());
    editor.IPPortEdit.SetValue(ReadNumber(file, "Port", TranslateLater("Port"), 502, kPortRange));
    editor.SlaveAdrEdit.SetValue(
        ReadNumber(file, "Slave", TranslateLater("Slave"), 1, kSlaveRange));
    LoadSecurity(file, editor);
}

void SaveConnectionPreset(const QString& path, const TRequestEditor& editor) {
    // A folder typed into the file dialog is created, as a save into it would expect.
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile file(FileName(path));
    file.WriteString(kSection, "IP", ToCodePage(editor.IPAdrEdit.Address()).toStdString());
    file.WriteInteger(kSection, "Port", editor.IPPortEdit.Value());
    file.WriteInteger(kSection, "Slave", editor.SlaveAdrEdit.Value());
    SaveSecurity(file, editor);
}
