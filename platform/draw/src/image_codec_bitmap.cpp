/*
 * Converts between RGB pictures, whose rows are packed with red first, and bitmaps, whose rows lie
 * a stride apart with blue first. DecodeToBitmap decodes into a temporary picture and passes it to
 * ImageToBitmap, so both steps report through one DecodeResult. BitmapToImage goes the opposite
 * way and gives an empty picture for a null bitmap.
 */
#include "platform/draw/image_codec_bitmap.h"

namespace kv::draw {

bool ImageToBitmap(const imaging::RgbImage& image, Bitmap& out) {
  out = Bitmap();
  // The copy below reads exactly width * height * 3 bytes, so a 2 by 2 picture must hold 12.
  if (image.IsEmpty() ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3 ||
      !out.Create(image.width, image.height))
    return false;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;
    std::uint8_t* dst = out.Bits() + static_cast<std::size_t>(y) * out.Stride();
    for (int x = 0; x < image.width; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return true;
}

imaging::RgbImage BitmapToImage(const Bitmap& bitmap) {
  imaging::RgbImage image;
  if (bitmap.IsNull()) return image;
  image.width = bitmap.Width();
  image.height = bitmap.Height();
  image.frameCount = 1;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* src = bitmap.Bits() + static_cast<std::size_t>(y) * bitmap.Stride();
    std::uint8_t* dst = image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;
    for (int x = 0; x < image.width; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return image;
}

imaging::DecodeResult DecodeToBitmap(const std::uint8_t* data, std::size_t size, Bitmap& out) {
  imaging::RgbImage image;
  imaging::DecodeResult r = imaging::DecodeImage(data, size, image);
  // Cleared even when decoding failed, so no earlier picture stays in out.
  out = Bitmap();
  if (r.ok() && !ImageToBitmap(image, out)) {
    r.status = imaging::DecodeStatus::TooLarge;
    r.message = "picture too large for a bitmap";
  }
  return r;
}

}  // namespace kv::draw
