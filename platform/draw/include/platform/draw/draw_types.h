// Plain value types of the drawing layer: colours, points, rectangles, pens and brushes.
// No Qt types appear here so that the engine stays plain C++.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kv::draw {

// A colour is 0x00BBGGRR: red in the low byte, as the engine stores colours.
using Color = std::uint32_t;
constexpr Color Rgb(int r, int g, int b) {
  return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};
struct PointF {
  double x = 0;
  double y = 0;
  bool operator==(const PointF&) const = default;
};
struct Size {
  int cx = 0;
  int cy = 0;
  bool operator==(const Size&) const = default;
};
// Right and bottom are exclusive, as in the engine's integer rectangles.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // Extents of rectangles spanning more than the int range are clamped, not wrapped.
  int Width() const { return Span(left, right); }
  int Height() const { return Span(top, bottom); }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect&) const = default;

 private:
  static int Span(int from, int to) {
    const std::int64_t d = static_cast<std::int64_t>(to) - from;
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int>(d);
  }
};

// Kinds of path points, one byte per point: move-to, line-to, Bezier-to (three points per
// segment); CloseFigure may be added to a line-to or Bezier-to to close the figure after it.
enum : std::uint8_t { kPtCloseFigure = 1, kPtLineTo = 2, kPtBezierTo = 4, kPtMoveTo = 6 };

enum class FillMode { Alternate, Winding };
enum class BackgroundMode { Transparent, Opaque };

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null, User };
enum class LineCap { Flat, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// A cosmetic pen draws width 0 or 1 as exactly one pixel; a geometric pen has a real
// width, caps, joins and dash lengths in pixels (already multiplied by the width).
struct Pen {
  PenStyle style = PenStyle::Solid;
  int width = 1;
  Color color = 0;
  bool geometric = false;
  LineCap cap = LineCap::Round;
  LineJoin join = LineJoin::Round;
  std::vector<int> dashes;  // on/off lengths in pixels for PenStyle::User

  static Pen Cosmetic(PenStyle style, int width, Color color) {
    Pen p;
    p.style = style;
    p.width = width;
    p.color = color;
    return p;
  }
  static Pen Geometric(int width, Color color, LineCap cap, LineJoin join,
                       std::vector<int> dashes = {}) {
    Pen p;
    p.style = dashes.empty() ? PenStyle::Solid : PenStyle::User;
    p.width = width;
    p.color = color;
    p.geometric = true;
    p.cap = cap;
    p.join = join;
    p.dashes = std::move(dashes);
    return p;
  }
  static Pen Null() {
    Pen p;
    p.style = PenStyle::Null;
    return p;
  }
};

// Solid, null, or an 8x8 two-colour pattern: rows[y] bit 7 is the leftmost pixel; a 0 bit
// takes the device's text colour and a 1 bit its background colour at the time of drawing.
struct Brush {
  enum class Kind { Null, Solid, Pattern };
  Kind kind = Kind::Null;
  Color color = 0;
  std::array<std::uint8_t, 8> rows{};

  static Brush Solid(Color c) { return Brush{Kind::Solid, c, {}}; }
  static Brush NullBrush() { return Brush{}; }
  static Brush Pattern(const std::array<std::uint8_t, 8>& rows) {
    return Brush{Kind::Pattern, 0, rows};
  }
};

// Raster operations of the blits the engine uses.
enum class RasterOp { SrcCopy, SrcAnd, SrcPaint, SrcInvert };
// How a shrinking stretch picks source pixels: the nearest one, or the average of the
// source pixels each destination pixel covers.
enum class StretchMode { ColorOnColor, Halftone };
// How pens combine with the destination: paint the pen colour, or invert the pixels (so
// drawing the same line twice restores them).
enum class LineRop { CopyPen, Not };

}  // namespace kv::draw
