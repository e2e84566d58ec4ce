// Faldrin's switches and their silent run (command_line.h).
#include "installers/command_line.h"

#include <cctype>
#include <ostream>

#include "installers/installer_texts.h"

namespace kv::installers {

// One pass only sets two flags, and they are judged after the loop, so repeats and order do not
// matter. An unknown argument returns at once, ahead of the clash check: "/s /u /x" is refused
// because of "/x".
Switches ParseSwitches(const std::vector<std::string>& args) {
  Switches s;
  bool install = false;
  bool remove = false;
  for (const std::string& arg : args) {
    std::string lower = arg;
    // tolower is undefined for negative values other than EOF, and a plain char from UTF-8 text
    // can be negative, hence the cast.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == kInstallSwitch) {
      install = true;
    } else if (lower == kRemoveSwitch) {
      remove = true;
    } else {
      s.ok = false;
      s.error = std::string(text::kUnknownSwitch) + arg + "\n" + text::kUsage;
      return s;
    }
  }
  if (install && remove) {
    s.ok = false;
    s.error = std::string(text::kBothSwitches) + "\n" + text::kUsage;
    return s;
  }
  s.mode = install ? Mode::Install : remove ? Mode::Remove : Mode::Interactive;
  return s;
}

int RunSilently(Mode mode, const DriverSetup& setup, std::ostream& out, std::ostream& err) {
  std::vector<SetupResult> results;
  if (mode == Mode::Install) {
    // A braced list evaluates its calls from left to right, so the panel goes first. Interactive
    // matches neither branch, writes nothing and returns kExitOk.
    results = {setup.InstallPanel(), setup.InstallCable(), setup.RegisterFileType()};
  } else if (mode == Mode::Remove) {
    results = {setup.RemovePanel(), setup.RemoveCable()};
  }
  int code = kExitOk;
  for (const SetupResult& r : results) {
    std::ostream& stream = r.ok ? out : err;
    stream << r.message << "\n";
    if (!r.detail.empty()) stream << r.detail << "\n";
    if (!r.ok) code = kExitFailed;
  }
  out.flush();
  err.flush();
  return code;
}

bool HasDisplay(const std::function<const char*(const char*)>& environment) {
  const auto set = [&](const char* name) {
    const char* value = environment(name);
    return value != nullptr && *value != '\0';
  };
  if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
  // A Qt platform that needs a display server does not make one.
  if (!set("QT_QPA_PLATFORM")) return false;
  const std::string platform = environment("QT_QPA_PLATFORM");
  // Only the start of the name counts: "wayland-egl" is refused like "wayland", while "offscreen"
  // passes.
  return platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0;
}

}  // namespace kv::installers
