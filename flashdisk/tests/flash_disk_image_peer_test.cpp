// The image checked by an independent reader in python3 (hashlib MD5 over each entry).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/settings.h"
#include "flashdisk/flash_disk_image.h"
#include "flashdisk_support.h"
#include "tests/support/test_files.h"

namespace {

// The empty entry stands between two filled ones, so the peer reader meets an all-zero record in
// the middle of the directory and data that runs on across it.
TEST(FlashDiskImagePeer, PythonReaderAgreesOnEveryField) {
  kv::test::TempDir dir;
  const std::string password = kv::ArchivePassword();
  std::string random(5000, '\0');
  // A fixed multiplier instead of a random source gives the same bytes on each run; i = 1 gives
  // 2654435761 >> 13 = 324027, whose low byte is 0xBB.
  for (size_t i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
  const flashdisk_test::Entries entries = {
      {"compile/systempara.dat", random}, {"compile/x.dat", ""}, {"compile/2_page.ypg", "picture"}};
  flashdisk_test::WriteArchive(dir.path() / "Kestrun.hmi", entries, password);
  const auto image = dir.path() / "Kestrun.disk";
  ASSERT_EQ(kv::flashdisk::ConvertToFlashDisk((dir.path() / "Kestrun.hmi").string(), image.string(), {}, password), 1);
  const auto out = dir.path() / "QVDisk";
  ASSERT_TRUE(kv::flashdisk::LoadResource(image.string(), out.string()));
  // Standard error is joined to the output, so a Python traceback breaks the comparison with "ok"
  // and shows up in the failure text.
  const std::string command = "python3 " + std::string(KV_TEST_DATA_DIR) + "/tests/check_image.py " + kv::test::Quote(image.string()) +
                              " " + kv::test::Quote(out.string()) + " 2>&1";
  EXPECT_EQ(kv::test::RunCommand(command), "ok\n");
}

}  // namespace
