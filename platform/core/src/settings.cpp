// The settings file and the settings shared code reads from it.
#include "platform/settings.h"

#include "common/archive_password.h"
#include "common/level_passwords.h"
#include "platform/ini_file.h"
#include "platform/program_dir.h"

namespace kv {

std::string SettingsPath() { return ProgramPath("config.dll"); }

std::string ArchivePassword() {
  return ArchivePasswordFromSetting(IniRead(SettingsPath(), kArchivePasswordSection, kArchivePasswordKey));
}

std::array<int32_t, 8> LevelPasswordDefaults() {
  std::array<int32_t, 8> passwords{};
  for (int level = 0; level < 8; ++level)
    passwords[size_t(level)] = LevelPasswordFromSetting(
        level, IniRead(SettingsPath(), kLevelPasswordSection, LevelPasswordKey(level)));
  return passwords;
}

}  // namespace kv
