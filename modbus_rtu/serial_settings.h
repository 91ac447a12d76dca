#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Line parameters of the serial port with the texts the setup dialog shows and the settings
// file stores. The enumerators keep the order of those texts.
enum TBaudRate {
    brCustom,
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000,
};
enum TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
// A summary of the individual flow settings; fcCustom stands for "leave them as they are".
enum TFlowControl { fcHardware, fcSoftware, fcNone, fcCustom };

struct SerialSettings {
    // The first serial port of a Linux machine.
    std::string Port = "ttyS0";
    TBaudRate BaudRate = br9600;
    int CustomBaudRate = 9600;
    TDataBits DataBits = dbEight;
    TStopBits StopBits = sbOneStopBit;
    TParityBits Parity = prNone;
    // Never fcCustom: the individual settings this system offers are exactly the other three.
    TFlowControl FlowControl = fcNone;

    bool operator==(const SerialSettings&) const = default;
};

std::span<const std::string_view> BaudRateTexts();
std::span<const std::string_view> DataBitsTexts();
std::span<const std::string_view> StopBitsTexts();
std::span<const std::string_view> ParityTexts();
std::span<const std::string_view> FlowControlTexts();

// Index of the first text equal to `text`, letter case ignored.
std::optional<int> MatchText(std::span<const std::string_view> texts, std::string_view text);

// Bits per second in force: the custom rate for brCustom.
int BaudRateValue(const SerialSettings& settings);
// 5 to 8.
int DataBitsValue(TDataBits dataBits);
