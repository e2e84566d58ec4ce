// The bounded whole-file reader and the transactional file writer (file_io.h).
//
// Everything below a folder is reached with openat and O_NOFOLLOW from a descriptor of
// that folder, one name at a time, so a link put in place between a check and the use is
// refused as well.
#include "common/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

const char* WriteErrorText(int error) {
  switch (error) {
    case ENOSPC: return "磁盘空间不足";
    case EDQUOT: return "磁盘配额已用完";
    case EROFS: return "磁盘是只读的";
    case EACCES:
    case EPERM: return "没有写入权限";
    case EFBIG: return "文件超过允许的大小";
    default: return "文件写入失败";
  }
}

const char* FileStatusText(FileStatus status) {
  switch (status) {
    case FileStatus::kOk: return "";
    case FileStatus::kMissing: return "the file does not exist";
    case FileStatus::kNotRegular: return "a folder, pipe or device stands where a file was expected";
    case FileStatus::kTooLarge: return "the file is larger than allowed";
    case FileStatus::kReadFailed: return "the file cannot be read";
    case FileStatus::kWriteFailed: return "the file cannot be written";
    case FileStatus::kLink: return "a symbolic link stands where a file or folder was expected";
  }
  return "unknown file error";
}

namespace {

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// A descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(-1); }
  void Reset(int f) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
  int Release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

// Splits a relative name into its parts; false for an empty name or an empty, "." or ".."
// part (nothing that could climb out of the folder or name it twice).
bool SplitRelative(std::string_view relative, std::vector<std::string>& parts) {
  parts.clear();
  if (relative.empty()) return false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view part = relative.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    parts.emplace_back(part);
    start = end + 1;
  }
  return true;
}

// What stands at `name` in the folder `dir`, for a status: a link, something that is not
// `want` (S_IFDIR or S_IFREG), or nothing.
FileStatus Classify(int dir, const std::string& name, mode_t want, FileStatus otherwise) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return IsMissing(errno) ? FileStatus::kMissing : otherwise;
  if (S_ISLNK(st.st_mode)) return FileStatus::kLink;
  if ((st.st_mode & S_IFMT) != want) return FileStatus::kNotRegular;
  return otherwise;
}

// Opens the sub-folder `name` of `dir` without following a link; creates it first when
// `create` is set and it is missing.
FileStatus OpenSubFolder(int dir, const std::string& name, bool create, Fd& out) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(dir, name.c_str(), flags);
  if (fd < 0 && errno == ENOENT && create) {
    if (::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) return FileStatus::kWriteFailed;
    fd = ::openat(dir, name.c_str(), flags);
  }
  if (fd >= 0) {
    out.Reset(fd);
    return FileStatus::kOk;
  }
  const int error = errno;
  FileStatus status = Classify(dir, name, S_IFDIR, create ? FileStatus::kWriteFailed : FileStatus::kReadFailed);
  if (status == FileStatus::kMissing && !IsMissing(error)) status = FileStatus::kReadFailed;
  return status;
}

// Opens the folder that holds the last part of `parts` below `root`; `parts` keeps that
// last part alone.
FileStatus OpenFolderOf(const std::string& root, std::vector<std::string>& parts, bool create, Fd& dir) {
  // The caller's folder: links in its own path are the caller's choice.
  dir.Reset(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return IsMissing(errno) ? FileStatus::kMissing : FileStatus::kReadFailed;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    Fd next;
    if (FileStatus status = OpenSubFolder(dir.fd, parts[i], create, next); status != FileStatus::kOk) return status;
    dir.Reset(next.Release());
  }
  parts.erase(parts.begin(), parts.end() - 1);
  return FileStatus::kOk;
}

// Opens `name` in `dir` (AT_FDCWD and a path for a path-based read) for reading. What is no
// regular file is refused before it is opened, since opening a device can act on it; the
// open never blocks (should a FIFO take the file's place after the check, the check on the
// open file refuses it).
FileStatus OpenForReading(int dir, const char* name, FileLinks links, size_t limit, Fd& fd, uint64_t& size) {
  struct stat st {};
  const int statFlags = links == FileLinks::kRefuse ? AT_SYMLINK_NOFOLLOW : 0;
  if (::fstatat(dir, name, &st, statFlags) != 0) return IsMissing(errno) ? FileStatus::kMissing : FileStatus::kReadFailed;
  if (S_ISLNK(st.st_mode)) return FileStatus::kLink;
  if (!S_ISREG(st.st_mode)) return FileStatus::kNotRegular;
  if (static_cast<uintmax_t>(st.st_size) > limit) return FileStatus::kTooLarge;
  const int openFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == FileLinks::kRefuse ? O_NOFOLLOW : 0);
  fd.Reset(::openat(dir, name, openFlags));
  if (fd.fd < 0) {
    if (errno == ELOOP) return FileStatus::kLink;
    return IsMissing(errno) ? FileStatus::kMissing : FileStatus::kReadFailed;
  }
  if (::fstat(fd.fd, &st) != 0) return FileStatus::kReadFailed;
  if (!S_ISREG(st.st_mode)) return FileStatus::kNotRegular;
  if (static_cast<uintmax_t>(st.st_size) > limit) return FileStatus::kTooLarge;
  size = static_cast<uint64_t>(st.st_size);
  return FileStatus::kOk;
}

