// The settings file and the settings shared code reads from it.
#include "platform/settings.h"

#include "common/archive_password.h"
#include "platform/ini_file.h"
#include "platform/program_dir.h"

namespace kv {

std::string SettingsPath() { return ProgramPath("config.dll"); }

std::string ArchivePassword() {
  return ArchivePasswordFromSetting(IniRead(SettingsPath(), kArchivePasswordSection, kArchivePasswordKey));
}

}  // namespace kv
