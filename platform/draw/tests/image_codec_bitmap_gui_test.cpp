/*
 * Checks that colours survive the trip between an RGB image and a bitmap, directly and by way of
 * PNG bytes, and that a failed call leaves its output bitmap null.
 */
#include "platform/draw/image_codec_bitmap.h"

#include <gtest/gtest.h>

namespace kv::draw {
namespace {

TEST(ImageCodecBitmap, ConvertsBothWaysKeepingColours) {
  imaging::RgbImage image;
  image.width = 3;
  image.height = 2;
  image.frameCount = 1;
  image.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 250, 251, 252, 9, 8, 7};
  Bitmap bmp;
  ASSERT_TRUE(ImageToBitmap(image, bmp));
  EXPECT_EQ(bmp.GetPixel(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(bmp.GetPixel(2, 0), Rgb(0, 0, 255));
  EXPECT_EQ(bmp.GetPixel(1, 1), Rgb(250, 251, 252));
  EXPECT_EQ(BitmapToImage(bmp).rgb, image.rgb);

  std::vector<std::uint8_t> png;
  ASSERT_TRUE(imaging::EncodePng(image, png));
  Bitmap decoded;
  ASSERT_TRUE(DecodeToBitmap(png.data(), png.size(), decoded).ok());
  EXPECT_EQ(decoded.GetPixel(0, 1), Rgb(1, 2, 3));

  EXPECT_FALSE(ImageToBitmap(imaging::RgbImage{}, bmp));
  EXPECT_TRUE(bmp.IsNull());
  // Ten bytes end just after the eight-byte PNG signature; decoded still holds a picture here, so
  // the null check shows that the failure clears it.
  EXPECT_FALSE(DecodeToBitmap(png.data(), 10, decoded).ok());
  EXPECT_TRUE(decoded.IsNull());
}

}  // namespace
}  // namespace kv::draw
