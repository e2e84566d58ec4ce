// The bounded whole-file reader and the transactional file writer (file_io.h).
#include "common/file_io.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

const char* FileStatusText(FileStatus status) {
  switch (status) {
    case FileStatus::kOk: return "";
    case FileStatus::kMissing: return "the file does not exist";
    case FileStatus::kNotRegular: return "a folder, pipe or device stands where a file was expected";
    case FileStatus::kTooLarge: return "the file is larger than allowed";
    case FileStatus::kReadFailed: return "the file cannot be read";
    case FileStatus::kWriteFailed: return "the file cannot be written";
  }
  return "unknown file error";
}

namespace {

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

template <typename Container>
FileStatus ReadInto(const std::string& path, Container& out, size_t limit) {
  out.clear();
  // Refuse what is no regular file before opening it: opening a device can act on it.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return IsMissing(errno) ? FileStatus::kMissing : FileStatus::kReadFailed;
  if (!S_ISREG(st.st_mode)) return FileStatus::kNotRegular;
  // O_NONBLOCK: should a FIFO take the file's place after the check, opening it does not
  // wait for a writer; the check on the open file below refuses it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return IsMissing(errno) ? FileStatus::kMissing : FileStatus::kReadFailed;
  FileStatus status = FileStatus::kOk;
  if (::fstat(fd, &st) != 0) status = FileStatus::kReadFailed;
  else if (!S_ISREG(st.st_mode)) status = FileStatus::kNotRegular;
  else if (static_cast<uintmax_t>(st.st_size) > limit) status = FileStatus::kTooLarge;
  else out.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  while (status == FileStatus::kOk) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status = FileStatus::kReadFailed;
    if (n <= 0) break;
    // The file may grow while it is read: the limit holds for what is read, too.
    if (static_cast<size_t>(n) > limit - out.size()) status = FileStatus::kTooLarge;
    else out.insert(out.end(), chunk, chunk + n);
  }
  ::close(fd);
  if (status != FileStatus::kOk) out.clear();
  return status;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void SyncFolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

mode_t ProcessUmask() {
  // The kernel tells the mask in /proc/self/status. Reading it through umask() means
  // setting it for a moment, and a file another thread creates in that moment would be
  // made with no mask at all; only a kernel without that line gets that way.
  std::string status;
  if (ReadInto("/proc/self/status", status, 1 << 16) == FileStatus::kOk) {
    const size_t at = status.find("\nUmask:");
    if (at != std::string::npos) {
      mode_t mask = 0;
      size_t i = at + 7;
      while (i < status.size() && (status[i] == ' ' || status[i] == '\t')) ++i;
      bool any = false;
      for (; i < status.size() && status[i] >= '0' && status[i] <= '7'; ++i, any = true)
        mask = mode_t(mask * 8 + (status[i] - '0'));
      if (any) return mask & 0777;
    }
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

FileStatus ReadFileBounded(const std::string& path, std::string& out, size_t limit) { return ReadInto(path, out, limit); }
FileStatus ReadFileBounded(const std::string& path, std::vector<uint8_t>& out, size_t limit) {
  return ReadInto(path, out, limit);
}

FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes) {
  return WriteFileReplacing(path, bytes, 0666 & ~ProcessUmask());
}

FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes, unsigned newFileMode) {
  if (path.empty() || path.back() == '/') return FileStatus::kWriteFailed;
  // A link in the target's place keeps the permissions of what it names, and the rename
  // below replaces the link itself, so nothing is written through it.
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return FileStatus::kNotRegular;
  std::string temp = path + ".saving-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return FileStatus::kWriteFailed;
  // mkostemp makes the file private: give it the old file's permissions, or those the
  // caller asked for.
  bool ok = ::fchmod(fd, exists ? (st.st_mode & 07777) : (newFileMode & 07777)) == 0;
  ok = ok && WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return FileStatus::kWriteFailed;
  }
  SyncFolderOf(path);
  return FileStatus::kOk;
}

}  // namespace kv