// The containers a read fills: sized for the read (a FileBytes without clearing what it
// adds), and emptied with their storage freed when the read fails.
template <typename Container>
void SizeFor(Container& out, size_t n) { out.resize(n); }
void SizeFor(FileBytes& out, size_t n) { out.Resize(n); }
template <typename Container>
void Free(Container& out) {
  out.clear();
  out.shrink_to_fit();
}
void Free(FileBytes& out) { out.Clear(); }

// Reads the file straight into `out`, sized to what fstat said, in as few reads as the
// kernel allows (one for a regular file); a file that grew meanwhile is read on in chunks.
template <typename Container>
FileStatus ReadAll(int fd, uint64_t size, size_t limit, Container& out) {
  SizeFor(out, static_cast<size_t>(size));
  size_t filled = 0;
  for (;;) {
    if (filled == out.size()) {
      // The file may grow while it is read: the limit holds for what is read, too.
      char chunk[65536];
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FileStatus::kReadFailed;
      if (n == 0) return FileStatus::kOk;
      if (static_cast<size_t>(n) > limit - out.size()) return FileStatus::kTooLarge;
      SizeFor(out, filled + static_cast<size_t>(n));
      std::memcpy(reinterpret_cast<char*>(out.data()) + filled, chunk, static_cast<size_t>(n));
      filled = out.size();
      continue;
    }
    ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + filled, out.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileStatus::kReadFailed;
    if (n == 0) {  // shorter than it was: keep what is there
      SizeFor(out, filled);
      return FileStatus::kOk;
    }
    filled += static_cast<size_t>(n);
  }
}

