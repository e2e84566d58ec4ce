// The package's trailer and password hash checked with outside tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/batch_package.h"
#include "common/sha256.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using kv::test::RunCommand;

TEST(BatchPackagePeer, TailShowsTheBigEndianOffset) {
  const fs::path file = fs::temp_directory_path() / ("kv_pkg_peer_" + std::to_string(::getpid()));
  // The size 0x012345 is 74565, and SetPackageOffset is not called, so the offset must come from
  // the image itself. Its bytes 00 01 23 45 all differ, so a little-endian trailer would print
  // 45230100 instead.
  std::string image(0x012345, 'I');
  kv::PackageBlock block;
  block.SetTitle(reinterpret_cast<const uint8_t*>("T"), 1);
  block.SetArchive(reinterpret_cast<const uint8_t*>("A"), 1);
  block.SetProgramImage(reinterpret_cast<const uint8_t*>(image.data()), uint32_t(image.size()));
  ASSERT_TRUE(block.Write(file.string()));
  EXPECT_EQ(RunCommand("tail -c 4 '" + file.string() + "' | xxd -p"), "00012345\n");
  fs::remove(file);
}

TEST(BatchPackagePeer, Pbkdf2AgreesWithPythonHashlib) {
  uint8_t out[8];
  // Bytes from 250 up have the high bit set, so a salt handled as signed characters would show up
  // here.
  const uint8_t salt[8] = {1, 2, 3, 4, 250, 251, 252, 253};
  kv::Pbkdf2HmacSha256("line3-secret", salt, sizeof salt, kv::kPasswordIterations, out, sizeof out);
  char hex[17];
  // Each call writes two digits and a terminator that the next call overwrites; eight bytes fill
  // hex[17] exactly.
  for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02x", out[i]);
  const std::string python = RunCommand(
      "python3 -c \"import hashlib; print(hashlib.pbkdf2_hmac('sha256', b'line3-secret', "
      "bytes([1,2,3,4,250,251,252,253]), " + std::to_string(kv::kPasswordIterations) + ", 8).hex())\"");
  EXPECT_EQ(python, std::string(hex) + "\n");
}

}  // namespace
