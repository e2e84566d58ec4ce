// The recent projects: four, newest first, kept in the user's settings file.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/frame/recent_files.h"
#include "platform/ini_file.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

TEST(RecentFiles, FourAreKeptNewestFirstAndGarbageIsDropped) {
  test::TempDir folder("kv_recent");
  const std::string file = (folder.path() / "Kestrun" / "Kestrun.ini").string();
  RecentFileList list(file);
  list.Load();  // no file: an empty list
  EXPECT_TRUE(list.Entries().empty());
  for (int i = 0; i < 6; ++i) list.Add("/p/" + std::to_string(i) + ".qvhmi");
  list.Add("/p/3.qvhmi");  // again: to the front, once
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/p/3.qvhmi", "/p/5.qvhmi", "/p/4.qvhmi", "/p/2.qvhmi"}));
  list.Add("relative.qvhmi");  // no absolute path: not taken
  EXPECT_EQ(list.Entries().size(), 4u);

  RecentFileList again(file);
  again.Load();
  EXPECT_EQ(again.Entries(), list.Entries());
  again.Remove(1);
  again.Remove(9);
  EXPECT_EQ(again.Entries(), (std::vector<std::string>{"/p/3.qvhmi", "/p/4.qvhmi", "/p/2.qvhmi"}));
  EXPECT_EQ(IniRead(file, "Recent File List", "File4", "none"), "none");

  // Ten entries and garbage: four keys are read, what is no path is dropped.
  std::string text = "[Recent File List]\n";
  const char* values[] = {"/a.qvhmi", "", "garbage \x01", "/a.qvhmi", "/b.qvhmi", "/c.qvhmi", "/d.qvhmi", "/e.qvhmi", "/f.qvhmi", "/g.qvhmi"};
  for (int i = 0; i < 10; ++i) text += "File" + std::to_string(i + 1) + "=" + values[i] + "\n";
  test::WriteFile(file, text);
  RecentFileList garbage(file);
  garbage.Load();
  EXPECT_EQ(garbage.Entries(), (std::vector<std::string>{"/a.qvhmi"}));
  garbage.Add("/z.qvhmi");
  EXPECT_EQ(IniRead(file, "Recent File List", "File2"), "/a.qvhmi");
  EXPECT_EQ(IniRead(file, "Recent File List", "File5"), "/b.qvhmi");  // other keys stay as they were
}

TEST(RecentFiles, AnUnwritableSettingsFileStillServesTheRun) {
  test::TempDir folder("kv_recent");
  test::WriteFile(folder.path() / "Kestrun", "a file where the folder belongs");
  RecentFileList list((folder.path() / "Kestrun" / "Kestrun.ini").string());
  list.Add("/p/1.qvhmi");
  EXPECT_EQ(list.Entries(), std::vector<std::string>{"/p/1.qvhmi"});
  EXPECT_FALSE(list.Save());
}

}  // namespace
}  // namespace kv
