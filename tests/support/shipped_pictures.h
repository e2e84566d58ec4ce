// The pictures the program ships beside it, for tests that give the editor a program folder
// of their own. Header only.
#pragma once
#include <filesystem>

namespace kv::test {

// The pictures of the command bars and the toolbox (UILayer/Icons, UILayer/Toolbox) of
// the build's program folder, linked into a test's own program folder as the program
// ships them.
inline void LinkShippedPictures(const std::filesystem::path& program) {
  namespace fs = std::filesystem;
  fs::create_directories(program / "UILayer");
  for (const char* pictures : {"Icons", "Toolbox"})
    if (!fs::exists(program / "UILayer" / pictures))
      fs::create_directory_symlink(fs::path(KV_PROGRAM_DIR) / "UILayer" / pictures, program / "UILayer" / pictures);
}

}  // namespace kv::test
