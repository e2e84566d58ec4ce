// Bitmaps saved as Windows BMP files (the diagnostic copies of debug mode).
#pragma once
#include <string>

#include "platform/draw/draw.h"

namespace kv {

// The BMP file of a bitmap: a 14-byte file header, the 40-byte info header (width, height
// positive so rows run bottom-up, one plane, 24 bits, no compression), no colour table,
// rows of (24 x width + 31) / 32 x 4 bytes. Empty for a null bitmap.
std::string EncodeBitmapFile(const kv::draw::Bitmap& bitmap);
// Writes it (replacing a file there). 1 when written, 0 otherwise; a null bitmap also
// leaves two debug-log entries.
int SaveBitmapToFile(const kv::draw::Bitmap& bitmap, const std::string& path);

}  // namespace kv
