// Paths as the system writes them, and the running program's own file. Plain functions, so
// that common/ and platform/ map names the same way.
#pragma once
#include <string>
#include <string_view>

namespace kv {

// A Windows-style path as the system writes it, with '\' mapped to '/'.
std::string ToNativePath(std::string_view windowsPath);

// The file of the running program, from the link /proc/self/exe; empty when the link
// cannot be read.
std::string ExecutablePath();

// The user's cache folder of this suite: "Kestrun" in $XDG_CACHE_HOME when that is an
// absolute path, else in ~/.cache; empty without either.
std::string UserCacheFolder();

}  // namespace kv
