// Starting other programs (the simulator, driver installers, the macro toolchain) with an
// argument vector through posix_spawn. No command line is ever put together for a shell,
// so arguments holding blanks, quotes or ';' reach the program unchanged.
#pragma once
#include <string>
#include <vector>

#include <sys/types.h>

namespace kv {

class Process {
 public:
  Process() = default;
  // A process still running is left running (started programs outlive the editor's
  // handle on them, as the simulator does).
  ~Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts `program` (a path, or a bare name looked up on PATH) with `args` after argv[0],
  // in `workingDir` when it is not empty. With `outputFile`, the program's standard output
  // and error go into that file (made anew; a link in its place is refused by the start)
  // and its input is /dev/null. False with `error` naming the program when it cannot be
  // started.
  bool Start(const std::string& program, const std::vector<std::string>& args, std::string* error = nullptr,
             const std::string& workingDir = {}, const std::string& outputFile = {});

  // Waits for the end and gives the exit code, 128 + the signal number when a signal
  // ended it, or -1 when no process was started.
  int Wait();
  // True and the code as Wait gives it when the process has ended; false while it runs.
  bool TryWait(int* exitCode);
  // Ends the process at once (SIGKILL); Wait then gives 128 + 9.
  void Kill();
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
  bool ended_ = false;
};

// Starts a program, waits for it and gives its exit code (as Process::Wait), or -1 with
// `error` set when it could not be started.
int RunProcess(const std::string& program, const std::vector<std::string>& args, std::string* error = nullptr,
               const std::string& workingDir = {});

// Starts a program that runs on its own (an installer, a driver tool): nobody waits for
// it, a thread of its own collects its end. False with `error` set as Process::Start.
bool StartDetached(const std::string& program, const std::vector<std::string>& args, std::string* error = nullptr,
                   const std::string& workingDir = {});

// Runs programs to their end, as RunProcess does. Code that drives outside tools (udevadm,
// usermod, the desktop's database updaters) takes a runner, so its tests record the
// command lines instead of running them (platform/recording_process_runner.h).
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // The exit code as Process::Wait gives it, or -1 with `error` set when the program could
  // not be started (it is missing, for one).
  virtual int Run(const std::string& program, const std::vector<std::string>& args, std::string* error = nullptr) = 0;
};

// The runner that starts real processes.
ProcessRunner& SystemProcessRunner();

}  // namespace kv
