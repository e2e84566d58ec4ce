// A test's own X server (Xvfb, no window manager) on a display of its own, stopped with
// SIGTERM when the object goes so that it removes its lock and socket; and a variable of
// the test's environment set for the programs the test starts. Header only
// ("tests/support/x_server.h"); the server needs platform/core's Process.
#pragma once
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
  // answers; false with the reason in error. scratch: a folder for the server's output and
  // the probe's. The server takes the first display number free when it starts and writes
  // it on its output (-displayfd) once it accepts clients, so two tests starting servers at
  // the same time never reach for one number.
  bool Start(const std::string& screen, const std::filesystem::path& scratch, std::string* error) {
    const std::filesystem::path output = scratch / "xvfb.txt";
    if (!server_.Start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}, error, {},
                       output.string()))
      return false;
    started_ = true;
    for (int i = 0; i < 200; ++i) {
      int ended = 0;
      if (server_.TryWait(&ended)) return *error = "Xvfb ended with " + std::to_string(ended), false;
      if (display_.empty()) display_ = DisplayWritten(ReadFile(output));
      if (!display_.empty() &&
          RunProgram({"xdpyinfo", "-display", display_}, scratch / "xdpyinfo.txt", scratch / "xdpyinfo.err") == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return *error = "Xvfb did not answer" + (display_.empty() ? std::string() : " on " + display_), false;
  }
  const std::string& Display() const { return display_; }

 private:
  // The display the server wrote, ":<n>", from a line of digits alone among its messages;
  // empty while it has written none.
  static std::string DisplayWritten(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
      std::size_t end = text.find('\n', begin);
      if (end == std::string::npos) break;  // a line still being written
      const std::string line = text.substr(begin, end - begin);
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return ":" + line;
      begin = end + 1;
    }
    return {};
  }

  Process server_;
  bool started_ = false;
  std::string display_;
};

}  // namespace kv::test
