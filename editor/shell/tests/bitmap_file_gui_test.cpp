// Bitmaps saved as BMP files: the header fields and the bottom-up rows.
#include <gtest/gtest.h>

#include <cstdint>

#include "editor/shell/bitmap_file.h"
#include "platform/program_dir.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

// Encodes a small bitmap and checks the BMP bytes at their fixed offsets, then checks that saving
// a null bitmap leaves log entries but no file. U32 and U16 build little-endian numbers byte by
// byte, so the checks don't depend on the host's byte order. Each byte is made unsigned first,
// because a negative char would spread its sign into the higher bits.
std::uint32_t U32(const std::string& b, size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, size_t at) {
  return static_cast<std::uint16_t>(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

TEST(BitmapFile, TenByTwoPixelsAre118BytesWithThePixelsAt54) {
  kv::draw::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Create(10, 2, kv::draw::Rgb(255, 255, 255)));
  bitmap.SetPixel(0, 0, kv::draw::Rgb(10, 20, 30));  // top-left
  bitmap.SetPixel(9, 1, kv::draw::Rgb(40, 50, 60));  // bottom-right
  const std::string file = EncodeBitmapFile(bitmap);
  // Ten pixels of 3 bytes make 30, padded to 32 a row; two rows are 64, and the 14 and 40 byte
  // headers bring the total to 118.
  ASSERT_EQ(file.size(), 118u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(U32(file, 2), 118u);
  EXPECT_EQ(U32(file, 6), 0u);
  EXPECT_EQ(U32(file, 10), 54u);
  EXPECT_EQ(U32(file, 14), 40u);
  EXPECT_EQ(U32(file, 18), 10u);
  EXPECT_EQ(U32(file, 22), 2u);
  EXPECT_EQ(U16(file, 26), 1);
  EXPECT_EQ(U16(file, 28), 24);
  EXPECT_EQ(U32(file, 30), 0u);
  // Rows of 32 bytes, bottom row first, blue green red, padding zero.
  EXPECT_EQ(std::uint8_t(file[54 + 27]), 60);
  EXPECT_EQ(std::uint8_t(file[54 + 28]), 50);
  EXPECT_EQ(std::uint8_t(file[54 + 29]), 40);
  EXPECT_EQ(file[54 + 30], 0);
  EXPECT_EQ(file[54 + 31], 0);
  // The top row comes second, at 54 + 32 = 86, so pixel (0, 0) starts here.
  EXPECT_EQ(std::uint8_t(file[86]), 30);
  EXPECT_EQ(std::uint8_t(file[87]), 20);
  EXPECT_EQ(std::uint8_t(file[88]), 10);
}

TEST(BitmapFile, ANullBitmapWritesNothingAndIsLogged) {
  test::TempDir program{"kv_bmp"};
  // The log is written below the program folder, so the redirect must come before the save.
  SetProgramDirForTesting(program.path().string());
  EXPECT_EQ(SaveBitmapToFile(kv::draw::Bitmap(), program / "x.bmp"), 0);
  EXPECT_FALSE(std::filesystem::exists(program / "x.bmp"));
  const std::string log = test::ReadFile(program.path() / "Log" / "debug.log");
  EXPECT_NE(log.find("SaveBitmapToFile hDIB == NULL."), std::string::npos);
  EXPECT_NE(log.find("SaveBitmapToFile lpbi == NULL."), std::string::npos);
  SetProgramDirForTesting("");
}

}  // namespace
}  // namespace kv
