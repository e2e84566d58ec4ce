// The drawing device: 24-bit bitmaps, paths, regions, fonts and a device that paints into a
// bitmap with the semantics the graphics engine expects (exclusive line ends, pattern
// brushes with an origin, clipping to regions, raster-op blits, alpha blend). Each class
// owns its Qt object privately; a default-constructed object is the null handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/draw/draw_types.h"

namespace kv::draw {

// Largest bitmap side and area accepted; bigger requests are refused, never allocated.
inline constexpr int kMaxBitmapSide = 16384;
inline constexpr std::int64_t kMaxBitmapPixels = 64LL * 1024 * 1024;

// A 24-bit bitmap. Pixel bytes are blue, green, red; rows run top to bottom and are
// padded to a multiple of 4 bytes.
class Bitmap {
 public:
  Bitmap();
  ~Bitmap();
  Bitmap(const Bitmap&);
  Bitmap& operator=(const Bitmap&);
  Bitmap(Bitmap&&) noexcept;
  Bitmap& operator=(Bitmap&&) noexcept;

  // Allocates a width x height bitmap filled with `fill`. False (and a null bitmap) for
  // sizes of 0 or less, above kMaxBitmapSide or kMaxBitmapPixels, or when memory runs out.
  bool Create(int width, int height, Color fill = Rgb(255, 255, 255));
  bool IsNull() const;
  int Width() const;
  int Height() const;
  int Stride() const;
  std::uint8_t* Bits();
  const std::uint8_t* Bits() const;
  // Out-of-range reads give 0xFFFFFFFF (the "invalid colour"); writes are ignored.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);

  struct Impl;
  Impl* impl() const { return d_.get(); }

 private:
  std::unique_ptr<Impl> d_;
};

// A figure list of points with their kinds (move-to, line-to, Bezier-to, close bit).
class Path {
 public:
  Path();
  ~Path();
  Path(const Path&);
  Path& operator=(const Path&);

  void MoveTo(PointF p);
  void LineTo(PointF p);
  void BezierTo(PointF c1, PointF c2, PointF end);
  void CloseFigure();
  // Appends points with their kinds. False, and nothing added, when the list does not
  // start with a move-to, a kind is unknown, a Bezier run is not a multiple of three, or
  // a coordinate is not finite. MoveTo, LineTo and BezierTo ignore non-finite points.
  bool Append(const PointF* points, const std::uint8_t* kinds, int count);
  bool Append(const Point* points, const std::uint8_t* kinds, int count);
  // Replaces Bezier segments by line segments no further than about a quarter pixel off.
  void Flatten();
  void Clear();
  bool IsEmpty() const;
  const std::vector<PointF>& Points() const;
  const std::vector<std::uint8_t>& Kinds() const;

  struct Impl;
  Impl* impl() const { return d_.get(); }

 private:
  std::unique_ptr<Impl> d_;
};

enum class CombineMode { And, Or, Xor, Diff, Copy };

// A set of whole pixels. Polygon and path regions hold the pixels the device's fill of the
// same figure would paint.
class Region {
 public:
  Region();
  ~Region();
  Region(const Region&);
  Region& operator=(const Region&);

  static Region FromRect(const Rect& r);
  static Region FromPolygon(const Point* points, int count, FillMode mode);
  static Region FromPath(const Path& path, FillMode mode);
  // Sets *this to a op b (Copy: a). Returns false when the result is empty.
  bool Combine(const Region& a, const Region& b, CombineMode op);
  bool Contains(Point p) const;
  bool IsEmpty() const;
  Rect Bounds() const;
  std::vector<Rect> Rects() const;
  void Offset(int dx, int dy);
  bool operator==(const Region& o) const;

  struct Impl;
  Impl* impl() const { return d_.get(); }

