// Version texts of the editor: its own version and build time, and the widget toolkit's.
#pragma once
#include <string>

namespace kv {

// The editor's version as four numbers, "0.1.0.0".
std::string GetExeVersion();
// The version of the widget toolkit in use (Qt), as four numbers.
std::string GetToolkitVersion();
// When this build was made, "2024-03-09 10:15:00".
std::string GetBuildTime();

}  // namespace kv
