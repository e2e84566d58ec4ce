// Bitmaps written as BMP files.
#include "editor/shell/bitmap_file.h"

#include <cstring>

#include "common/file_io.h"
#include "editor/shell/debug_log.h"

namespace kv {

namespace {

// Turns a bitmap held in memory into the bytes of a BMP file and writes them to disk.
// EncodeBitmapFile sizes one string for the whole file and fills it through Put16 and Put32, which
// store numbers low byte first and rely on that size, as they check no bounds. SaveBitmapToFile
// passes the result to WriteFileAtomically.
void Put16(std::string& out, size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& out, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string EncodeBitmapFile(const kv::draw::Bitmap& bitmap) {
  if (bitmap.IsNull()) return {};
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  // Each row is padded to a multiple of four bytes: width 5 gives (120 + 31) / 32 * 4 = 16, of
  // which 15 hold pixels.
  const size_t row = (static_cast<size_t>(24) * static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t pixels = row * static_cast<size_t>(height);
  // The zero fill also supplies the row padding and every header field not set below.
  std::string out(54 + pixels, '\0');
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<std::uint32_t>(out.size()));
  Put32(out, 10, 54);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<std::uint32_t>(width));
  Put32(out, 22, static_cast<std::uint32_t>(height));
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 34, static_cast<std::uint32_t>(pixels));  // the image size, as the system fills it in
  const std::uint8_t* bits = bitmap.Bits();
  const size_t used = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = bits + static_cast<size_t>(y) * static_cast<size_t>(bitmap.Stride());
    // Source row 0 lands in the last file row, and copying only the pixel bytes keeps the source's
    // own padding out.
    std::memcpy(&out[54 + static_cast<size_t>(height - 1 - y) * row], src, used);
  }
  return out;
}

int SaveBitmapToFile(const kv::draw::Bitmap& bitmap, const std::string& path) {
  if (bitmap.IsNull()) {
    WriteDebugLog("SaveBitmapToFile hDIB == NULL.");
    WriteDebugLog("SaveBitmapToFile lpbi == NULL.");
    return 0;
  }
  return WriteFileAtomically(path, EncodeBitmapFile(bitmap)) ? 1 : 0;
}

}  // namespace kv
