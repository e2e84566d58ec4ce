// The built editor on an X server without a window manager (Xvfb): its main window covers
// the screen, as xwininfo sees it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/process.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A variable of the test's environment for the programs it starts, restored afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// The first display number no running X server holds. A lock whose process is gone (a
// server that was killed) is stale: the next server takes the number over.
int FreeDisplay() {
  for (int n = 161; n < 260; ++n) {
    const std::string lock = test::ReadFile("/tmp/.X" + std::to_string(n) + "-lock");
    if (lock.empty()) {
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return n;
      continue;
    }
    const long pid = std::strtol(lock.c_str(), nullptr, 10);
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return n;
  }
  return -1;
}

TEST(EditorOnX, TheMainWindowCoversTheScreenWithoutAWindowManager) {
  test::TempDir program("kv_x_program"), user("kv_x_user"), out("kv_x_out");
  for (const char* file : {"Kestrun", "libRQKestrun.so", "RQDevice.dll"})
    fs::copy_file(fs::path(KV_PROGRAM_DIR) / file, program.path() / file);
  const int number = FreeDisplay();
  ASSERT_GT(number, 0);
  const std::string display = ":" + std::to_string(number);

  Process server;
  std::string error;
  ASSERT_TRUE(server.Start("Xvfb", {display, "-screen", "0", "1600x900x24", "-nolisten", "tcp"}, &error)) << error;
  // Ended with SIGTERM, so the server removes its lock and socket.
  struct Stop {
    Process& p;
    ~Stop() {
      int code = 0;
      if (!p.TryWait(&code)) ::kill(p.Pid(), SIGTERM);
      p.Wait();
    }
  } stopServer{server};
  bool up = false;
  for (int i = 0; i < 100 && !up; ++i) {
    up = test::RunProgram({"xdpyinfo", "-display", display}, out.path() / "info.txt", out.path() / "info.err") == 0;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(up) << "Xvfb did not answer on " << display;
  int ended = 0;
  ASSERT_FALSE(server.TryWait(&ended)) << "another server holds " << display << "; ours ended with " << ended;

  ScopedEnv x("DISPLAY", display.c_str()), qpa("QT_QPA_PLATFORM", "xcb"), config("XDG_CONFIG_HOME", user.path().c_str()),
      asan("ASAN_OPTIONS", "detect_leaks=0");
  Process editor;
  ASSERT_TRUE(editor.Start((program.path() / "Kestrun").string(), {}, &error)) << error;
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
