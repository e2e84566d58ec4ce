// The compiled screens against the panel's room.
#include "compiler/project_capacity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_files.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = 1048576;

// The 22.6 and 22.99 MiB cases for model 6 both round down to 22 whole MiB, yet one fits and the
// other does not, so the comparison has to stay in bytes. The last case cut to 32 bits would be 1
// byte and would fit.
TEST(ProjectCapacity, RoomByModelInBytesNotWholeMiB) {
  const struct {
    const char* name;
    int model;
    uint64_t bytes;
    bool fits;
  } cases[] = {
      {"model 6, 22.99 MiB", 6, uint64_t(22.99 * kMiB), false},
      {"model 6, 22.6 MiB", 6, uint64_t(22.6 * kMiB), true},
      {"model 6, 23 MiB", 6, 23 * kMiB, false},
      {"model 5, 22.65 MiB", 5, uint64_t(22.65 * kMiB), true},
      {"model 3, 37 MiB and a few bytes", 3, 37 * kMiB + 9, true},
      {"model 3, 38 MiB", 3, 38 * kMiB, false},
      {"model 9, 4 GiB and 1 byte (no 32-bit wrap)", 9, (uint64_t(1) << 32) + 1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes <= PanelPictureRoom(c.model), c.fits) << c.name;
}

TEST(ProjectCapacity, SumsTheScreenPictureFilesIn64Bits) {
  kv::test::TempDir dir{"kv_capacity"};
  auto make = [&](const char* name, uint64_t size) {
    kv::test::WriteFile(dir.path() / name, "");
    fs::resize_file(dir.path() / name, size);  // sparse
  };
  // 4294967295 + 2 is 4294967297; a 32-bit sum would wrap to 1.
  make("0_Page.ypg", (uint64_t(1) << 32) - 1);
  make("1_Page.ypg", 2);
  make("2_Page.ypg", 5);  // beyond the screens asked for
  fs::create_directory(dir.path() / "3_Page.ypg");  // no file: adds 0
  // A count of 2 takes indices 0 and 1. A count of 4 also adds the 5 bytes of index 2, hence + 6.
  EXPECT_EQ(CompiledPictureBytes(dir.path().string(), 2), (uint64_t(1) << 32) + 1);
  EXPECT_EQ(CompiledPictureBytes(dir.path().string(), 4), (uint64_t(1) << 32) + 6);
  // A missing folder counts as 0 bytes.
  EXPECT_EQ(CompiledPictureBytes((dir.path() / "none").string(), 3), 0u);
}

}  // namespace
}  // namespace kv::compiler
