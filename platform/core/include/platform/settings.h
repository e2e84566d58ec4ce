// The suite's settings file, "config.dll" (an INI file) in the program folder, and the
// settings the shared code reads from it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Full path of the settings file in the program folder.
std::string SettingsPath();

// The compiled archive's password: the settings file's override, else the default (see
// common/archive_password.h for the section and key).
std::string ArchivePassword();

// The eight user-level passwords of a new project: the settings file's, else the defaults
// (see common/level_passwords.h for the section and keys).
std::array<int32_t, 8> LevelPasswordDefaults();

// The only libraries whose functions a document's scripts may declare with EXTERN: full
// paths separated by ';' in
//
//   [script]
//   externLibraries=/opt/site/libplc.so;/opt/site/libreport.so
//
// None by default. The host's own statements and the engine's start-up script may also
// use the libraries of the program folder.
inline constexpr std::string_view kScriptLibrariesSection = "script";
inline constexpr std::string_view kScriptLibrariesKey = "externLibraries";
std::vector<std::string> ScriptExternLibraries();

// The serial device the simulator talks to the PLC on, its counterpart of the panel's
// fixed COM port:
//
//   [simulator]
//   serialDevice=/dev/ttyUSB0
//
// An absent or empty value gives /dev/ttyS4. The simulator's environment variable
// QVHMI_SERIAL_DEVICE, when set, goes before the setting (tests point it at a pty).
inline constexpr std::string_view kSimulatorSection = "simulator";
inline constexpr std::string_view kSimulatorSerialDeviceKey = "serialDevice";
inline constexpr std::string_view kDefaultSimulatorSerialDevice = "/dev/ttyS4";
std::string SimulatorSerialDevice();

}  // namespace kv
