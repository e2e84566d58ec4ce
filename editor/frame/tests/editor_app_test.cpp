// The editor's command line and display check.
#include "editor/frame/editor_app.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/recording_dialog_service.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

// Tests what happens before the main frame exists: reading the arguments, looking for a display
// and checking the project path. The table below shows that debug mode depends on the first
// argument alone but matches inside it, as in "x/DEBUGMODEy", and that a switch such as "/s" is
// not taken for the path while "/demo.qvhmi" is. The display test changes the process environment
// and puts it back; the path test reads the message boxes from a recorder.
TEST(CommandLine, DebugModeFromTheFirstArgumentOnlyAndTheProjectPath) {
  struct Case {
    std::vector<std::string> args;
    bool debug;
    std::string path;
  } cases[] = {
      {{}, false, ""},
      {{"/DEBUGMODE"}, true, ""},
      {{"/srv/p/demo.qvhmi"}, false, "/srv/p/demo.qvhmi"},
      {{"/DEBUGMODE", "demo.qvhmi"}, true, "demo.qvhmi"},
      {{"demo.qvhmi", "/DEBUGMODE"}, false, "demo.qvhmi"},
      {{"x/DEBUGMODEy"}, true, "x/DEBUGMODEy"},
      {{"-psn", "工程 1.qvhmi"}, false, "工程 1.qvhmi"},
      {{"/s", "/demo.qvhmi"}, false, "/demo.qvhmi"},
  };
  for (const Case& c : cases) {
    const StartOptions o = ParseCommandLine(c.args);
    EXPECT_EQ(o.debugMode, c.debug) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(o.openPath, c.path) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(CommandLine, ADisplayOrAChosenPlatformLetsItStart) {
  const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* n : names) {
    // The value is copied before unsetenv, after which the pointer from getenv may no longer hold.
    // Variables that were not set are not saved and so stay unset at the end.
    if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    ::unsetenv(n);
  }
  EXPECT_FALSE(HasDisplay());
  ::setenv("DISPLAY", ":0", 1);
  EXPECT_TRUE(HasDisplay());
  ::unsetenv("DISPLAY");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_TRUE(HasDisplay());
  ::unsetenv("QT_QPA_PLATFORM");
  // Later tests in this process need the real values back. The checks above are EXPECT, not
  // ASSERT, so a failure still reaches this line.
  for (auto& [n, v] : saved) ::setenv(n.c_str(), v.c_str(), 1);
  EXPECT_NE(NoDisplayText().find("QT_QPA_PLATFORM=offscreen"), std::string_view::npos);
}

TEST(CommandLine, AProjectThatIsNotThereIsReported) {
  test::TempDir dir{"kv_start"};
  test::WriteFile(dir.path() / "demo.qvhmi", "x");
  RecordingDialogService answers;
  EXPECT_TRUE(CheckProjectPath(dir / "demo.qvhmi"));
  EXPECT_TRUE(answers.messageBoxes().empty());
  // The second path is an existing folder, which must be refused just like a missing file.
  for (const std::string& bad : {dir / "missing.qvhmi", dir.path().string()}) {
    EXPECT_FALSE(CheckProjectPath(bad)) << bad;
    // ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(answers.messageBoxes().empty());
    EXPECT_NE(answers.messageBoxes().back().text.find(bad), std::string::npos);
    EXPECT_EQ(answers.messageBoxes().back().caption, "Kestrun");
  }
}

}  // namespace
}  // namespace kv
