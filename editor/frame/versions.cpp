// Version texts of the editor.
#include "editor/frame/versions.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace kv {

// Puts together the editor's version, the toolkit's version and the build time as texts, anew on
// each call. The toolkit's numbers come from the Qt library loaded at run time, the others are
// fixed when the program is compiled.
std::string GetExeVersion() { return KV_VERSION_NUMBERS; }

std::string GetToolkitVersion() {
  int major = 0, minor = 0, patch = 0;
  std::sscanf(qVersion(), "%d.%d.%d", &major, &minor, &patch);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + ".0";
}

std::string GetBuildTime() {
  static const char* const kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* date = __DATE__;  // "Mar  9 2024"
  char month[4] = {date[0], date[1], date[2], 0};
  const char* found = std::strstr(kMonths, month);
  // "Mar" is found at offset 6, so 6 / 3 + 1 gives month 3.
  const int m = found ? static_cast<int>(found - kMonths) / 3 + 1 : 0;
  int day = 0, year = 0;
  std::sscanf(date + 4, "%d %d", &day, &year);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %s", year, m, day, __TIME__);
  return text;
}

}  // namespace kv
