// The debug log: one entry per call, the file opened, appended and closed each time.
#include "editor/shell/debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/program_dir.h"

namespace kv {
namespace {

// Appends time-stamped entries to one log file shared by several threads. WriteDebugLog builds the
// entry first, then holds the lock from LogLock while it creates the folder, opens the file,
// writes and closes. The mutex is a local static, so it is constructed on first use.
std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

// A write may take fewer bytes than asked, so the loop goes on from where the last one stopped.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

std::string DebugLogPath() { return ProgramPath("Log\\debug.log"); }

int WriteDebugLog(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  const int stampLength = std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d\t",
                                        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                        local.tm_hour, local.tm_min, local.tm_sec);
  std::string entry(stamp, size_t(stampLength));
  // The stamp normally takes 20 bytes with its tab, which leaves 1003 for the text.
  entry.append(text.substr(0, kDebugLogEntryLimit - entry.size()));

  std::lock_guard<std::mutex> hold(LogLock());
  ::mkdir(ProgramPath("Log").c_str(), 0777);  // one level; a failure shows at the open
  const int fd = ::open(DebugLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  struct stat st{};
  bool ok = ::fstat(fd, &st) == 0;
  // The separator goes before an entry, and only into a file that already has content, so the size
  // must be read under the lock.
  if (ok && st.st_size > 0) ok = WriteAll(fd, "\r\n", 2);
  ok = ok && WriteAll(fd, entry.data(), entry.size());
  // The close comes first in the expression so that the descriptor is released even after a failed
  // write.
  ok = ::close(fd) == 0 && ok;
  return ok ? 1 : 0;
}

void WriteDebugLogText(const char* text) { WriteDebugLog(text ? text : ""); }

}  // namespace kv
