/*
 * Reads finished bitmaps back for the tests, pixel by pixel through GetPixel: a row as text, the
 * box around the ink, or a count of one colour.
 */
#include "draw_support.h"

#include <algorithm>

namespace kv::draw::test {

std::string RowPattern(const Bitmap& bmp, int y, int x0, int x1, Color ink) {
  std::string s;
  for (int x = x0; x < x1; ++x) s += bmp.GetPixel(x, y) == ink ? '#' : '.';
  return s;
}

Rect InkBounds(const Bitmap& bmp, Color background) {
  // Starts inside out, so the first ink pixel sets all four edges.
  Rect r{bmp.Width(), bmp.Height(), 0, 0};
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if (bmp.GetPixel(x, y) != background) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r.IsEmpty() ? Rect{} : r;
}

int CountPixels(const Bitmap& bmp, Color c) {
  int n = 0;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) n += bmp.GetPixel(x, y) == c;
  return n;
}

}  // namespace kv::draw::test
