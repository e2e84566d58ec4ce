// Program-wide values of the shell.
#include "editor/shell/shell_state.h"

namespace kv {

std::string g_programFolder;
std::string g_openPath;
std::vector<std::string> FontNameList;

}  // namespace kv
