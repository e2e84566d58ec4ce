// Helpers of the drawing tests: reading runs and counts of pixels from a bitmap.
#pragma once

#include <string>

#include "platform/draw/draw.h"

namespace kv::draw::test {

inline constexpr Color kWhite = Rgb(255, 255, 255);
inline constexpr Color kBlack = Rgb(0, 0, 0);
inline constexpr Color kRed = Rgb(255, 0, 0);

// The row y from x0 to x1 (exclusive) as a string: '#' where the pixel is `ink`, '.' else.
std::string RowPattern(const Bitmap& bmp, int y, int x0, int x1, Color ink);
// The bounding box of pixels that differ from `background`; empty when none do.
Rect InkBounds(const Bitmap& bmp, Color background);
int CountPixels(const Bitmap& bmp, Color c);

}  // namespace kv::draw::test
