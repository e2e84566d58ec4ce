// The recent projects.
#include "editor/frame/recent_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/file_io.h"
#include "platform/ini_file.h"

namespace kv {

namespace {

// Keeps the recent project paths in memory and mirrors them in one section of an ini file. Load
// fills the list from the file; Add and Remove change it and then call Save, which reads the file
// afresh and touches only this section's keys, so other settings survive. Paths enter the list
// only through Usable.
constexpr const char* kSection = "Recent File List";
constexpr size_t kMaxPath = 4096;

std::string Key(size_t i) { return "File" + std::to_string(i + 1); }

bool Usable(const std::string& path) {
  if (path.empty() || path.size() > kMaxPath || path.front() != '/') return false;
  // Control characters such as a line break would split the ini entry. The cast keeps UTF-8 bytes
  // from counting as negative and so as below 0x20.
  return std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::string UserSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // A relative XDG_CONFIG_HOME is ignored and HOME decides.
  if (config != nullptr && *config == '/') folder = config;
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') folder = std::string(home) + "/.config";
  else folder = "/tmp";
  return folder + "/Kestrun/Kestrun.ini";
}

void RecentFileList::Load() {
  entries_.clear();
  if (file_.empty()) return;
  std::string text;
  if (ReadFileBounded(file_, text, 1 << 20) != FileStatus::kOk) return;
  for (size_t i = 0; i < kSize; ++i) {
    const std::optional<std::string> value = IniFind(text, kSection, Key(i));
    // Skipped keys leave no gap: with File2 unusable, File3 becomes the second entry.
    if (!value || !Usable(*value)) continue;
    if (std::find(entries_.begin(), entries_.end(), *value) == entries_.end()) entries_.push_back(*value);
  }
}

void RecentFileList::Add(const std::string& path) {
  if (!Usable(path)) return;
  std::erase(entries_, path);
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > kSize) entries_.resize(kSize);
  Save();
}

void RecentFileList::Remove(size_t index) {
  if (index >= entries_.size()) return;
  entries_.erase(entries_.begin() + std::ptrdiff_t(index));
  Save();
}

bool RecentFileList::Save() const {
  if (file_.empty()) return false;
  std::string text;
  const FileStatus read = ReadFileBounded(file_, text, 1 << 20);
  // A missing file starts from empty text. Any other read failure stops here, since writing would
  // wipe settings that were not read.
  if (read != FileStatus::kOk && read != FileStatus::kMissing) return false;
  // Keys past the end are erased, so a removed path does not return at the next Load.
  for (size_t i = 0; i < kSize; ++i)
    text = i < entries_.size() ? IniSet(text, kSection, Key(i), entries_[i]) : IniErase(text, kSection, Key(i));
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
  return WriteFileReplacing(file_, text) == FileStatus::kOk;
}

}  // namespace kv
