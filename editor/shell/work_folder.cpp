// The run's work folder.
#include "editor/shell/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "common/file_io.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/debug_log.h"

namespace kv {

namespace {

// The lock this editor holds on its work folder for as long as it runs (flock on the
// folder; the system lets go of it when the process ends, however it ends). A folder of the
// pattern whose lock can be had belongs to no running editor.
int g_workFolderLock = -1;

// Descriptors of folders, never through a link.
int OpenFolderAt(int dir, const char* name) { return ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// The names of the entries of the folder `dir`.
std::vector<std::string> EntryNames(int dir) {
  std::vector<std::string> names;
  const int listing = ::dup(dir);
  if (listing < 0) return names;
  DIR* folder = ::fdopendir(listing);
  if (folder == nullptr) {
    ::close(listing);
    return names;
  }
  while (dirent* entry = ::readdir(folder)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(folder);
  return names;
}

// Removes the work folders in `base` (open as `baseFd`) of editors that no longer run: only
// folders (not links) named as WorkFolderName names them, whose lock can be had, and never
// `keep`.
void RemoveDeadWorkFolders(const std::string& base, int baseFd, const std::string& keep) {
  for (const std::string& name : EntryNames(baseFd)) {
    if (name == keep || !IsWorkFolderName(name)) continue;
    const int folder = OpenFolderAt(baseFd, name.c_str());
    if (folder < 0) continue;  // a link, a file, or gone
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
      const FileStatus removed = RemoveFolderBelow(base, name);
      WriteDebugLog("Work folder: removed " + name + " of an editor that no longer runs" +
                    (removed == FileStatus::kOk ? std::string() : std::string(": ") + FileStatusText(removed)));
    }
    ::close(folder);
  }
}

}  // namespace

bool IsWorkFolderName(std::string_view name) {
  const size_t underscore = name.find('_');
  if ((underscore != 22 && underscore != 23) || name.size() != underscore + 5) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (i != underscore && !(name[i] >= '0' && name[i] <= '9')) return false;
  return true;
}

std::string_view StartupErrorText(int number) {
  switch (number) {
    case kStartupDeviceTable: return "[10014] 安装文件出错，请重新安装软件！";
    case kStartupProgramFolder: return "[50001] 初始化出错，获取系统目录失败！";
    case kStartupWorkBase: return "[50002] 初始化出错，获取编译目录失败！";
    case kStartupWorkFolder: return "[50003] 初始化出错，获取编译目录失败！";
    default: return {};
  }
}

std::string WorkFolderName(const std::tm& utc, int millisecond, int random, int process) {
  char name[64];
  std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d%02d%06d_%04d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millisecond, random, process % 10000);
  return name;
}

int CreateWorkFolder() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  const int millisecond =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::mt19937 generator(static_cast<unsigned>(seconds) ^ static_cast<unsigned>(::getpid()));
  const int random = std::uniform_int_distribution<int>(1, 10000)(generator);
  return CreateWorkFolderNamed(WorkFolderName(utc, millisecond, random, static_cast<int>(::getpid())));
}

int CreateWorkFolderNamed(const std::string& name) {
  const std::string program = GetAppDirectory();
  if (program.empty()) return kStartupProgramFolder;
  const std::string base = program + "/" + kWorkFolderBase;
  struct stat st{};
  if (::lstat(base.c_str(), &st) != 0) {
    if (::mkdir(base.c_str(), 0777) != 0) {
      WriteDebugLog("Work folder: cannot make " + base + ": " + std::strerror(errno));
      return kStartupWorkBase;
    }
  } else if (!S_ISDIR(st.st_mode)) {
    // A link here could lead the exit's delete anywhere; anything else cannot hold folders.
    WriteDebugLog("Work folder: " + base + " is not a folder");
    return kStartupWorkBase;
  }
  // One start at a time looks for the folders of dead editors and makes and locks its own,
  // so that no start takes the folder of another that has not locked it yet.
  const int baseFd = OpenFolderAt(AT_FDCWD, base.c_str());
  if (baseFd < 0) {
    WriteDebugLog("Work folder: cannot open " + base + ": " + std::strerror(errno));
    return kStartupWorkBase;
  }
  ::flock(baseFd, LOCK_EX);
  const int result = [&] {
    RemoveDeadWorkFolders(base, baseFd, name);
    const std::string folder = base + "/" + name;
    if (::lstat(folder.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode) || DeleteDirectory(folder, 0) == 0) return kStartupWorkFolder;
    } else if (::mkdir(folder.c_str(), 0777) != 0) {
      WriteDebugLog("Work folder: cannot make " + folder + ": " + std::strerror(errno));
      return kStartupWorkFolder;
    }
    if (folder == g_workFolder && g_workFolderLock >= 0) return 0;  // this run's already, and held
    const int lock = OpenFolderAt(baseFd, name.c_str());
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      WriteDebugLog("Work folder: cannot lock " + folder + ": " + std::strerror(errno));
      if (lock >= 0) ::close(lock);
      return kStartupWorkFolder;
    }
    if (g_workFolderLock >= 0) ::close(g_workFolderLock);
    g_workFolderLock = lock;
    g_workFolder = folder;
    return 0;
  }();
  ::close(baseFd);  // lets go of the base's lock
  return result;
}

void EmptyWorkFolder(const std::string& folder) {
  if (folder.empty()) return;
  namespace fs = std::filesystem;
  const fs::path path(folder);
  std::error_code ec;
  // A linked folder is not followed: what it leads to is not the run's.
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || fs::is_symlink(st) || !fs::is_directory(st)) return;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  for (const fs::path& entry : entries) {
    const fs::file_status s = fs::symlink_status(entry, ec);
    // rmdir takes only an empty folder; unlink takes files and links themselves.
    if (fs::is_directory(s)) ::rmdir(entry.c_str());
    else ::unlink(entry.c_str());
  }
}

int DeleteFileLogged(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return 1;
  if (::unlink(path.c_str()) == 0) return 1;
  char line[64 + 4096];
  std::snprintf(line, sizeof line, "[%d] delete file: %.4000s error.", errno, path.c_str());
  WriteDebugLog(line);
  return 0;
}

}  // namespace kv
