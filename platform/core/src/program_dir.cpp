// The program folder, the folder of the running program's file.
#include "platform/program_dir.h"

#include <mutex>

namespace kv {

namespace {

// Resolves paths against the executable's folder, worked out once on first use, or against a test
// override while that is not empty. The mutex guards the override.
std::mutex gMutex;
std::string gOverride;

std::string ExecutableFolder() {
  const std::string path = ExecutablePath();
  if (path.empty()) return ".";
  size_t slash = path.rfind('/');
  // "/app" gives an empty folder, so that ProgramPath's own slash makes "/x" and not "//x"; a bare
  // file name gives ".".
  return slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "" : ".") : path.substr(0, slash);
}

}  // namespace

const std::string& ProgramDir() {
  static const std::string folder = ExecutableFolder();
  std::lock_guard<std::mutex> lock(gMutex);
  return gOverride.empty() ? folder : gOverride;
}

void SetProgramDirForTesting(const std::string& dir) {
  std::lock_guard<std::mutex> lock(gMutex);
  gOverride = dir;
  while (gOverride.size() > 1 && gOverride.back() == '/') gOverride.pop_back();
}

std::string ProgramPath(std::string_view relative) {
  std::string rel = ToNativePath(relative);
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  return ProgramDir() + "/" + rel;
}

}  // namespace kv
