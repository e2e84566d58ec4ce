// The recent projects of the 文件 menu: four paths, newest first, kept in the user's own
// settings file (not the program folder's), section "Recent File List", keys File1..File4.
#pragma once
#include <string>
#include <vector>

namespace kv {

// "$XDG_CONFIG_HOME/Kestrun/Kestrun.ini" ("~/.config/..." without it).
std::string UserSettingsPath();

class RecentFileList {
 public:
  static constexpr size_t kSize = 4;
  // `file` empty: the list is kept for the run only.
  explicit RecentFileList(std::string file) : file_(std::move(file)) {}

  // Reads File1..File4: empty entries and entries that are no absolute path of at most
  // 4096 bytes are dropped, a path named twice counts once.
  void Load();
  const std::vector<std::string>& Entries() const { return entries_; }
  // Puts the path in front (taking it out where it was) and keeps four; written through.
  void Add(const std::string& path);
  void Remove(size_t index);
  // False when the file cannot be written (the list still serves the run).
  bool Save() const;

 private:
  std::string file_;
  std::vector<std::string> entries_;
};

}  // namespace kv
