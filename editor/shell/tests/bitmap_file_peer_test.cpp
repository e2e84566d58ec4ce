// A saved bitmap read back by ImageMagick's identify.
#include <gtest/gtest.h>

#include <regex>

#include "editor/shell/bitmap_file.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

// Saves a 10 by 2 bitmap and has ImageMagick's identify report its format, size, depth and one
// pixel, so an independent reader judges the file.
TEST(BitmapFilePeer, IdentifyReadsTheSavedFile) {
  test::TempDir dir{"kv_bmp_peer"};
  kv::draw::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Create(10, 2, kv::draw::Rgb(0, 128, 255)));
  const std::string path = dir / "screen.bmp";
  ASSERT_EQ(SaveBitmapToFile(bitmap, path), 1);
  int status = -1;
  const std::string out = test::RunCommand("identify -format '%m %w %h %[bit-depth] %[pixel:p{3,1}]' " + path, &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("^BMP3? 10 2 8 "))) << out;  // 8 bits a channel
  // The channels all differ, so swapped red and blue would read (255,128,0).
  EXPECT_NE(out.find("(0,128,255)"), std::string::npos) << out;
}

}  // namespace
}  // namespace kv