template <typename Container>
FileStatus ReadInto(int dir, const char* name, FileLinks links, size_t limit, Container& out) {
  SizeFor(out, 0);
  Fd fd;
  uint64_t size = 0;
  FileStatus status = OpenForReading(dir, name, links, limit, fd, size);
  if (status == FileStatus::kOk) status = ReadAll(fd.fd, size, limit, out);
  if (status != FileStatus::kOk) Free(out);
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

// Temporaries of a save are named after the target: "<name>.saving-" and six characters.
// A long name is cut so that the temporary's name still fits a folder entry.
constexpr size_t kTempTail = 6;
std::string TempPrefix(const std::string& name) { return name.substr(0, 200) + ".saving-"; }

// Removes the temporaries a killed save of `name` left in `dir`. A save in progress holds
// a lock on its temporary, so only the abandoned ones can be locked and removed.
void RemoveStaleTemporaries(int dir, const std::string& name) {
  const std::string prefix = TempPrefix(name);
  int listing = ::dup(dir);
  if (listing < 0) return;
  DIR* folder = ::fdopendir(listing);
  if (folder == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::string> stale;
  const auto isTail = [](std::string_view tail) {
    return std::all_of(tail.begin(), tail.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
  };
  while (dirent* entry = ::readdir(folder)) {
    std::string_view entryName(entry->d_name);
    if (entryName.size() == prefix.size() + kTempTail && entryName.substr(0, prefix.size()) == prefix &&
        isTail(entryName.substr(prefix.size())))
      stale.emplace_back(entryName);
  }
  ::closedir(folder);
  for (const std::string& temp : stale) {
    Fd fd(::openat(dir, temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dir, temp.c_str(), 0);
  }
}

// Creates a fresh temporary for `name` in `dir`, exclusively and without following a link,
// and locks it. `mode` is given to the new file (the process's umask applies).
FileStatus CreateTemporary(int dir, const std::string& name, mode_t mode, Fd& fd, std::string& temp) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 64; ++attempt) {
    temp = TempPrefix(name);
    for (size_t i = 0; i < kTempTail; ++i) temp += kLetters[random() % (sizeof kLetters - 1)];
    fd.Reset(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.fd < 0) {
      if (errno == EEXIST) continue;
      return FileStatus::kWriteFailed;
    }
    // Locked, and still the file of that name: a cleaner of another save may have taken it
    // away between its creation and the lock.
    struct stat mine {}, named {};
    if (::flock(fd.fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.fd, &mine) == 0 &&
        ::fstatat(dir, temp.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_ino == named.st_ino &&
        mine.st_dev == named.st_dev)
      return FileStatus::kOk;
    fd.Reset(-1);
  }
  return FileStatus::kWriteFailed;
}

// A new file's permissions: those an ordinary new file gets (0666 less the process's mask,
// which the kernel applies when the temporary is made), or the caller's.
constexpr int kOrdinaryMode = -1;

// Replaces `name` in `dir` by the bytes through a temporary beside it. `existing` is the
// replaced file's status, or null for a new file, which gets `newMode`.
FileStatus ReplaceIn(int dir, const std::string& name, const FilePieces& pieces, const struct stat* existing,
                     int newMode, FileSync sync) {
  RemoveStaleTemporaries(dir, name);
  Fd fd;
  std::string temp;
  // A replaced file keeps its own permissions. The temporary is private until it has them.
  const bool ordinary = !existing && newMode == kOrdinaryMode;
  if (CreateTemporary(dir, name, ordinary ? 0666 : 0600, fd, temp) != FileStatus::kOk) return FileStatus::kWriteFailed;
  const mode_t mode = existing ? existing->st_mode & 07777 : mode_t(newMode) & 07777;
  bool ok = ordinary || ::fchmod(fd.fd, mode) == 0;
  // A failed write fails the file even when the pieces went on after it.
  bool written = true;
  auto write = [&fd, &written](std::string_view piece) {
    written = written && WriteAll(fd.fd, piece.data(), piece.size());
    return written;
  };
  ok = ok && pieces(write) && written && (sync == FileSync::kCached || ::fsync(fd.fd) == 0);
  ok = ok && ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
  // errno says why the write failed (a full disk, a read-only one) after the clean-up too.
  int failure = ok ? 0 : errno;
  if (!ok) ::unlinkat(dir, temp.c_str(), 0);
  if (::close(fd.Release()) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    errno = failure;
    return FileStatus::kWriteFailed;
  }
  if (sync == FileSync::kDurable) ::fsync(dir);
  return FileStatus::kOk;
}

// Replaces `name` in `dir` after checking what stands there now.
FileStatus ReplaceChecked(int dir, const std::string& name, const FilePieces& pieces, int newMode = kOrdinaryMode,
                          FileSync sync = FileSync::kDurable) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return FileStatus::kLink;
    if (!S_ISREG(st.st_mode)) return FileStatus::kNotRegular;
    return ReplaceIn(dir, name, pieces, &st, newMode, sync);
  }
  if (!IsMissing(errno)) return FileStatus::kWriteFailed;
  return ReplaceIn(dir, name, pieces, nullptr, newMode, sync);
}

// The bytes as the one piece of a write.
FilePieces Whole(std::string_view bytes) {
  return [bytes](const FilePieceWriter& write) { return write(bytes); };
}

// The file a chain of links at `path` ends in (`path` itself when it is no link); empty for
// a chain that does not end.
std::string LinkTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(size_t(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size()) return {};
    target.resize(size_t(n));
    if (target[0] != '/') {
      const size_t slash = path.find_last_of('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = std::move(target);
  }
  return {};
}

// Replaces the file at `path`, or with kFollow the file a link there names.
FileStatus ReplacePath(const std::string& path, const FilePieces& pieces, FileLinks links, int newMode,
                       FileSync sync = FileSync::kDurable) {
  if (path.empty() || path.back() == '/') return FileStatus::kWriteFailed;
  const std::string target = links == FileLinks::kFollow ? LinkTarget(path) : path;
  if (target.empty()) return FileStatus::kLink;
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return FileStatus::kWriteFailed;
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return FileStatus::kWriteFailed;
  return ReplaceChecked(dir.fd, name, pieces, newMode, sync);
}

// A write's status for what opening the folders on its way found: a folder that is missing
// or cannot be opened is a failed write.
FileStatus AsWriteStatus(FileStatus status) {
  return status == FileStatus::kMissing || status == FileStatus::kReadFailed ? FileStatus::kWriteFailed : status;
}

// Empties the folder `dir`: files and links are removed, sub-folders emptied and kept, or
// with `removeFolders` removed as well.
bool ClearFolder(int dir, int depth, bool removeFolders = false) {
  int listing = ::dup(dir);
  if (listing < 0) return false;
  DIR* folder = ::fdopendir(listing);
  if (folder == nullptr) {
    ::close(listing);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(folder)) {
    std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(folder);
  bool ok = true;
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Fd sub;
      ok = depth < 32 && OpenSubFolder(dir, name, false, sub) == FileStatus::kOk &&
           ClearFolder(sub.fd, depth + 1, removeFolders) && ok;
      if (removeFolders && ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
    } else if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
      ok = false;
    }
  }
  return ok;
}

}  // namespace

