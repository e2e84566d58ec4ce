// A process runner for tests: it records every command line asked for and answers with the
// exit code the test set for that program (0 unless set; -1 stands for a missing program),
// so code that drives system tools is tested without running them. Safe to use from
// worker threads.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process.h"

namespace kv {

class RecordingProcessRunner : public ProcessRunner {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> args;
  };

  // The code that runs of `program` give from now on.
  void SetExitCode(const std::string& program, int code);

  int Run(const std::string& program, const std::vector<std::string>& args, std::string* error = nullptr) override;

  std::vector<Call> Calls() const;
  // Each call as one line, the program and its arguments joined by blanks
  // ("udevadm control --reload").
  std::vector<std::string> Lines() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, int> codes_;
  std::vector<Call> calls_;
};

}  // namespace kv
