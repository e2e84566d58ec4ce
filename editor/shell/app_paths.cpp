// Program paths, path texts, folder copy and delete.
#include "editor/shell/app_paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/file_io.h"
#include "editor/shell/debug_log.h"
#include "platform/program_dir.h"

namespace kv {

namespace fs = std::filesystem;

// Builds program file paths, takes path texts apart without touching the disk, and copies or
// deletes folders on disk. CopyDirectory and DeleteDirectory turn their arguments into native
// paths, then hand over to recursive workers that walk a folder through ForEachEntry. Failures are
// logged where they happen and added to a counter passed by reference through the recursion, so
// one bad entry does not stop its siblings. The entry points then reduce the counters to 1 or 0.
// DeleteDirectory must pass its InsideProgramFolder check before DeleteTree runs, because the
// worker itself checks no location.
std::string g_workFolder;
int g_debugMode = 0;

namespace {

constexpr size_t kMaxPath = 259;

size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

// The first 259 bytes, not ending inside a UTF-8 character.
std::string_view CutPath(std::string_view path) {
  if (path.size() <= kMaxPath) return path;
  // path[n] is the first byte that would be dropped, so a continuation byte there means the cut
  // splits a character. With a three-byte character at 258 to 260, path[259] is a continuation
  // byte, n steps back to 258, and 258 bytes are kept.
  size_t n = kMaxPath;
  while (n > 0 && (static_cast<unsigned char>(path[n]) & 0xC0) == 0x80) --n;
  return path.substr(0, n);
}

void Log(const std::string& what, const std::string& path, int error) {
  WriteDebugLog(what + " " + path + ": " + std::strerror(error));
}

// Whether `path` lies inside the program folder (not the folder itself), comparing the
// resolved folder that holds it, so ".." and links above it cannot lead outside.
bool InsideProgramFolder(const fs::path& path) {
  std::error_code ec;
  // weakly_canonical also takes paths whose last parts do not exist yet, so a missing folder can
  // still be placed.
  const fs::path root = fs::weakly_canonical(fs::path(ProgramDir()), ec);
  if (ec) return false;
  const fs::path parent = fs::weakly_canonical(path.parent_path(), ec);
  // The last name is appended unresolved below, so "." or ".." there would pass for a child of the
  // parent. An empty name comes from a trailing separator, which DeleteDirectory strips first.
  if (ec || path.filename().empty() || path.filename() == "." || path.filename() == "..") return false;
  const fs::path resolved = parent / path.filename();
  auto r = root.begin();
  auto p = resolved.begin();
  // Compares whole path components, not characters: with root /opt/kv, the path /opt/kv2/a fails
  // at "kv2" although its text begins alike.
  for (; r != root.end(); ++r, ++p)
    if (p == resolved.end() || *p != *r) return false;
  // The program folder itself runs out of components together with root, so it does not count as
  // inside.
  return p != resolved.end();
}

bool CopyFile(const fs::path& from, const fs::path& to) {
  std::string bytes;
  const FileStatus read = ReadFileBounded(from.string(), bytes, kDefaultReadLimit);
  if (read != FileStatus::kOk) {
    WriteDebugLog("CopyDirectory: cannot read " + from.string() + ": " + FileStatusText(read));
    return false;
  }
  const FileStatus written = WriteFileReplacing(to.string(), bytes);
  if (written != FileStatus::kOk) {
    WriteDebugLog("CopyDirectory: cannot write " + to.string() + ": " + FileStatusText(written));
    return false;
  }
  struct stat st{};
  // WriteFileReplacing receives just a path and bytes, so the permission bits are carried over
  // afterwards. The mask drops the file type from st_mode. A failure here does not fail the copy.
  if (::stat(from.c_str(), &st) == 0) ::chmod(to.c_str(), st.st_mode & 07777);
  return true;
}

// Calls `visit` with each entry of the folder and its type (links not followed); a folder
// that cannot be read counts as one failure of `who`.
template <class Visit>
void ForEachEntry(const char* who, const fs::path& folder, int& failed, Visit visit) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) {
    WriteDebugLog(std::string(who) + ": cannot read folder " + folder.string() + ": " + ec.message());
    ++failed;
    return;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      ++failed;
      break;
    }
    // symlink_status describes the link itself, so a link to a folder never looks like a folder to
    // a visitor. Both workers depend on this to stay inside the tree they were given.
    visit(it->path(), it->symlink_status(ec));
  }
}

// Copies; counts copied files and failures.
void CopyTree(const fs::path& source, const fs::path& destination, int& copied, int& failed) {
  // An existing destination is accepted, so the copy merges into it and files with other names
  // remain. On any other error the whole subtree is skipped and counts as one failure.
  if (::mkdir(destination.c_str(), 0777) != 0 && errno != EEXIST) {
    Log("CopyDirectory: cannot make", destination.string(), errno);
    ++failed;
    return;
  }
  ForEachEntry("CopyDirectory", source, failed, [&](const fs::path& from, fs::file_status st) {
    // A link changes neither counter: it does not fail the copy, but a source holding nothing but
    // links ends with copied at 0.
    if (fs::is_symlink(st)) {
      WriteDebugLog("CopyDirectory: link left out " + from.string());
      return;
    }
    const fs::path to = destination / from.filename();
    if (fs::is_directory(st))
      CopyTree(from, to, copied, failed);
    else if (CopyFile(from, to))
      ++copied;
    else
      ++failed;
  });
}

