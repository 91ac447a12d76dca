// Hand-edited or damaged settings files through the INI reader and the program's readers of
// its sections; then a value written and read back must come back as written, and the rest of
// the file must still read as before.

#include "app/main_settings.h"
#include "modbus_rtu/serial_settings.h"
#include "platform/ini_file.h"
#include "platform/serial_settings_ini.h"

#include <QSize>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& FilePath() {
    static const std::string path = "/tmp/corvanel-ini-fuzz-" + std::to_string(::getpid()) + ".ini";
    return path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Every reader the program runs on its settings file.
std::string ReadEverything(IniFile& file) {
    LoadMainSettings(file);
    LoadWindowPlacement(file, QSize(1920, 1080));
    SerialSettings serial;
    LoadSerialSettings(file, "Tarnel", serial);
    file.ReadInteger("Main", "Left", 7);
    file.ReadBool("Main", "Hex", false);
    file.ValueExists("Main", "Lang");
    return file.ReadString("Main", "Lang", "-") + '\n' + file.ReadString("Tarnel", "Port", "-");
}

// A value with no line break and no blanks at its ends, as the program writes them.
std::string ValueFrom(const std::uint8_t* data, std::size_t size) {
    std::string value;
    for (std::size_t i = 0; i < size && value.size() < 40; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c != '\r' && c != '\n' && c != '\0')
            value.push_back(c);
    }
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.erase(0, 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = FilePath();
    WriteFile(path, data, size);
    IniFile file(path);
    const std::string before = ReadEverything(file);
    const std::string value = ValueFrom(data, size);
    try {
        file.WriteString("Fuzz", "Value", value);
    } catch (const IniFileError&) {
        return 0;
    }
    IniFile reread(path);
    if (reread.ReadString("Fuzz", "Value", "<missing>") != value)
        std::abort();
    if (ReadEverything(reread) != before)
        std::abort();
    return 0;
}
