// The suite's settings file, "config.dll" (an INI file) in the program folder, and the
// settings the shared code reads from it.
#pragma once
#include <string>

namespace kv {

// Full path of the settings file in the program folder.
std::string SettingsPath();

// The compiled archive's password: the settings file's override, else the default (see
// common/archive_password.h for the section and key).
std::string ArchivePassword();

}  // namespace kv
