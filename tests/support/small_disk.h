// A small disk of a test's own: a tmpfs of a few bytes mounted on a folder, which a write
// fills as a full disk fills, and which can be made read-only. Mounting needs the right to
// mount (root, or a machine that allows it); a test asks Mounted() and skips otherwise.
// Header only.
#pragma once
#include <sys/mount.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/test_files.h"

namespace kv::test {

class SmallDisk {
 public:
  // Mounts a tmpfs of `bytes` (rounded up to whole pages) on `folder`, which must exist.
  SmallDisk(const std::filesystem::path& folder, size_t bytes) : folder_(folder) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }

  // Writes filler until the disk is full; false when it never filled.
  bool Fill() const {
    const std::string block(4096, 'f');
    const std::filesystem::path filler = folder_ / "filler";
    std::FILE* file = std::fopen(filler.c_str(), "wb");
    if (file == nullptr) return false;
    bool full = false;
    for (int i = 0; i < (1 << 20) && !full; ++i) full = std::fwrite(block.data(), 1, block.size(), file) < block.size();
    full = std::fclose(file) != 0 || full;
    return full;
  }

  // Remounts the disk read-only; false when that is refused.
  bool MakeReadOnly() const {
    return mounted_ && ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                               nullptr) == 0;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace kv::test
