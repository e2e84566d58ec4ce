// The password of the compiled archive "Kestrun.hmi": one setting shared by every program
// that writes or reads the archive (editor, download, simulator, batch download program,
// flash-disk converter). Its default is the value the panels and existing archives expect;
// a site may override it in the settings file "config.dll" in the program folder:
//
//   [archive]
//   password=<text>
//
// An absent or empty value keeps the default. The value is taken raw, as the settings file
// holds it (no quotes or escapes are removed). Read it through kv::ArchivePassword() of
// platform/settings.h; nothing else spells the password or these names.
#pragma once
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::string_view kArchivePasswordSection = "archive";
inline constexpr std::string_view kArchivePasswordKey = "password";
inline constexpr std::string_view kDefaultArchivePassword = "qT7-mRx4!pLz9";

// The password to use given the settings file's value ("" when the key is absent).
inline std::string ArchivePasswordFromSetting(std::string_view setting) {
  return std::string(setting.empty() ? kDefaultArchivePassword : setting);
}

}  // namespace kv
