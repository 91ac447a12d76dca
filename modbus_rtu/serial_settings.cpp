#include "modbus_rtu/serial_settings.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 16> kBaudRateTexts = {
    "Custom", "110",   "300",   "600",   "1200",  "2400",   "4800",   "9600",
    "14400",  "19200", "38400", "56000", "57600", "115200", "128000", "256000"};
constexpr std::array<int, 16> kBaudRateValues = {0,     110,    300,    600,   1200,  2400,
                                                 4800,  9600,   14400,  19200, 38400, 56000,
                                                 57600, 115200, 128000, 256000};
constexpr std::array<std::string_view, 4> kDataBitsTexts = {"5", "6", "7", "8"};
constexpr std::array<std::string_view, 3> kStopBitsTexts = {"1", "1.5", "2"};
constexpr std::array<std::string_view, 5> kParityTexts = {"None", "Odd", "Even", "Mark", "Space"};
constexpr std::array<std::string_view, 4> kFlowControlTexts = {"Hardware", "Software", "None",
                                                               "Custom"};

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::span<const std::string_view> BaudRateTexts() {
    return kBaudRateTexts;
}
std::span<const std::string_view> DataBitsTexts() {
    return kDataBitsTexts;
}
std::span<const std::string_view> StopBitsTexts() {
    return kStopBitsTexts;
}
std::span<const std::string_view> ParityTexts() {
    return kParityTexts;
}
std::span<const std::string_view> FlowControlTexts() {
    return kFlowControlTexts;
}

std::optional<int> MatchText(std::span<const std::string_view> texts, std::string_view text) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (EqualIgnoringCase(texts[i], text))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

int BaudRateValue(const SerialSettings& settings) {
    if (settings.BaudRate == brCustom)
        return settings.CustomBaudRate;
    return kBaudRateValues[static_cast<std::size_t>(settings.BaudRate)];
}

int DataBitsValue(TDataBits dataBits) {
    return 5 + static_cast<int>(dataBits);
}
