// Path mapping and the running program's file (paths.h).
#include "common/paths.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace kv {

std::string ToNativePath(std::string_view windowsPath) {
  std::string s(windowsPath);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string ExecutablePath() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return {};
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer may
    // hold a cut path; it is doubled and read again.
    if (size_t(n) < buf.size()) return std::string(buf.data(), size_t(n));
    buf.resize(buf.size() * 2);
  }
}

std::string UserCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative value is ignored and HOME is tried instead; when neither is absolute the result is
  // empty.
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/Kestrun";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/Kestrun";
  return {};
}

}  // namespace kv
