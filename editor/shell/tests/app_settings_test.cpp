// The settings file wrappers and the shell's settings cache, against a program folder of
// the test's own.
#include "editor/shell/app_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ini_file.h"
#include "platform/program_dir.h"
#include "platform/settings.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

// Runs the settings code against a config.dll in a temporary program folder and checks both what a
// getter answers and what the file holds afterwards. The fixture redirects the process-wide
// program folder before each test and clears it after, so SettingsPath() and the log resolve
// inside dir_. WriteConfig plants raw file text, while Stored reads the file without going through
// CAppSettings, which is how the tests tell a cached answer from a stored one. Cached values live
// with the CAppSettings object, so a test that needs a fresh read makes a new one.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramDirForTesting(dir_.path().string()); }
  void TearDown() override { SetProgramDirForTesting(""); }
  void WriteConfig(const std::string& text) { test::WriteFile(dir_.path() / "config.dll", text); }
  std::string Config() const { return test::ReadFile(dir_.path() / "config.dll"); }
  // The "<missing>" fallback keeps an absent key from passing for a value that was written.
  std::string Stored(const char* section, const char* key) const {
    return IniRead(SettingsPath(), section, key, "<missing>");
  }
  std::string Log() const { return test::ReadFile(dir_.path() / "Log" / "debug.log"); }

  // gtest builds a new fixture for each test, so no test sees another's files, and the folder
  // object is still alive when TearDown runs.
  test::TempDir dir_{"kv_settings"};
};

TEST_F(Settings, ReadIniStringCutsValuesAndReadsMissingOnesAsEmpty) {
  const std::string long300(300, 'x');
  // 画 takes three bytes in UTF-8, here bytes 254 to 256 counted from 1. A plain cut at 254 would
  // keep one stray byte of it, so the expected value drops the whole character and ends at 253.
  const std::string chinese = std::string(253, 'a') + "画面";  // a character across byte 254
  WriteConfig("[setting]\r\nlastdir=" + long300 + "\r\nhardsel=" + chinese + "\r\n");
  EXPECT_EQ(ReadIniString("setting", "lastdir", SettingsPath()), std::string(254, 'x'));
  EXPECT_EQ(ReadIniString("setting", "hardsel", SettingsPath()), std::string(253, 'a'));
  EXPECT_EQ(ReadIniString("setting", "none", SettingsPath()), "");
  EXPECT_EQ(ReadIniString("nosection", "lastdir", SettingsPath()), "");
  EXPECT_EQ(ReadIniString("setting", "lastdir", (dir_.path() / "missing.dll").string()), "");
}

// One case of the cache: the file before, what is asked, and what the answer and the file
// hold afterwards.
TEST_F(Settings, CachedValuesAndTheirDefaults) {
  struct Case {
    const char* name;
    const char* before;  // config.dll, nullptr: no file
    // A pointer to member lets one loop drive the different integer getters.
    int (CAppSettings::*get)();
    int answer;
    const char* section;
    const char* key;
    // Differs from the text in before only where a default was written back: an empty hardsel ends
    // up as 6, while abc answers 0 and stays abc in the file.
    const char* storedAfter;
  } cases[] = {
      {"no file: hardsel 6 written back", nullptr, &CAppSettings::GetHardSel, 6, "setting", "hardsel", "6"},
      {"empty hardsel counts as missing", "[setting]\nhardsel=\n", &CAppSettings::GetHardSel, 6, "setting",
       "hardsel", "6"},
      {"hardsel abc gives 0", "[setting]\nhardsel=abc\n", &CAppSettings::GetHardSel, 0, "setting", "hardsel",
       "abc"},
      {"hardsel 12x gives 12", "[setting]\nhardsel=12x\n", &CAppSettings::GetHardSel, 12, "setting", "hardsel",
       "12x"},
      {"a GBK value gives 0", "[setting]\nhardsel=\xBB\xAD\n", &CAppSettings::GetHardSel, 0, "setting", "hardsel",
       "\xBB\xAD"},
      {"auto update defaults to 1", nullptr, &CAppSettings::GetAutoUpdate, 1, "update", "auto", "1"},
      {"auto update 0 is kept", "[update]\nauto=0\n", &CAppSettings::GetAutoUpdate, 0, "update", "auto", "0"},
      {"toolbox base defaults to 1", nullptr, &CAppSettings::GetToolBase, 1, "Tool", "base", "1"},
      {"toolbox control defaults to 1", "[tool]\ncontrol=\n", &CAppSettings::GetToolControl, 1, "Tool", "control",
       "1"},
  };
  for (const Case& c : cases) {
    // The previous case leaves a file behind, even one that began without any, because the getter
    // writes its default. Removing a file that does not exist is no error.
    std::filesystem::remove(dir_.path() / "config.dll");
    if (c.before) WriteConfig(c.before);
    CAppSettings settings;
    EXPECT_EQ((settings.*c.get)(), c.answer) << c.name;
    // Must follow the getter call, since it is the read itself that writes a missing default to
    // the file.
    EXPECT_EQ(Stored(c.section, c.key), c.storedAfter) << c.name;
  }
}

