#include "platform/serial_settings_ini.h"
#include "tests/fixtures/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using fixtures::ReadFile;
using fixtures::WriteFile;

class SerialSettingsIniTest : public testing::Test {
protected:
    SerialSettings Load(const std::string& section) {
        WriteFile(path, "[Tarnel]\n" + section);
        IniFile file(path);
        SerialSettings settings = start;
        LoadSerialSettings(file, "Tarnel", settings);
        return settings;
    }

    fixtures::TempDir dir;
    std::string path = dir.File("Corvanel.ini");
    SerialSettings start;
};

TEST_F(SerialSettingsIniTest, FirstStartStoresTheDefaults) {
    IniFile file(path);
    SerialSettings settings;
    LoadSerialSettings(file, "Tarnel", settings);
    EXPECT_EQ(settings, SerialSettings{});
    StoreSerialSettings(file, "Tarnel", settings);
    EXPECT_EQ(ReadFile(path), "[Tarnel]\nPort=ttyS0\nBaudRate=9600\nStopBits=1\nDataBits=8\n"
                              "Parity=None\nFlowControl=None\n");
}

TEST_F(SerialSettingsIniTest, RoundTripsEveryValue) {
    SerialSettings stored{"/dev/ttyUSB3", brCustom, 250000,    dbSeven,
                          sbOne5StopBits, prSpace,  fcHardware};
    {
        IniFile file(path);
        StoreSerialSettings(file, "Tarnel", stored);
    }
    EXPECT_EQ(ReadFile(path), "[Tarnel]\nPort=/dev/ttyUSB3\nBaudRate=Custom\n"
                              "CustomBaudRate=250000\nStopBits=1.5\nDataBits=7\nParity=Space\n"
                              "FlowControl=Hardware\n");
    IniFile file(path);
    SerialSettings loaded;
    LoadSerialSettings(file, "Tarnel", loaded);
    EXPECT_EQ(loaded, stored);
}

TEST_F(SerialSettingsIniTest, KeepsOtherSectionsAndKeys) {
    WriteFile(path, "[Main]\nIP=10.0.0.9\n[Tarnel]\nMine=1\nPort=ttyS1\n");
    IniFile file(path);
    SerialSettings settings;
    settings.Parity = prEven;
    StoreSerialSettings(file, "Tarnel", settings);
    EXPECT_EQ(ReadFile(path), "[Main]\nIP=10.0.0.9\n\n\n[Tarnel]\nMine=1\nPort=ttyS0\n"
                              "BaudRate=9600\nStopBits=1\nDataBits=8\nParity=Even\n"
                              "FlowControl=None\n");
}

TEST_F(SerialSettingsIniTest, IgnoresCaseAndFallsBackOnUnknownTexts) {
    start.FlowControl = fcSoftware;
    const SerialSettings loaded = Load("Port=COM3\nBaudRate=fast\nStopBits=3\nDataBits=9\n"
                                       "Parity=even\nFlowControl=sideways\n");
    EXPECT_EQ(loaded.Port, "COM3");
    EXPECT_EQ(loaded.BaudRate, br9600);
    EXPECT_EQ(loaded.StopBits, sbOneStopBit);
    EXPECT_EQ(loaded.DataBits, dbEight);
    EXPECT_EQ(loaded.Parity, prEven);
    EXPECT_EQ(loaded.FlowControl, fcSoftware);
}

TEST_F(SerialSettingsIniTest, MissingKeysKeepTheCurrentValues) {
    start = {"ttyUSB0", br19200, 9600, dbSeven, sbTwoStopBits, prOdd, fcHardware};
    EXPECT_EQ(Load(""), start);
}

TEST_F(SerialSettingsIniTest, CustomRateIsReadOnlyWithCustom) {
    EXPECT_EQ(Load("BaudRate=custom\nCustomBaudRate=31250\n").CustomBaudRate, 31250);
    start.CustomBaudRate = 1234;
    EXPECT_EQ(Load("BaudRate=Custom\n").CustomBaudRate, 9600);
    EXPECT_EQ(Load("BaudRate=115200\nCustomBaudRate=31250\n").CustomBaudRate, 1234);
}

TEST_F(SerialSettingsIniTest, LoadsEachText) {
    EXPECT_EQ(Load("FlowControl=Hardware\n").FlowControl, fcHardware);
    EXPECT_EQ(Load("FlowControl=SOFTWARE\n").FlowControl, fcSoftware);
    EXPECT_EQ(Load("FlowControl=Custom\n").FlowControl, fcNone);
    EXPECT_EQ(Load("StopBits=1.5\n").StopBits, sbOne5StopBits);
    EXPECT_EQ(Load("StopBits=2\n").StopBits, sbTwoStopBits);
    EXPECT_EQ(Load("DataBits=5\n").DataBits, dbFive);
    EXPECT_EQ(Load("Parity=MARK\n").Parity, prMark);
    EXPECT_EQ(Load("BaudRate=256000\n").BaudRate, br256000);
    EXPECT_EQ(Load("BaudRate=110\n").BaudRate, br110);
}

} // namespace
