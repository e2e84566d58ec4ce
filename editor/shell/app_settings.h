// The settings file "config.dll" of the program folder (an INI file) and the cache of the
// values the shell itself needs. Values are text in the system's code page, which here is
// UTF-8; nothing is quoted or escaped.
//
// Sections and keys the editor gives a meaning:
//   setting/lastdir    folder of the last project made with the new-project wizard
//   setting/hardsel    position of the last panel model chosen in the wizard ("6")
//   update/auto        "1": the update check reports its result ("1")
//   Tool/base          "1": the toolbox's first group opens expanded ("1")
//   Tool/control       "1": the toolbox's second group opens expanded ("1")
//   window/width, window/height   the last size typed into the new-window dialog
//   backup/autosave    "0" (or missing): back the project up on every save; "1": do not
//   lumbervex/...      the batch download program generator's last inputs
// A value in brackets is cached and written back when the key is missing or empty.
#pragma once
#include <mutex>
#include <string>
#include <string_view>

namespace kv {

// The value as stored, cut to at most 254 bytes (never inside a character); empty when the
// file, section or key is missing.
std::string ReadIniString(std::string_view section, std::string_view key, const std::string& file);
// The same read from INI text in memory (a downloaded file's).
std::string ReadIniText(std::string_view text, std::string_view section, std::string_view key);
// False when the file cannot be written; the failure also goes to the debug log.
bool WriteIniString(std::string_view section, std::string_view key, std::string_view value, const std::string& file);

// The shell's settings, read from the file once and then served from memory; every change
// is written through at once. A value the file cannot take (read-only or unwritable file)
// still serves the run. Safe to use from the update-check worker too.
class CAppSettings {
 public:
  // The folder proposed by the new-project wizard; the user's home folder when none is
  // stored (or the stored text is not valid UTF-8).
  std::string GetLastDir();
  // Caches (at most 259 bytes; the home folder for an empty text) and writes the folder.
  bool SetLastDir(std::string_view folder);
  int GetHardSel();
  bool SetHardSel(int position);
  int GetAutoUpdate();
  bool SetAutoUpdate(int on);
  int GetToolBase();
  bool SetToolBase(int expanded);
  int GetToolControl();
  bool SetToolControl(int expanded);
  // Takes each non-empty text (at most 259 bytes) and writes both values, unchanged ones
  // included.
  bool SetWindowSize(std::string_view width, std::string_view height);
  // Always read from the file.
  void GetWindowSize(std::string* width, std::string* height);

  // The folder that stands for no stored folder.
  static std::string DefaultLastDir();

 private:
  int CachedNumber(std::string& cache, std::string_view section, std::string_view key, std::string_view fallback);
  bool SetNumber(std::string& cache, std::string_view section, std::string_view key, int value);

  std::mutex mutex_;
  std::string hardSel_;
  std::string autoUpdate_;
  std::string toolBase_;
  std::string toolControl_;
  std::string lastDir_;
  std::string width_;
  std::string height_;
};

}  // namespace kv
