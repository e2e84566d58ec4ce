// The built editor on an X server without a window manager (Xvfb): its main window covers
// the screen, as xwininfo sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/process.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tests/support/x_server.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs the built program against an X server of the test's own and reads the main window's
// geometry from the tree that xwininfo prints. The program inherits its display and settings
// folder from the scoped environment, so these are set before it starts. The test then polls, with
// pauses that add up to 30 s, until the window is wide enough.
TEST(EditorOnX, TheMainWindowCoversTheScreenWithoutAWindowManager) {
  test::TempDir program("kv_x_program"), user("kv_x_user"), out("kv_x_out");
  for (const char* file : {"Kestrun", "libRQKestrun.so", "RQDevice.dll"})
    fs::copy_file(fs::path(KV_PROGRAM_DIR) / file, program.path() / file);
  test::XServer server;
  std::string error;
  ASSERT_TRUE(server.Start("1600x900x24", out.path(), &error)) << error;
  const std::string display = server.Display();

  test::ScopedEnv x("DISPLAY", display.c_str()), qpa("QT_QPA_PLATFORM", "xcb"), config("XDG_CONFIG_HOME", user.path().c_str()),
      asan("ASAN_OPTIONS", "detect_leaks=0");
  Process editor;
  ASSERT_TRUE(editor.Start((program.path() / "Kestrun").string(), {}, &error)) << error;
  // Ends the editor when a failed ASSERT returns early too. Declared last, it is destroyed first,
  // while the server still runs.
  struct StopEditor {
    Process& p;
    ~StopEditor() {
      p.Kill();
      p.Wait();
    }
  } stopEditor{editor};

  // "Kestrun": ("Kestrun" "Kestrun")  1600x900+0+0  +0+0
  const std::regex frame(R"re("Kestrun": \("Kestrun" "Kestrun"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))re");
  std::smatch found;
  std::string tree;
  for (int i = 0; i < 150; ++i) {
    int code = 0;
    ASSERT_FALSE(editor.TryWait(&code)) << "the editor ended with " << code;
    test::RunProgram({"xwininfo", "-display", display, "-root", "-tree"}, out.path() / "tree.txt", out.path() / "tree.err");
    tree = test::ReadFile(out.path() / "tree.txt");
    // A narrower match is polled again, as the window may be listed before it has its full size.
    // The match refers into `tree`, which must therefore outlive the loop unchanged.
    if (std::regex_search(tree, found, frame) && std::stoi(found[1]) >= 1600) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(found.empty()) << tree;
  EXPECT_EQ(std::stoi(found[1]), 1600) << tree;
  EXPECT_EQ(std::stoi(found[2]), 900) << tree;
  EXPECT_EQ(std::stoi(found[3]), 0);
  EXPECT_EQ(std::stoi(found[4]), 0);
}

}  // namespace
}  // namespace kv
