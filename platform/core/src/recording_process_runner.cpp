// The recording process runner of tests.
#include "platform/recording_process_runner.h"

namespace kv {

// Records program runs without starting anything and returns the exit code set for the program, or
// 0 if none was set. One mutex guards both the codes and the calls.
void RecordingProcessRunner::SetExitCode(const std::string& program, int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  codes_[program] = code;
}

int RecordingProcessRunner::Run(const std::string& program, const std::vector<std::string>& args, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({program, args});
  auto it = codes_.find(program);
  const int code = it == codes_.end() ? 0 : it->second;
  // RunProcess also returns -1 when a start fails, so this code brings an error text with it.
  if (code == -1 && error) *error = "cannot start \"" + program + "\": No such file or directory";
  return code;
}

std::vector<RecordingProcessRunner::Call> RecordingProcessRunner::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<std::string> RecordingProcessRunner::Lines() const {
  std::vector<std::string> lines;
  // Calls() locks and returns a copy; holding the mutex here as well would deadlock.
  for (const Call& call : Calls()) {
    std::string line = call.program;
    for (const std::string& a : call.args) line += " " + a;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace kv
