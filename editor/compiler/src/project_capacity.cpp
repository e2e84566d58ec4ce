// The compiled screens against the panel's room.
#include "compiler/project_capacity.h"

#include <sys/stat.h>

#include "pictures/screen_picture_file.h"

namespace kv::compiler {

// Gives the picture byte limit for a panel model, 39321600 bytes for models outside 5 to 8, and
// sums the compiled screen picture files to hold against it.
uint64_t PanelPictureRoom(int panelModel) {
  const bool small = panelModel >= 5 && panelModel <= 8;
  return small ? uint64_t(22.65 * 1048576.0) : uint64_t(37.5 * 1048576.0);
}

uint64_t CompiledPictureBytes(const std::string& compileFolder, int screens) {
  uint64_t total = 0;
  for (int s = 0; s < screens; ++s) {
    struct stat st {};
    const std::string path = compileFolder + "/" + ScreenPictureFileName(s);
    // A missing picture or a non-regular file adds nothing and raises no error.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += uint64_t(st.st_size);
  }
  return total;
}

}  // namespace kv::compiler
