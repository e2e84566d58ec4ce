// Program-wide values of the shell that every part of the editor reads by name.
#pragma once
#include <string>
#include <vector>

namespace kv {

// The program folder, set at start-up.
extern std::string g_programFolder;
// The project the view opens next: set from the command line, the recent-file list and
// the view (at most 259 bytes).
extern std::string g_openPath;
// The installed font families, for the font lists of the part pages; at most
// kMaxFontNames, filled by the main frame at start-up.
inline constexpr size_t kMaxFontNames = 1024;
extern std::vector<std::string> FontNameList;

}  // namespace kv
