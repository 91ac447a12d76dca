#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"

#include <QFile>

// Texts stay the file's bytes: no conversion between character sets. Debian's header keeps
// the template bodies behind SI_IMPLEMENTATION; this is the one file that includes it.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <sys/stat.h>

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

struct IniFile::Document {
    CSimpleIniA ini{false, false, false};
};

IniFile::IniFile(std::string path) : path_(std::move(path)), document_(new Document) {
    document_->ini.SetSpaces(false);
}

IniFile::~IniFile() = default;

IniFile::DiskStamp IniFile::StampOnDisk() const {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0)
        return {};
    return {true, info.st_ino, info.st_size,
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

void IniFile::Refresh() {
    const DiskStamp onDisk = StampOnDisk();
    if (everLoaded_ && onDisk == loaded_)
        return;
    document_->ini.Reset();
    readError_.reset();
    try {
        const std::optional<QByteArray> text =
            ReadRegularFile(QFile::decodeName(path_.c_str()), kMaxSmallFileBytes);
        if (text)
            document_->ini.LoadData(text->constData(), static_cast<std::size_t>(text->size()));
    } catch (const FileReadError& error) {
        readError_ = error.what();
    }
    loaded_ = onDisk;
    everLoaded_ = true;
}

void IniFile::Save() {
    std::string text;
    document_->ini.Save(text);
    try {
        WriteFileAtomically(QString::fromStdString(path_),
                            QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    } catch (const AtomicFileError& error) {
        throw IniFileError(error.what());
    }
    loaded_ = StampOnDisk();
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) {
    Refresh();
    const char* value = document_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return value ? std::string(value) : fallback;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    Refresh();
    if (readError_)
        throw IniFileError(*readError_);
    document_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
    Save();
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) {
    const std::string text = ReadString(section, key, "");
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return (error == std::errc() && stop == end && !text.empty()) ? value : fallback;
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) {
    const std::string text = Upper(ReadString(section, key, ""));
    if (text == "TRUE" || text == "YES" || text == "Y")
        return true;
    if (text == "FALSE" || text == "NO" || text == "N")
        return false;
    return fallback;
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "TRUE" : "FALSE");
}

std::optional<std::string> IniFile::ReadError() {
    Refresh();
    return readError_;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) {
    Refresh();
    return document_->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}
