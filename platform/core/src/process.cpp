// Processes through posix_spawn with an argument vector.
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

// Starts child programs through posix_spawn and turns their end into a single exit code. A Process
// handles one child at a time: Start launches it, Wait or TryWait reaps it and stores the code,
// and only then will Start accept another. RunProcess does both in the caller's thread, while
// StartDetached leaves the waiting to a thread of its own.
extern char** environ;

namespace kv {

namespace {

// A child ended by a signal gives 128 plus the signal number, so SIGKILL (9) reads as 137.
int CodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

bool Process::Start(const std::string& program, const std::vector<std::string>& args, std::string* error,
                    const std::string& workingDir, const std::string& outputFile) {
  // A child that has exited still counts as running until Wait or TryWait has reaped it.
  if (pid_ > 0 && !ended_) {
    if (error) *error = "a process is already running for this handle";
    return false;
  }
  pid_ = -1;
  ended_ = false;
  exitCode_ = -1;
  if (program.empty()) {
    if (error) *error = "no program to start";
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The null ends the vector for posix_spawn; the other pointers borrow from program and args,
  // which outlive the call.
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  if (!outputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
    // Runs after the open of descriptor 1, so errors land in the same file as normal output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  // A name without a slash is looked up in PATH; one with a slash is used as a path.
  const bool search = program.find('/') == std::string::npos;
  int rc = search ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                  : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The spawn calls return the error number itself, so strerror takes rc and not errno.
  if (rc != 0) {
    if (error) *error = "cannot start \"" + program + "\": " + std::strerror(rc);
    return false;
  }
  pid_ = pid;
  return true;
}

int Process::Wait() {
  if (pid_ <= 0) return -1;
  if (ended_) return exitCode_;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  ended_ = true;
  exitCode_ = r == pid_ ? CodeOf(status) : -1;
  return exitCode_;
}

bool Process::TryWait(int* exitCode) {
  if (pid_ <= 0) return false;
  if (!ended_) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    // Zero means the child is still running; nothing is stored, so the caller can ask again.
    if (r == 0) return false;
    ended_ = true;
    exitCode_ = r == pid_ ? CodeOf(status) : -1;
  }
  if (exitCode) *exitCode = exitCode_;
  return true;
}

void Process::Kill() {
  // Once reaped, the pid may belong to another process, so no signal is sent. A killed child still
  // has to be waited for.
  if (pid_ > 0 && !ended_) ::kill(pid_, SIGKILL);
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args, std::string* error,
                   const std::string& workingDir) {
  auto process = std::make_unique<Process>();
  if (!process->Start(program, args, error, workingDir)) return false;
  // The thread owns the Process and reaps the child, which would otherwise stay a zombie.
  std::thread([process = std::move(process)] { process->Wait(); }).detach();
  return true;
}

int RunProcess(const std::string& program, const std::vector<std::string>& args, std::string* error,
               const std::string& workingDir) {
  Process process;
  if (!process.Start(program, args, error, workingDir)) return -1;
  return process.Wait();
}

namespace {

class SystemRunner : public ProcessRunner {
 public:
  int Run(const std::string& program, const std::vector<std::string>& args, std::string* error) override {
    return RunProcess(program, args, error);
  }
};

}  // namespace

ProcessRunner& SystemProcessRunner() {
  static SystemRunner runner;
  return runner;
}

}  // namespace kv
