// A test's own X server (Xvfb, no window manager) on the first free display, stopped with
// SIGTERM when the object goes so that it removes its lock and socket; and a variable of
// the test's environment set for the programs the test starts. Header only
// ("tests/support/x_server.h"); the server needs platform/core's Process.
#pragma once
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/process.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace kv::test {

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
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// The first display number no running X server holds. A lock whose process is gone (a
// server that was killed) is stale: the next server takes the number over.
inline int FreeDisplay() {
  namespace fs = std::filesystem;
  for (int n = 161; n < 260; ++n) {
    const std::string lock = ReadFile("/tmp/.X" + std::to_string(n) + "-lock");
    if (lock.empty()) {
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return n;
      continue;
    }
    const long pid = std::strtol(lock.c_str(), nullptr, 10);
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return n;
  }
  return -1;
}

class XServer {
 public:
  XServer() = default;
  ~XServer() {
    int code = 0;
    if (started_ && !server_.TryWait(&code)) ::kill(server_.Pid(), SIGTERM);
    if (started_) server_.Wait();
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Starts the server with one screen of that size ("1600x900x24") and waits until it
  // answers; false with the reason in error. scratch: a folder for the probe's output.
  bool Start(const std::string& screen, const std::filesystem::path& scratch, std::string* error) {
    const int number = FreeDisplay();
    if (number < 0) return *error = "no free display", false;
    display_ = ":" + std::to_string(number);
    if (!server_.Start("Xvfb", {display_, "-screen", "0", screen, "-nolisten", "tcp"}, error)) return false;
    started_ = true;
    for (int i = 0; i < 100; ++i) {
      int ended = 0;
      if (server_.TryWait(&ended)) return *error = "Xvfb on " + display_ + " ended with " + std::to_string(ended), false;
      if (RunProgram({"xdpyinfo", "-display", display_}, scratch / "xdpyinfo.txt", scratch / "xdpyinfo.err") == 0) {
        // Another server may hold the number after all: ours then ends.
        if (server_.TryWait(&ended)) return *error = "another server holds " + display_, false;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return *error = "Xvfb did not answer on " + display_, false;
  }
  const std::string& Display() const { return display_; }

 private:
  Process server_;
  bool started_ = false;
  std::string display_;
};

}  // namespace kv::test