FileStatus ReadFileBounded(const std::string& path, std::string& out, size_t limit, FileLinks links) {
  return ReadInto(AT_FDCWD, path.c_str(), links, limit, out);
}
FileStatus ReadFileBounded(const std::string& path, std::vector<uint8_t>& out, size_t limit, FileLinks links) {
  return ReadInto(AT_FDCWD, path.c_str(), links, limit, out);
}
FileStatus ReadFileBounded(const std::string& path, FileBytes& out, size_t limit, FileLinks links) {
  return ReadInto(AT_FDCWD, path.c_str(), links, limit, out);
}

void FileBytes::Resize(size_t n) {
  if (n > capacity_) {
    // A file that grows while it is read is taken on in chunks: the storage at least
    // doubles, so that appending stays linear.
    size_t capacity = std::max(n, capacity_ * 2);
    std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  size_ = n;
}

FileStatus OpenFileBounded(const std::string& path, size_t limit, int& fd, uint64_t& size, FileLinks links) {
  Fd opened;
  size = 0;
  FileStatus status = OpenForReading(AT_FDCWD, path.c_str(), links, limit, opened, size);
  fd = status == FileStatus::kOk ? opened.Release() : -1;
  return status;
}

FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes, FileLinks links) {
  return ReplacePath(path, Whole(bytes), links, kOrdinaryMode);
}

FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes, FileSync sync, FileLinks links) {
  return ReplacePath(path, Whole(bytes), links, kOrdinaryMode, sync);
}

void RemoveStaleSaveTemporaries(const std::string& path) {
  const std::string target = LinkTarget(path);
  if (target.empty()) return;
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return;
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) RemoveStaleTemporaries(dir.fd, name);
}

FileStatus WriteFileReplacingInPieces(const std::string& path, const FilePieces& pieces, FileLinks links) {
  return ReplacePath(path, pieces, links, kOrdinaryMode);
}

FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes, unsigned newFileMode, FileLinks links) {
  return ReplacePath(path, Whole(bytes), links, int(newFileMode & 07777));
}

FileStatus ReadFileBelow(const std::string& folder, std::string_view relative, std::vector<uint8_t>& out,
                         size_t limit) {
  out.clear();
  std::vector<std::string> parts;
  if (!SplitRelative(relative, parts)) return FileStatus::kReadFailed;
  Fd dir;
  if (FileStatus status = OpenFolderOf(folder, parts, false, dir); status != FileStatus::kOk) return status;
  return ReadInto(dir.fd, parts[0].c_str(), FileLinks::kRefuse, limit, out);
}

FileStatus WriteFileBelow(const std::string& folder, std::string_view relative, std::string_view bytes) {
  std::vector<std::string> parts;
  if (!SplitRelative(relative, parts)) return FileStatus::kWriteFailed;
  Fd dir;
  if (FileStatus status = OpenFolderOf(folder, parts, true, dir); status != FileStatus::kOk)
    return AsWriteStatus(status);
  return ReplaceChecked(dir.fd, parts[0], Whole(bytes));
}

FileStatus MakeFolderBelow(const std::string& folder, std::string_view relative) {
  std::vector<std::string> parts;
  if (!SplitRelative(relative, parts)) return FileStatus::kWriteFailed;
  Fd dir;
  if (FileStatus status = OpenFolderOf(folder, parts, true, dir); status != FileStatus::kOk)
    return AsWriteStatus(status);
  Fd made;
  return AsWriteStatus(OpenSubFolder(dir.fd, parts[0], true, made));
}

namespace {

// Empties the folder `relative` below `folder`; with `removeFolders` its sub-folders and the
// folder itself go too.
FileStatus ClearBelow(const std::string& folder, std::string_view relative, bool removeFolders) {
  std::vector<std::string> parts;
  if (!SplitRelative(relative, parts)) return FileStatus::kWriteFailed;
  Fd dir;
  if (FileStatus status = OpenFolderOf(folder, parts, false, dir); status != FileStatus::kOk) return status;
  Fd target;
  if (FileStatus status = OpenSubFolder(dir.fd, parts[0], false, target); status != FileStatus::kOk) return status;
  if (!ClearFolder(target.fd, 0, removeFolders)) return FileStatus::kWriteFailed;
  if (removeFolders && ::unlinkat(dir.fd, parts[0].c_str(), AT_REMOVEDIR) != 0) return FileStatus::kWriteFailed;
  return FileStatus::kOk;
}

}  // namespace

FileStatus RemoveFilesBelow(const std::string& folder, std::string_view relative) {
  return ClearBelow(folder, relative, false);
}

FileStatus RemoveFolderBelow(const std::string& folder, std::string_view relative) {
  return ClearBelow(folder, relative, true);
}

}  // namespace kv
