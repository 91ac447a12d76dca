#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>

// A failed write of an INI file, or a write refused because the file could not be read; the
// file on disk is left as it was.
class IniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An INI file of the program (settings, presets). Keys stay in the order they were written,
// values are kept as written, sections and keys of others are kept. Every write reaches the
// file at once, through a temporary file renamed over it; a read first loads the file again
// when it changed on disk. Texts are the file's bytes; section and key names ignore case.
class IniFile {
public:
    explicit IniFile(std::string path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Decimal integers; any other text gives the fallback.
    int ReadInteger(const std::string& section, const std::string& key, int fallback);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // "TRUE", "YES", "Y" read as true, "FALSE", "NO", "N" as false, in any case; any other
    // text gives the fallback. Written as "TRUE" or "FALSE".
    bool ReadBool(const std::string& section, const std::string& key, bool fallback);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    bool ValueExists(const std::string& section, const std::string& key);
    // Why the file could not be read (not a regular file, over its cap, refused by the system):
    // reads then give their fallbacks, and writes throw rather than replace what is there.
    std::optional<std::string> ReadError();

private:
    struct DiskStamp {
        bool exists = false;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const DiskStamp&) const = default;
    };

    DiskStamp StampOnDisk() const;
    void Refresh();
    void Save();

    std::string path_;
    struct Document;
    std::unique_ptr<Document> document_;
    DiskStamp loaded_;
    bool everLoaded_ = false;
    std::optional<std::string> readError_;
};