// Deletes the folder's contents (and with removeFolders the folder); counts failures.
void DeleteTree(const fs::path& folder, bool removeFolders, int& failed) {
  ForEachEntry("DeleteDirectory", folder, failed, [&](const fs::path& entry, fs::file_status st) {
    if (fs::is_directory(st)) {
      DeleteTree(entry, removeFolders, failed);
    } else if (::unlink(entry.c_str()) != 0) {  // a file, or a link as a link
      Log("DeleteDirectory: cannot delete", entry.string(), errno);
      ++failed;
    }
  });
  // The folder goes last because rmdir takes only an empty one. A file that cannot be deleted
  // therefore makes its parents fail too: for a/b/f the count is 3 with removeFolders and 1
  // without, and callers may rely only on zero or not zero.
  if (removeFolders && ::rmdir(folder.c_str()) != 0) {
    Log("DeleteDirectory: cannot remove", folder.string(), errno);
    ++failed;
  }
}

}  // namespace

std::string GetAppDirectory() { return ProgramDir(); }
std::string GetHelpFilePath() { return ProgramPath("Kestrun.chm"); }
std::string GetVerticalLibraryPath() { return ProgramPath("RQVertical.dll"); }
std::string GetGraphLibraryPath() { return ProgramPath("RQGraph.dll"); }
std::string GetPartTemplatePath(int kind) { return ProgramPath("Default\\" + std::to_string(kind) + ".dll"); }
std::string GetPartGalleryPath() { return ProgramPath("Default\\qvpp.dll"); }
std::string GetSystemDirectoryPath() { return {}; }

int GetDebugMode() { return g_debugMode; }
int CheckWebAddress(std::string_view address) { return address.empty() ? 0 : 1; }

std::string GetFileNameFromPath(std::string_view path) {
  // A path ending in a separator gives an empty name. The length limit is not applied here;
  // GetFileTitleFromPath cuts before it calls.
  const size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string GetFileTitleFromPath(std::string_view path) {
  std::string name = GetFileNameFromPath(CutPath(path));
  // The folder is already gone, so dots in folder names do not matter. A name that begins with a
  // dot gives an empty title.
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string GetDirectoryFromPath(std::string_view path) {
  const std::string_view cut = CutPath(path);
  // "D:\a.dll" gives "D:", while "/a" gives an empty text, the same as a path without a separator.
  const size_t sep = LastSeparator(cut);
  return sep == std::string_view::npos ? std::string() : std::string(cut.substr(0, sep));
}

int CopyDirectory(const std::string& source, const std::string& destination) {
  if (source.empty() || destination.empty()) return 0;
  int copied = 0;
  int failed = 0;
  CopyTree(fs::path(ToNativePath(source)), fs::path(ToNativePath(destination)), copied, failed);
  // A tree without files gives 0 even though its folders were made. After a partial failure the
  // files already copied stay in place.
  return copied > 0 && failed == 0 ? 1 : 0;
}

int DeleteDirectory(const std::string& folder, int removeFolders) {
  std::string native = ToNativePath(folder);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  const fs::path path = fs::path(native).lexically_normal();
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  // This comes before the test for a missing folder, so a missing path outside the program folder
  // is refused with 0, while a missing one inside it gives 1.
  if (folder.empty() || path == "/" || !InsideProgramFolder(path) || fs::is_symlink(st)) {
    WriteDebugLog("DeleteDirectory: refused " + folder);
    return 0;
  }
  if (st.type() == fs::file_type::not_found) return 1;  // nothing there to delete
  if (!fs::is_directory(st)) {
    WriteDebugLog("DeleteDirectory: not a folder " + folder);
    return 0;
  }
  int failed = 0;
  DeleteTree(path, removeFolders != 0, failed);
  return failed == 0 ? 1 : 0;
}

void DeleteFilesWithSuffix(std::string_view suffix, const std::string& folder) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  const auto endsWith = [&](std::string_view name) {
    // For ".bin" and "A.BIN" the comparison starts at index 1. An empty suffix matches every name,
    // which would delete all files of the folder.
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0, at = name.size() - suffix.size(); i < suffix.size(); ++i)
      if (lower(name[at + i]) != lower(suffix[i])) return false;
    return true;
  };
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
    // Errors about a single entry go into their own codes. The loop ends when ec is set, so
    // sharing it would let one undeletable file stop the rest.
    std::error_code kindError;
    if (it->is_directory(kindError) || !endsWith(it->path().filename().string())) continue;
    std::error_code removeError;
    fs::remove(it->path(), removeError);
  }
}

bool IsFileLocked(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on something like a pipe. A folder cannot be opened for
  // writing and fails with EISDIR, which leads to the read-only attempt.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EISDIR) fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  // LOCK_NB makes flock fail at once instead of waiting. A lock held through another open in this
  // same process counts as well. The answer describes just this moment, since the trial lock is
  // gone before the caller sees it.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);  // closing drops the lock it took
  return locked;
}

}  // namespace kv