// An unusable folder is replaced in the file as well as in the answer. This differs from hardsel,
// where a value that is no number stays stored as it was.
TEST_F(Settings, TheLastFolderDefaultsToTheHomeFolder) {
  struct Case {
    const char* name;
    const char* before;
    std::string answer;
  } cases[] = {
      {"no file", nullptr, CAppSettings::DefaultLastDir()},
      {"an empty value", "[setting]\nlastdir=\n", CAppSettings::DefaultLastDir()},
      {"a GBK value is no folder here", "[setting]\nlastdir=/home/\xB9\xA4\xB3\xCC\n", CAppSettings::DefaultLastDir()},
      {"a stored folder", "[setting]\nlastdir=/srv/工程\n", "/srv/工程"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_.path() / "config.dll");
    if (c.before) WriteConfig(c.before);
    CAppSettings settings;
    EXPECT_EQ(settings.GetLastDir(), c.answer) << c.name;
    EXPECT_EQ(Stored("setting", "lastdir"), c.answer) << c.name;
  }
  // If the default were empty, the fallback cases above could pass by comparing empty with empty.
  EXPECT_FALSE(CAppSettings::DefaultLastDir().empty());
}

TEST_F(Settings, ReadsComeFromMemoryOnceCachedAndWritesGoThrough) {
  CAppSettings settings;
  EXPECT_TRUE(settings.SetHardSel(3));
  EXPECT_EQ(Stored("setting", "hardsel"), "3");
  WriteConfig("[setting]\nhardsel=9\n");  // edited by hand while the editor runs
  // The setter filled the cache with 3, so the 9 now in the file is not seen by this object.
  EXPECT_EQ(settings.GetHardSel(), 3);
  // Storing an empty folder succeeds, but the next read treats it as missing and answers the
  // default.
  EXPECT_TRUE(settings.SetLastDir(""));
  EXPECT_EQ(settings.GetLastDir(), CAppSettings::DefaultLastDir());
  EXPECT_TRUE(settings.SetLastDir(std::string(300, 'd')));
  // The cache keeps 259 bytes of the 300. ReadIniString stops at 254, so this answer cannot have
  // come through it.
  EXPECT_EQ(settings.GetLastDir(), std::string(259, 'd'));
}

TEST_F(Settings, TheWindowSizeKeepsAnUntypedValueAndIsAlwaysReadFromTheFile) {
  CAppSettings settings;
  EXPECT_TRUE(settings.SetWindowSize("800", "480"));
  // An empty height means the user typed none, so only the width is written and 480 stays.
  EXPECT_TRUE(settings.SetWindowSize("640", ""));
  EXPECT_EQ(Stored("window", "width"), "640");
  EXPECT_EQ(Stored("window", "height"), "480");
  WriteConfig("[window]\nwidth=1024\nheight=600\n");
  std::string w, h;
  // The same object wrote 640 by 480 earlier, so getting 1024 by 600 shows that the size is not
  // cached.
  settings.GetWindowSize(&w, &h);
  EXPECT_EQ(w, "1024");
  EXPECT_EQ(h, "600");
}

TEST_F(Settings, AnUnwritableFileIsLoggedAndTheCachedValueServes) {
  std::filesystem::create_directory(dir_.path() / "config.dll");  // no file can be written there
  CAppSettings settings;
  EXPECT_EQ(settings.GetAutoUpdate(), 1);
  // The result reports the failed write, yet the cache takes the new value, which is why the next
  // read gives 0 instead of the default 1.
  EXPECT_FALSE(settings.SetAutoUpdate(0));
  EXPECT_EQ(settings.GetAutoUpdate(), 0);
  EXPECT_FALSE(WriteIniString("lumbervex", "title", "批量下载", SettingsPath()));
  EXPECT_NE(Log().find("WriteIniString: cannot write [update] auto"), std::string::npos) << Log();
  EXPECT_NE(Log().find("[lumbervex] title"), std::string::npos);
}

}  // namespace
}  // namespace kv