 private:
  std::unique_ptr<Impl> d_;
};

// A font as the engine describes it. Height in pixels: negative is the character height,
// positive the cell height, 0 the default (12). Weight 0 is normal (400), 700 bold.
// Escapement in tenths of a degree counter-clockwise rotates the text baseline.
struct FontDesc {
  std::string face;  // UTF-8; empty takes the application font's family
  int height = 0;
  int weight = 0;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int escapement = 0;
};

class Font {
 public:
  Font();
  explicit Font(const FontDesc& desc);
  ~Font();
  Font(const Font&);
  Font& operator=(const Font&);

  bool IsNull() const;
  const FontDesc& Desc() const;
  int Ascent() const;
  int CellHeight() const;
  // Advance widths of the characters first..last; empty when last < first or the range
  // is larger than 65536 characters.
  std::vector<int> CharWidths(char16_t first, char16_t last) const;
  // Width and height of the unrotated text cell.
  Size TextExtent(const std::u16string& text) const;
  // One point of a character's outline (see GlyphOutline).
  struct OutlinePoint {
    double x, y;
    uint8_t kind;  // 6 starts a contour, 2 a line to the point, 4 a cubic bezier point
  };
  // The outline of one character of the unrotated font in pixels, the origin at the left
  // and top of its cell: contours whose first point has kind 6, lines (kind 2) and cubic
  // curves (three points of kind 4: two controls, then the end). Empty for a null font or
  // a character without ink.
  std::vector<OutlinePoint> GlyphOutline(char16_t ch) const;

  struct Impl;
  Impl* impl() const { return d_.get(); }

 private:
  std::unique_ptr<Impl> d_;
};

// A count that moves on whenever the application's fonts change (fonts added or removed may
// resolve a family or a fallback to another face, so measured widths may differ): what was
// measured with fonts under one count holds while the count stays. Read on the
// application's thread.
uint64_t FontDatabaseGeneration();

// Figures of straight edges, each with a solid colour, for Device::FillFigures: the corners
// of every figure one after another, the number of corners of each, and its colour.
struct ColoredFigures {
  std::vector<PointF> points;
  std::vector<int> sizes;
  std::vector<Color> colors;
  // Whether later figures cover much of earlier ones (nested rings): the fill then writes
  // each pixel once, last figure first. Only the speed differs.
  bool overlapping = true;

  void Add(const PointF* corners, int count, Color color);
  void Clear();
  bool IsEmpty() const { return sizes.empty(); }
};

// The pixels a fill of figures paints, kept to be painted again (Device::KeepFigures): the
// box of bitmap pixels they lie in, each row's painted runs [first, second) in bitmap
// columns, and the box's pixels, three bytes each (blue, green, red), row after row. They
// hold for a bitmap of the size, viewport origin and fill mode they were made under.
struct KeptFigures {
  int width = 0, height = 0;
  Point viewport;
  FillMode mode = FillMode::Alternate;
  Rect box;
  std::vector<int> rowAt;  // runs of row box.top + r: runs[rowAt[r] .. rowAt[r + 1])
  std::vector<std::pair<int, int>> runs;
  std::vector<std::uint8_t> pixels;
};

// A device painting into a bitmap that outlives it. Coordinates are pixels of the bitmap
// offset by the viewport origin. Every operation on a device over a null bitmap does
// nothing and returns false.
class Device {
 public:
  explicit Device(Bitmap& target);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool IsValid() const;
  Bitmap& Target();

  // State; each setter returns the previous value.
  Pen SelectPen(const Pen& pen);
  Brush SelectBrush(const Brush& brush);
  Font SelectFont(const Font& font);
  Color SetTextColor(Color c);
  Color SetBkColor(Color c);
  BackgroundMode SetBkMode(BackgroundMode m);
  FillMode SetPolyFillMode(FillMode m);
  Point SetBrushOrigin(Point p);
  Point SetViewportOrigin(Point p);
  StretchMode SetStretchMode(StretchMode m);
  LineRop SetLineRop(LineRop r);
  Point ViewportOrigin() const;
  // Anti-aliased drawing with unrounded coordinates (the engine's smooth driver mode).
  bool SetAntiAlias(bool on);

