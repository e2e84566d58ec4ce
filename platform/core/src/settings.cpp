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

std::vector<std::string> ScriptExternLibraries() {
  std::vector<std::string> libraries;
  const std::string setting = IniRead(SettingsPath(), kScriptLibrariesSection, kScriptLibrariesKey);
  size_t start = 0;
  while (start < setting.size()) {
    size_t end = setting.find(';', start);
    if (end == std::string::npos) end = setting.size();
    std::string path = setting.substr(start, end - start);
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
    while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.erase(0, 1);
    if (!path.empty()) libraries.push_back(std::move(path));
    start = end + 1;
  }
  return libraries;
}

std::string SimulatorSerialDevice() {
  std::string device = IniRead(SettingsPath(), kSimulatorSection, kSimulatorSerialDeviceKey);
  return device.empty() ? std::string(kDefaultSimulatorSerialDevice) : device;
}

}  // namespace kv
