// The project file type against the desktop's own tools: desktop-file-validate accepts the
// entry (also for a program folder that needs quoting), and after a real registration with
// update-mime-database in a data folder of the test's own, xdg-mime gives a sample project
// the project type and the editor's entry as its program. Each check is skipped when its
// tools are not installed.
#include "filetype/project_file_type.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_files.h"

namespace kv::filetype {
namespace {

using kv::test::Quote;
using kv::test::RunCommand;
using kv::test::TempDir;
using kv::test::WriteFile;

bool Installed(const char* tool) {
  int status = 0;
  RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

TEST(ProjectFileTypePeer, DesktopFileValidateAcceptsTheEntry) {
  if (!Installed("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
  TempDir dir("kv_filetype_peer");
  for (const char* folder : {"/opt/Kestrun", "/home/li/My Programs/组态 $1 \"100%\""}) {
    const std::string entry = dir / "kestrun.desktop";
    WriteFile(entry, DesktopEntryText(folder));
    int status = 0;
    const std::string out = RunCommand("desktop-file-validate " + Quote(entry) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << folder << ":\n" << out;
    EXPECT_EQ(out, "") << folder;
  }
}

TEST(ProjectFileTypePeer, XdgMimeKnowsASampleProjectAfterTheRegistration) {
  if (!Installed("update-mime-database") || !Installed("xdg-mime") || !Installed("gio"))
    GTEST_SKIP() << "update-mime-database, xdg-mime or gio is not installed";
  TempDir dir("kv_filetype_peer");
  const std::string data = dir / "data";
  const Registration r = RegisterProjectFileType("/opt/Kestrun", data);
  ASSERT_TRUE(r.ok) << r.error;
  const std::string sample = dir / "样例工程.qvhmi";
  WriteFile(sample, std::string("\x01\x02project\x00\xff", 11));
  // xdg-mime asks gio on a GNOME desktop; gio reads the MIME database of XDG_DATA_HOME.
  const std::string environment = "env XDG_DATA_HOME=" + Quote(data) + " XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME ";
  int status = 0;
  const std::string type = RunCommand(environment + "xdg-mime query filetype " + Quote(sample) + " 2>/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Trimmed(type), kMimeType);
  if (Installed("update-desktop-database")) {
    const std::string program = RunCommand(environment + "xdg-mime query default " + std::string(kMimeType) + " 2>/dev/null");
    EXPECT_EQ(Trimmed(program), kDesktopFile);
  }
}

}  // namespace
}  // namespace kv::filetype
