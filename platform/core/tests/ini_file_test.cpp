#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/archive_password.h"
#include "common/level_passwords.h"
#include "platform/program_dir.h"
#include "platform/settings.h"
#include "tests/support/test_files.h"

namespace {

TEST(Ini, Read) {
  const std::string text =
      "; settings\r\n"
      "[setting]\r\n"
      "lastdir = C:\\Projects\\a b \r\n"
      "HardSel=3\r\n"
      "quoted=\"x\"\r\n"
      "empty=\r\n"
      "[update]\r\n"
      "auto=1\r\n"
      "[SETTING]\r\n"
      "late=only in the second copy\r\n"
      "[window]\n"
      "width=800\n"
      "eq=a=b";  // no line end at the end
  struct Case { const char* name; const char* section; const char* key; std::optional<std::string> value; };
  const Case cases[] = {
      {"blanks around the value are removed", "setting", "lastdir", "C:\\Projects\\a b"},
      {"section and key match without case", "SETTING", "hardsel", "3"},
      {"quotes are kept", "setting", "quoted", "\"x\""},
      {"empty value is present", "setting", "empty", ""},
      {"missing key", "setting", "width", std::nullopt},
      {"missing section", "backup", "autosave", std::nullopt},
      {"only the first section of a name is read", "setting", "late", std::nullopt},
      {"LF lines", "window", "width", "800"},
      {"last line without line end, '=' in the value", "window", "eq", "a=b"},
      {"comment is no key", "setting", "; settings", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::IniFind(text, c.section, c.key), c.value) << c.name;
}

TEST(Ini, WriteKeepsEveryOtherLine) {
  struct Case { const char* name; std::string before; const char* section; const char* key; const char* value; std::string after; };
  const Case cases[] = {
      {"new file", "", "setting", "lastdir", "/p", "[setting]\r\nlastdir=/p\r\n"},
      {"replace a value, keep spelling and CRLF", "; c\r\n[Setting]\r\n LastDir = old \r\nx=1\r\n", "setting", "lastdir", "new",
       "; c\r\n[Setting]\r\n LastDir=new\r\nx=1\r\n"},
      {"add a key after the section's last line", "[a]\nk=1\n\n[b]\nm=2\n", "a", "n", "3", "[a]\nk=1\nn=3\n\n[b]\nm=2\n"},
      {"add a section at the end without a final line end", "[a]\nk=1", "b", "x", "y", "[a]\nk=1\n[b]\nx=y\n"},
      {"add a key to a last section without a final line end", "[a]\nk=1", "a", "x", "y", "[a]\nk=1\nx=y"},
      {"add a key to an empty section", "[a]\r\n[b]\r\n", "a", "k", "v", "[a]\r\nk=v\r\n[b]\r\n"},
      {"write to the first of duplicate sections", "[a]\nk=1\n[a]\nk=2\n", "a", "k", "9", "[a]\nk=9\n[a]\nk=2\n"},
      {"file ending in a lone CR (found by fuzzing)", "\r\n[setting\r", "setting", "k", "v", "\r\n[setting\r\r\nk=v"},
      {"value written raw", "", "s", "k", "\"q\\n\";x", "[s]\r\nk=\"q\\n\";x\r\n"},
  };
  for (const auto& c : cases) {
    const std::string after = kv::IniSet(c.before, c.section, c.key, c.value);
    EXPECT_EQ(after, c.after) << c.name;
    EXPECT_EQ(kv::IniFind(after, c.section, c.key), std::string(c.value)) << c.name;
  }
}

TEST(Ini, EraseTakesOnlyTheKeysLine) {
  struct Case { const char* name; std::string before; const char* section; const char* key; std::string after; };
  const Case cases[] = {
      {"the key's whole line with its CRLF", "[a]\r\nk=1\r\nPassWord = x\r\nm=2\r\n", "A", "password", "[a]\r\nk=1\r\nm=2\r\n"},
      {"the last line without a line end", "[a]\nk=1\npassword=x", "a", "password", "[a]\nk=1\n"},
      {"only in the first section of the name", "[a]\nk=1\n[b]\npassword=x\n[a]\npassword=y\n", "a", "password",
       "[a]\nk=1\n[b]\npassword=x\n[a]\npassword=y\n"},
      {"a missing section changes nothing", "[b]\npassword=x\n", "a", "password", "[b]\npassword=x\n"},
      {"a comment is no key", "[a]\n;password=x\n", "a", ";password", "[a]\n;password=x\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::IniErase(c.before, c.section, c.key), c.after) << c.name;

  kv::test::TempDir dir("kv_ini");
  const std::string file = dir / "config.dll";
  EXPECT_TRUE(kv::IniDelete(file, "a", "k")) << "nothing to remove from a missing file";
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(kv::IniWrite(file, "a", "k", "1"));
  ASSERT_TRUE(kv::IniWrite(file, "a", "m", "2"));
  EXPECT_TRUE(kv::IniDelete(file, "a", "k"));
  EXPECT_EQ(kv::test::ReadFile(file), "[a]\r\nm=2\r\n");
  EXPECT_FALSE(kv::IniDelete(dir.path().string(), "a", "k")) << "a folder in the file's place";
}

TEST(Ini, FilesLongLinesAndIntegers) {
  kv::test::TempDir dir("kv_ini");
  const std::string file = dir / "config.dll";
  EXPECT_EQ(kv::IniRead(file, "setting", "lastdir", "none"), "none");
  EXPECT_EQ(kv::IniReadInt(file, "window", "width", 1024), 1024);

  const std::string longValue(64 * 1024, 'v');
  ASSERT_TRUE(kv::IniWrite(file, "setting", "lastdir", longValue));
  ASSERT_TRUE(kv::IniWrite(file, "window", "width", "800px"));
  ASSERT_TRUE(kv::IniWrite(file, "window", "height", "-x"));
  ASSERT_TRUE(kv::IniWrite(file, "window", "big", "99999999999"));
  EXPECT_EQ(kv::IniRead(file, "setting", "lastdir"), longValue);
  EXPECT_EQ(kv::IniReadInt(file, "window", "width", 0), 800);
  EXPECT_EQ(kv::IniReadInt(file, "window", "height", 7), 0) << "present but not a number";
  EXPECT_EQ(kv::IniReadInt(file, "window", "big", 0), 0x7FFFFFFF);

  EXPECT_FALSE(kv::IniWrite(file, "window", "width", "1\r\n[evil]"));
  EXPECT_FALSE(kv::IniWrite(file, "window", "a=b", "1"));
  EXPECT_FALSE(kv::IniWrite(file, "win]dow", "a", "1"));
  EXPECT_FALSE(kv::IniWrite(file, "window", " ", "1"));
  EXPECT_EQ(kv::IniRead(file, "evil", "width", "-"), "-");
  EXPECT_FALSE(kv::IniWrite(dir / "no/such/folder/config.dll", "a", "b", "c"));
}

// A settings file keeps what the user gave it: its mode, and the link it is reached by.
TEST(Ini, WriteKeepsModeAndLink) {
  kv::test::TempDir dir("kv_ini");
  const std::string file = dir / "config.dll";
  ASSERT_TRUE(kv::IniWrite(file, "a", "k", "1"));
  std::filesystem::permissions(file, std::filesystem::perms(0600));
  ASSERT_TRUE(kv::IniWrite(file, "a", "k", "2"));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
  std::filesystem::create_symlink(file, dir / "linked.dll");
  ASSERT_TRUE(kv::IniWrite(dir / "linked.dll", "a", "k", "3"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "linked.dll"));
  EXPECT_EQ(kv::IniRead(file, "a", "k"), "3");
  ASSERT_TRUE(kv::IniWrite(file, "a", "gone", "4"));
  ASSERT_TRUE(kv::IniDelete(dir / "linked.dll", "a", "gone"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "linked.dll"));
  EXPECT_EQ(kv::IniRead(file, "a", "gone", "-"), "-");
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
}

TEST(Settings, ArchivePasswordDefaultAndOverride) {
  kv::test::TempDir dir("kv_settings");
  kv::SetProgramDirForTesting(dir.path().string());
  EXPECT_EQ(kv::SettingsPath(), dir / "config.dll");
  EXPECT_EQ(kv::ArchivePassword(), kv::kDefaultArchivePassword);
  ASSERT_TRUE(kv::IniWrite(kv::SettingsPath(), kv::kArchivePasswordSection, kv::kArchivePasswordKey, ""));
  EXPECT_EQ(kv::ArchivePassword(), kv::kDefaultArchivePassword) << "empty keeps the default";
  ASSERT_TRUE(kv::IniWrite(kv::SettingsPath(), "Archive", "Password", "site;pw"));
  EXPECT_EQ(kv::ArchivePassword(), "site;pw");
  kv::SetProgramDirForTesting("");
}

TEST(Settings, ScriptExternLibrariesNoneByDefault) {
  kv::test::TempDir dir("kv_settings");
  kv::SetProgramDirForTesting(dir.path().string());
  EXPECT_TRUE(kv::ScriptExternLibraries().empty());
  ASSERT_TRUE(kv::IniWrite(kv::SettingsPath(), "Script", "ExternLibraries", " /opt/a.so;;/opt/b c.so ; "));
  EXPECT_EQ(kv::ScriptExternLibraries(), (std::vector<std::string>{"/opt/a.so", "/opt/b c.so"}));
  kv::SetProgramDirForTesting("");
}

TEST(Settings, SimulatorSerialDeviceDefaultAndOverride) {
  kv::test::TempDir dir("kv_settings");
  kv::SetProgramDirForTesting(dir.path().string());
  EXPECT_EQ(kv::SimulatorSerialDevice(), "/dev/ttyS4");
  ASSERT_TRUE(kv::IniWrite(kv::SettingsPath(), "Simulator", "SerialDevice", ""));
  EXPECT_EQ(kv::SimulatorSerialDevice(), "/dev/ttyS4") << "empty keeps the default";
  ASSERT_TRUE(kv::IniWrite(kv::SettingsPath(), "simulator", "serialDevice", "/dev/ttyUSB0"));
  EXPECT_EQ(kv::SimulatorSerialDevice(), "/dev/ttyUSB0");
  kv::SetProgramDirForTesting("");
}

TEST(Settings, LevelPasswordDefaultsAndOverrides) {
  kv::test::TempDir dir("kv_settings");
  kv::SetProgramDirForTesting(dir.path().string());
  EXPECT_EQ(kv::LevelPasswordDefaults(), kv::kDefaultLevelPasswords);
  const std::string file = kv::SettingsPath();
  ASSERT_TRUE(kv::IniWrite(file, "project", "levelPassword1", "12345678"));
  ASSERT_TRUE(kv::IniWrite(file, "project", "levelPassword2", "123456789"));  // nine digits
  ASSERT_TRUE(kv::IniWrite(file, "project", "levelPassword3", "12a"));
  ASSERT_TRUE(kv::IniWrite(file, "project", "levelPassword8", "0"));
  const auto passwords = kv::LevelPasswordDefaults();
  EXPECT_EQ(passwords[0], 12345678);
  EXPECT_EQ(passwords[1], kv::kDefaultLevelPasswords[1]);
  EXPECT_EQ(passwords[2], kv::kDefaultLevelPasswords[2]);
  EXPECT_EQ(passwords[3], kv::kDefaultLevelPasswords[3]);
  EXPECT_EQ(passwords[7], 0);
  kv::SetProgramDirForTesting("");
}

}  // namespace
