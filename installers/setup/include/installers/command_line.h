// Faldrin's command line: "/s" installs and "/u" removes, in any case, without a window;
// no switch opens the dialog. The run of a switch writes each outcome as lines of text:
// successes on the output stream, failures on the error stream.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "installers/driver_setup.h"

namespace kv::installers {

// Exit codes of both programs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // an operation failed
inline constexpr int kExitUsage = 2;   // bad switches, or a dialog without a display

enum class Mode { Interactive, Install, Remove };

struct Switches {
  bool ok = true;
  Mode mode = Mode::Interactive;
  std::string error;  // why the switches are refused, with the usage
};

// The arguments after the program's name. Each must be "/s" or "/u" (any case, repeats
// allowed); both together, or anything else, is refused, so nothing is done.
Switches ParseSwitches(const std::vector<std::string>& args);

// Install: the panel's rule, the cable's group and the file type; remove: the rule and the
// cable. Every operation runs, also after one failed. kExitOk when all succeeded.
int RunSilently(Mode mode, const DriverSetup& setup, std::ostream& out, std::ostream& err);

// True when a window can be shown: DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM
// names a Qt platform that needs no display server ("offscreen", as tests use).
bool HasDisplay(const std::function<const char*(const char*)>& environment);

}  // namespace kv::installers
