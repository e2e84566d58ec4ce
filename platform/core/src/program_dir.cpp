// The program folder, from the link /proc/self/exe of the running process.
#include "platform/program_dir.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace kv {

namespace {

std::mutex gMutex;
std::string gOverride;

std::string ExecutableFolder() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return ".";
    if (size_t(n) < buf.size()) {
      std::string path(buf.data(), size_t(n));
      size_t slash = path.rfind('/');
      return slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "" : ".") : path.substr(0, slash);
    }
    buf.resize(buf.size() * 2);
  }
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

std::string ToNativePath(std::string_view windowsPath) {
  std::string s(windowsPath);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string ProgramPath(std::string_view relative) {
  std::string rel = ToNativePath(relative);
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  return ProgramDir() + "/" + rel;
}

}  // namespace kv
