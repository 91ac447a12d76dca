#include "transfer/transfer_preset.h"

#include "execution/tcp_timeouts.h"
#include "platform/ini_file.h"
#include "platform/translation.h"
#include "requests/code_page.h"
#include "requests/connection_preset.h"
#include "requests/field_ranges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const std::string kSection = "Main";

std::string FileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString ReadText(IniFile& file, const std::string& key) {
    return FromCodePage(QByteArray::fromStdString(file.ReadString(kSection, key, "")));
}

// A present key is read as an integer as it stands: empty reads as 0, other text is an error,
// and so is a number outside `range`, which is never brought into it.
std::optional<int> ReadNumber(IniFile& file, const std::string& key, FieldRange range) {
    if (!file.ValueExists(kSection, key))
        return std::nullopt;
    const QString text = ReadText(file, key).trimmed();
    bool ok = text.isEmpty();
    const int value = ok ? 0 : text.toInt(&ok);
    if (!ok)
        throw PresetConversionError(
            Translate("'%1' is not a valid integer value").arg(text).toStdString());
    if (const std::optional<QString> error = OutOfRange(QString::fromStdString(key), value, range))
        throw PresetConversionError(error->toStdString());
    return value;
}

} // namespace

TransferPreset LoadTransferPreset(const QString& path) {
    IniFile file(FileName(path));
    if (const std::optional<std::string> error = file.ReadError())
        throw PresetConversionError(*error);
    TransferPreset preset;
    if (file.ValueExists(kSection, "IP"))
        preset.ip = ReadText(file, "IP");
    constexpr FieldRange kTimeoutRange{TcpTimeouts::kMinMs, TcpTimeouts::kMaxMs};
    preset.port = ReadNumber(file, "Port", kPortRange).value_or(preset.port);
    preset.slave = ReadNumber(file, "Slave", kSlaveRange).value_or(preset.slave);
    preset.requestTimeout = ReadNumber(file, "ReqTimeout", kTimeoutRange);
    preset.connectTimeout = ReadNumber(file, "ConnectTimeout", kTimeoutRange);
    return preset;
}

void SaveTransferPreset(const QString& path, const TransferPreset& preset) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile file(FileName(path));
    file.WriteString(kSection, "IP", ToCodePage(preset.ip).toStdString());
    file.WriteInteger(kSection, "Port", preset.port);
    file.WriteInteger(kSection, "Slave", preset.slave);
    file.WriteInteger(kSection, "ReqTimeout", preset.requestTimeout.value_or(1000));
    file.WriteInteger(kSection, "ConnectTimeout", preset.connectTimeout.value_or(2000));
}
