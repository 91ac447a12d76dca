#include "platform/serial_settings_ini.h"

namespace {

constexpr int kDefaultCustomBaudRate = 9600;

// The index of the stored text for `key`, `current` when the key is missing, `unknown` when
// the text matches none of `texts`.
int LoadChoice(IniFile& file, const std::string& section, const char* key,
               std::span<const std::string_view> texts, int current, int unknown) {
    const std::string text =
        file.ReadString(section, key, std::string(texts[static_cast<std::size_t>(current)]));
    return MatchText(texts, text).value_or(unknown);
}

void StoreChoice(IniFile& file, const std::string& section, const char* key,
                 std::span<const std::string_view> texts, int index) {
    file.WriteString(section, key, std::string(texts[static_cast<std::size_t>(index)]));
}

} // namespace

void LoadSerialSettings(IniFile& file, const std::string& section, SerialSettings& settings) {
    settings.Port = file.ReadString(section, "Port", settings.Port);
    settings.BaudRate = static_cast<TBaudRate>(
        LoadChoice(file, section, "BaudRate", BaudRateTexts(), settings.BaudRate, br9600));
    if (settings.BaudRate == brCustom)
        settings.CustomBaudRate =
            file.ReadInteger(section, "CustomBaudRate", kDefaultCustomBaudRate);
    settings.StopBits = static_cast<TStopBits>(
        LoadChoice(file, section, "StopBits", StopBitsTexts(), settings.StopBits, sbOneStopBit));
    settings.DataBits = static_cast<TDataBits>(
        LoadChoice(file, section, "DataBits", DataBitsTexts(), settings.DataBits, dbEight));
    settings.Parity = static_cast<TParityBits>(
        LoadChoice(file, section, "Parity", ParityTexts(), settings.Parity, prNone));
    const auto flow = static_cast<TFlowControl>(LoadChoice(
        file, section, "FlowControl", FlowControlTexts(), settings.FlowControl, fcCustom));
    // "Custom" leaves the individual flow settings, so the summary, as they are.
    if (flow != fcCustom)
        settings.FlowControl = flow;
}

void StoreSerialSettings(IniFile& file, const std::string& section,
                         const SerialSettings& settings) {
    file.WriteString(section, "Port", settings.Port);
    StoreChoice(file, section, "BaudRate", BaudRateTexts(), settings.BaudRate);
    if (settings.BaudRate == brCustom)
        file.WriteInteger(section, "CustomBaudRate", settings.CustomBaudRate);
    StoreChoice(file, section, "StopBits", StopBitsTexts(), settings.StopBits);
    StoreChoice(file, section, "DataBits", DataBitsTexts(), settings.DataBits);
    StoreChoice(file, section, "Parity", ParityTexts(), settings.Parity);
    StoreChoice(file, section, "FlowControl", FlowControlTexts(), settings.FlowControl);
}
