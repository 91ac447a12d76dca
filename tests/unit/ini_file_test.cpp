#include "platform/file_read.h"
#include "platform/ini_file.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using fixtures::ReadFile;
using fixtures::WriteFile;

class IniFileTest : public testing::Test {
protected:
    fixtures::TempDir dir;
    std::string path = dir.File("Corvanel.ini");
};

TEST_F(IniFileTest, MissingFileGivesTheFallbacks) {
    IniFile file(path);
    EXPECT_EQ(file.ReadString("Main", "IP", "127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(file.ReadInteger("Main", "Port", 502), 502);
    EXPECT_TRUE(file.ReadBool("Main", "Active", true));
    EXPECT_FALSE(file.ValueExists("Main", "IP"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IniFileTest, EveryWriteReachesTheFileInOrderAndKeepsTheRest) {
    WriteFile(path, "; kept\n[Other]\nZ=1\nA=two words\n\n[Main]\nOld=x\n");
    IniFile file(path);
    file.WriteString("Main", "Zeta", "last letter");
    // SimpleIni's layout: blank lines between sections, comments kept.
    EXPECT_EQ(ReadFile(path), "; kept\n\n\n[Other]\nZ=1\nA=two words\n\n\n[Main]\nOld=x\n"
                              "Zeta=last letter\n");
    file.WriteInteger("Main", "Alpha", -12);
    file.WriteBool("Main", "On", true);
    file.WriteBool("Main", "Off", false);
    file.WriteString("Main", "Old", "y");
    EXPECT_EQ(ReadFile(path), "; kept\n\n\n[Other]\nZ=1\nA=two words\n\n\n[Main]\nOld=y\n"
                              "Zeta=last letter\nAlpha=-12\nOn=TRUE\nOff=FALSE\n");
}

TEST_F(IniFileTest, ReadsTheFileAgainWhenItChangedOnDisk) {
    IniFile file(path);
    file.WriteString("Main", "IP", "10.0.0.1");
    WriteFile(path + ".new", "[Main]\nIP=10.0.0.2\nPort=1502\n");
    std::filesystem::rename(path + ".new", path);
    EXPECT_EQ(file.ReadString("Main", "IP", ""), "10.0.0.2");
    // A write starts from the file as it is now, so another writer's keys are kept.
    file.WriteString("Main", "Slave", "3");
    EXPECT_EQ(ReadFile(path), "[Main]\nIP=10.0.0.2\nPort=1502\nSlave=3\n");
}

TEST_F(IniFileTest, KeysAndSectionsIgnoreCase) {
    WriteFile(path, "[tarnel]\nport=ttyUSB0\n");
    IniFile file(path);
    EXPECT_EQ(file.ReadString("Tarnel", "Port", ""), "ttyUSB0");
    EXPECT_TRUE(file.ValueExists("TARNEL", "Port"));
}

TEST_F(IniFileTest, ReadsBooleansInAnyCase) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"TRUE", 1}, {"true", 1}, {"Yes", 1}, {"y", 1}, {"FALSE", 0}, {"false", 0},
        {"NO", 0},   {"n", 0},    {"1", -1},  {"", -1}, {"maybe", -1}};
    for (const auto& [text, expected] : cases) {
        WriteFile(path, "[Main]\nFlag=" + text + "\n");
        IniFile file(path);
        const bool whenTrue = file.ReadBool("Main", "Flag", true);
        const bool whenFalse = file.ReadBool("Main", "Flag", false);
        const int read = whenTrue == whenFalse ? int{whenTrue} : -1;
        EXPECT_EQ(read, expected) << text;
    }
}

TEST_F(IniFileTest, ReadsDecimalIntegersOnly) {
    WriteFile(path, "[Main]\nA=42\nB=-7\nC=12abc\nD=\nE=99999999999\n");
    IniFile file(path);
    EXPECT_EQ(file.ReadInteger("Main", "A", 0), 42);
    EXPECT_EQ(file.ReadInteger("Main", "B", 0), -7);
    EXPECT_EQ(file.ReadInteger("Main", "C", 5), 5);
    EXPECT_EQ(file.ReadInteger("Main", "D", 5), 5);
    EXPECT_EQ(file.ReadInteger("Main", "E", 5), 5);
}

TEST_F(IniFileTest, MissingFolderIsCreated) {
    IniFile file(dir.File("missing-folder/Corvanel.ini"));
    file.WriteString("Main", "IP", "x");
    EXPECT_EQ(fixtures::ReadFile(dir.File("missing-folder/Corvanel.ini")), "[Main]\nIP=x\n");
}

// A folder that cannot be made (a plain file stands in its place) fails even for root.
TEST_F(IniFileTest, FailedWriteThrows) {
    fixtures::WriteFile(dir.File("not-a-folder"), "x");
    IniFile file(dir.File("not-a-folder/Corvanel.ini"));
    EXPECT_THROW(file.WriteString("Main", "IP", "x"), IniFileError);
}

// A settings or preset file that cannot be read gives the fallbacks and says why, at once; what
// is there is never written over.
TEST_F(IniFileTest, AFileThatCannotBeReadGivesTheFallbacksAndIsLeftAlone) {
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const std::string name = dir.File(std::string(kind.name) + ".ini");
        kind.make(QString::fromStdString(name), kMaxSmallFileBytes);
        IniFile file(name);
        fixtures::ExpectQuick(
            [&] { EXPECT_EQ(file.ReadInteger("Main", "Port", 502), 502) << kind.name; }, kind.name);
        ASSERT_TRUE(file.ReadError()) << kind.name;
        EXPECT_TRUE(QString::fromStdString(*file.ReadError())
                        .startsWith(kind.message(QString::fromStdString(name))))
            << *file.ReadError();
        EXPECT_THROW(file.WriteInteger("Main", "Port", 1), IniFileError) << kind.name;
    }
    EXPECT_EQ(std::filesystem::file_size(dir.File("over the cap.ini")), kMaxSmallFileBytes + 1);

    IniFile fine(path);
    EXPECT_FALSE(fine.ReadError());
}

} // namespace