  // Clipping in bitmap pixels (not moved by the viewport origin). A null pointer removes
  // the clip. ClipRegion returns false when there is no clip.
  void SelectClipRegion(const Region* region);
  bool ClipRegion(Region& out) const;

  // Lines exclude their last point, fills exclude the right and bottom edges.
  bool MoveTo(Point p);
  bool LineTo(Point p);
  bool Polyline(const Point* points, int count);
  bool Polygon(const Point* points, int count);
  bool PolyDraw(const Point* points, const std::uint8_t* kinds, int count);
  bool FillRect(const Rect& r, const Brush& brush);
  // Fills the rectangle with the selected brush.
  bool PatBlt(const Rect& r);
  bool FillRegion(const Region& region, const Brush& brush);
  // Fills the figures in order, each in its colour and the device's fill mode, in one pass
  // over the scanlines, clipped and moved by the viewport as Polygon is: a pixel belongs to
  // a figure when its centre lies inside it, and a later figure paints over an earlier one.
  // Neighbouring figures that share an edge share no pixel and leave none between them.
  bool FillFigures(const ColoredFigures& figures);
  // What FillFigures would paint with `within` as the clip in place of the device's (bitmap
  // pixels; null for none), into `kept` instead of the bitmap. False, and nothing kept, when
  // the box around the figures inside the bitmap holds more than maxPixels pixels.
  bool KeepFigures(const ColoredFigures& figures, const Region* within, KeptFigures& kept,
                   std::int64_t maxPixels) const;
  // Paints kept pixels, clipped to the device's clip: the pixels FillFigures paints with the
  // kept figures and a clip of `within` and the device's clip together. False, and nothing
  // painted, when they were kept for another bitmap size, viewport origin or fill mode.
  bool PaintKept(const KeptFigures& kept);
  bool StrokePath(const Path& path);
  bool FillPath(const Path& path);
  bool StrokeAndFillPath(const Path& path);
  bool SetPixel(Point p, Color c);
  Color GetPixel(Point p) const;

  // Text with its cell's top-left corner at p, rotated about p by the font's escapement;
  // in opaque mode the cell is first filled with the background colour.
  bool TextOut(Point p, const std::u16string& text);
  // Draws chars[i] with its cell's top-left corner at at[i], one character after another, as
  // TextOut of each character alone there would (at holds chars.size() points).
  bool CharactersOut(const Point* at, std::u16string_view chars);
  // The rotated text cell's bounding box as TextOut at p would place it.
  Rect TextBounds(Point p, const std::u16string& text) const;

  // Copies src's rectangle to the destination rectangle, stretching by nearest pixel and
  // combining with the raster op; in halftone mode a shrunk pixel is the average of the
  // source pixels it covers. Widths and heights must be positive.
  bool StretchBlt(const Rect& dst, const Bitmap* src, const Rect& srcRect,
                  RasterOp op = RasterOp::SrcCopy);
  bool BitBlt(Point dst, const Bitmap* src, const Rect& srcRect,
              RasterOp op = RasterOp::SrcCopy);
  // As StretchBlt with SrcCopy, leaving destination pixels where the source pixel is key.
  bool TransparentStretch(const Rect& dst, const Bitmap* src, const Rect& srcRect, Color key);
  // Blends src over the destination with a constant alpha 0..255.
  bool AlphaBlend(const Rect& dst, const Bitmap* src, const Rect& srcRect, int alpha);

  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
};

// Every byte of target becomes round(other x percent / 100 + target x (100 - percent) / 100)
// over the other bitmap's width and height. False when either is null or other is larger.
bool BlendBitmaps(Bitmap& target, const Bitmap& other, int percent);

}  // namespace kv::draw
