// The defaults of the eight user-level passwords a new project starts with. A site may set
// its own in the settings file "config.dll" in the program folder:
//
//   [project]
//   levelPassword1=<digits>
//   ...
//   levelPassword8=<digits>
//
// A key that is absent, empty or not 1 to 8 decimal digits keeps its default. Read them
// through kv::LevelPasswordDefaults() of platform/settings.h.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::string_view kLevelPasswordSection = "project";
inline constexpr std::array<int32_t, 8> kDefaultLevelPasswords = {1111, 2222, 3333, 4444,
                                                                  5555, 6666, 7777, 8888};

// "levelPassword1" .. "levelPassword8" for levels 0 .. 7.
inline std::string LevelPasswordKey(int level) { return "levelPassword" + std::to_string(level + 1); }

// The password of one level given the settings file's value ("" when the key is absent).
inline int32_t LevelPasswordFromSetting(int level, std::string_view setting) {
  if (setting.empty() || setting.size() > 8) return kDefaultLevelPasswords[size_t(level)];
  int32_t value = 0;
  for (char c : setting) {
    if (c < '0' || c > '9') return kDefaultLevelPasswords[size_t(level)];
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace kv
