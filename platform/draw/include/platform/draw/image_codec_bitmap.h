// Conversion between decoded pictures (plain RGB) and the drawing layer's 24-bit bitmaps.
#pragma once

#include "platform/draw/draw.h"
#include "platform/imaging/image_codec.h"

namespace kv::draw {

// False (and a null bitmap) when the image is empty or too large for a bitmap.
bool ImageToBitmap(const imaging::RgbImage& image, Bitmap& out);
imaging::RgbImage BitmapToImage(const Bitmap& bitmap);
// Decodes picture file bytes straight into a bitmap.
imaging::DecodeResult DecodeToBitmap(const std::uint8_t* data, std::size_t size, Bitmap& out);

}  // namespace kv::draw
