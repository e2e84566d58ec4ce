// A pair of connected pseudo-terminals made by socat, for tests that talk over a real
// serial device: what one end writes the other reads. Header-only so the simulator's
// serial tests share it.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

struct serial_pty_pair {
  pid_t pid = -1;
  std::string a;  // device paths of the two ends
  std::string b;
  FILE* diagnostics = nullptr;

  // Starts `socat -d -d pty,raw,echo=0 pty,raw,echo=0` and reads the two device names
  // it reports. Returns false when socat is missing or reports nothing.
  bool start() {
    int err_pipe[2];
    if (pipe(err_pipe) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    std::vector<std::string> args = {"socat", "-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"};
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid, "socat", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(err_pipe[1]);
    if (rc != 0) {
      close(err_pipe[0]);
      pid = -1;
      return false;
    }
    FILE* err = fdopen(err_pipe[0], "r");
    char line[512];
    while ((a.empty() || b.empty()) && std::fgets(line, sizeof line, err) != nullptr) {
      const char* at = std::strstr(line, "PTY is ");
      if (at == nullptr) continue;
      std::string path = at + 7;
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
      (a.empty() ? a : b) = path;
    }
    diagnostics = err;  // kept open: socat's later notices fit the pipe's buffer
    return !a.empty() && !b.empty();
  }

  // Ends socat: both devices disappear.
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
    if (diagnostics != nullptr) {
      std::fclose(diagnostics);
      diagnostics = nullptr;
    }
  }
  ~serial_pty_pair() { stop(); }
};
