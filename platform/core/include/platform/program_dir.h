// The program folder: the folder of the running executable. Every path the suite builds
// to its own files starts here. Tests may point it elsewhere.
#pragma once
#include <string>
#include <string_view>

// ToNativePath, the one mapping of Windows-style paths, comes with this header.
#include "common/paths.h"

namespace kv {

// Folder of the running executable, without a trailing '/'.
const std::string& ProgramDir();
// For tests: makes ProgramDir() answer `dir` from now on (empty restores the default).
void SetProgramDirForTesting(const std::string& dir);
// ProgramDir() + "/" + a relative path written with '\' or '/' ("Default\\1.dll").
std::string ProgramPath(std::string_view relative);

}  // namespace kv
