// The suite's settings file, "config.dll" (an INI file) in the program folder, and the
// settings the shared code reads from it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace kv {

// Full path of the settings file in the program folder.
std::string SettingsPath();

// The compiled archive's password: the settings file's override, else the default (see
// common/archive_password.h for the section and key).
std::string ArchivePassword();

// The eight user-level passwords of a new project: the settings file's, else the defaults
// (see common/level_passwords.h for the section and keys).
std::array<int32_t, 8> LevelPasswordDefaults();

}  // namespace kv
