// The settings file wrappers and the shell's settings cache.
#include "editor/shell/app_settings.h"

#include <cstdlib>
#include <limits>

#include "common/utf8.h"
#include "editor/shell/debug_log.h"
#include "platform/ini_file.h"
#include "platform/settings.h"

namespace kv {

namespace {

// Reads and writes length-limited INI values and keeps the shell's settings in memory as text. For
// the last folder and the numeric settings, an empty cache string means not loaded yet: the first
// getter call reads the settings file, and a missing or empty value is replaced by a default that
// is also written back. Setters change the cache first and the file second, so later getters
// answer without reading. The window size differs, being read from the file on each request.
// Methods that touch the caches hold one mutex, file access included.
constexpr size_t kValueLimit = 254;
constexpr size_t kPathLimit = 259;

// At most `limit` bytes, not ending inside a UTF-8 character.
std::string Cut(std::string_view text, size_t limit) { return std::string(CutUtf8(text, limit)); }

// The decimal number at the start of the text, as the C library reads it; 0 without one.
int LeadingNumber(const std::string& text) {
  // Skips blanks, takes at most one sign and stops at the first non-digit: " -12abc" gives -12 and
  // "abc" gives 0.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Clamping after each digit keeps the next multiplication within long long. "99999999999"
    // gives 2147483647, and with a minus sign -2147483647.
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
  }
  return static_cast<int>(negative ? -v : v);
}

}  // namespace

std::string ReadIniString(std::string_view section, std::string_view key, const std::string& file) {
  return Cut(IniRead(file, section, key), kValueLimit);
}

std::string ReadIniText(std::string_view text, std::string_view section, std::string_view key) {
  // A missing key and an empty value both come back as an empty text.
  return Cut(IniFind(text, section, key).value_or(std::string()), kValueLimit);
}

bool WriteIniString(std::string_view section, std::string_view key, std::string_view value, const std::string& file) {
  if (IniWrite(file, section, key, value)) return true;
  // Logged here because the getters that write back a default ignore the result.
  WriteDebugLog("WriteIniString: cannot write [" + std::string(section) + "] " + std::string(key) + " to " + file);
  return false;
}

std::string CAppSettings::DefaultLastDir() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? Cut(home, kPathLimit) : std::string("/");
}

std::string CAppSettings::GetLastDir() {
  // Held through the read and the write-back, so simultaneous first calls load once. std::mutex is
  // not recursive: nothing called from here may lock it again.
  std::lock_guard<std::mutex> lock(mutex_);
  if (lastDir_.empty()) {
    lastDir_ = ReadIniString("setting", "lastdir", SettingsPath());
    // A stored folder that is not valid UTF-8 is treated like a missing one and overwritten in the
    // file.
    if (lastDir_.empty() || !IsValidUtf8(lastDir_)) {
      lastDir_ = DefaultLastDir();
      WriteIniString("setting", "lastdir", lastDir_, SettingsPath());
    }
  }
  return lastDir_;
}

bool CAppSettings::SetLastDir(std::string_view folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The new folder applies to this run even when the write below fails and false is returned.
  lastDir_ = folder.empty() ? DefaultLastDir() : Cut(folder, kPathLimit);
  return WriteIniString("setting", "lastdir", lastDir_, SettingsPath());
}

int CAppSettings::CachedNumber(std::string& cache, std::string_view section, std::string_view key,
                               std::string_view fallback) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cache.empty()) {
    cache = ReadIniString(section, key, SettingsPath());
    // The fallback serves just an empty value. With no "hardsel" stored, GetHardSel caches and
    // writes "6" and returns 6, but a stored "abc" is kept and reads as 0.
    if (cache.empty()) {
      cache = std::string(fallback);
      WriteIniString(section, key, cache, SettingsPath());
    }
  }
  return LeadingNumber(cache);
}

bool CAppSettings::SetNumber(std::string& cache, std::string_view section, std::string_view key, int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The text of a number is never empty, so the next getter takes it from the cache.
  cache = std::to_string(value);
  return WriteIniString(section, key, cache, SettingsPath());
}

// A getter and its setter must name the same cache, section and key, or a value that was set would
// not be read back.
int CAppSettings::GetHardSel() { return CachedNumber(hardSel_, "setting", "hardsel", "6"); }
bool CAppSettings::SetHardSel(int position) { return SetNumber(hardSel_, "setting", "hardsel", position); }
int CAppSettings::GetAutoUpdate() { return CachedNumber(autoUpdate_, "update", "auto", "1"); }
bool CAppSettings::SetAutoUpdate(int on) { return SetNumber(autoUpdate_, "update", "auto", on); }
int CAppSettings::GetToolBase() { return CachedNumber(toolBase_, "Tool", "base", "1"); }
bool CAppSettings::SetToolBase(int expanded) { return SetNumber(toolBase_, "Tool", "base", expanded); }
int CAppSettings::GetToolControl() { return CachedNumber(toolControl_, "Tool", "control", "1"); }
bool CAppSettings::SetToolControl(int expanded) { return SetNumber(toolControl_, "Tool", "control", expanded); }

bool CAppSettings::SetWindowSize(std::string_view width, std::string_view height) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty argument keeps the earlier width or height, so one of them can be changed alone.
  if (!width.empty()) width_ = Cut(width, kPathLimit);
  if (!height.empty()) height_ = Cut(height, kPathLimit);
  // Both results are stored before they are combined, because && on the calls themselves would
  // skip the height once the width had failed.
  const bool w = WriteIniString("window", "width", width_, SettingsPath());
  const bool h = WriteIniString("window", "height", height_, SettingsPath());
  return w && h;
}

void CAppSettings::GetWindowSize(std::string* width, std::string* height) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Read from the file and not from width_, so a size whose write failed is not returned. A null
  // pointer skips that half.
  if (width != nullptr) *width = ReadIniString("window", "width", SettingsPath());
  if (height != nullptr) *height = ReadIniString("window", "height", SettingsPath());
}

}  // namespace kv
