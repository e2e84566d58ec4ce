// Private parts of the drawing layer shared by its source files.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/draw/draw.h"

namespace kv::draw {

// The bitmap's image and the painter devices draw through. The painter is opened by the
// first device call that needs it and stays open across calls (one per repaint, not one per
// call); it is closed when the device goes and before the image is replaced, moved or handed
// to Qt code outside the drawing layer, and a copy made while it is open is a deep one. The
// raster painter writes straight into the image's rows, so pixels read or written directly
// in between see every painted pixel.
struct Bitmap::Impl {
  QImage img;
  std::unique_ptr<QPainter> painter;
  // The device whose state the open painter holds; another device sets all of its own.
  const void* painterOwner = nullptr;

  Impl() = default;
  Impl(const Impl& o) : img(o.img) {}
  Impl& operator=(const Impl& o) {
    if (this != &o) {
      EndPainting();
      img = o.img;
    }
    return *this;
  }
  void EndPainting() {
    if (!painter) return;
    painter->end();
    painter.reset();
    painterOwner = nullptr;
  }
};
struct Path::Impl {
  std::vector<PointF> points;
  std::vector<std::uint8_t> kinds;
};
struct Region::Impl {
  QRegion rgn;
};
struct Font::Impl {
  FontDesc desc;
  QFont font;
  bool valid = false;
  int ascent = 0, height = 0;  // of the font's metrics, worked out once
};

// How the painter's drawText draws each character of one font alone, found on first use: the
// glyph and the face it comes from when that is one glyph at the pen position on the
// baseline without decoration (the face may be a fallback face of the font), else none, and
// the character takes drawText. Drawing the glyph at that position paints what drawText does.
class GlyphTable {
 public:
  explicit GlyphTable(const QFont& font);
  ~GlyphTable();
  GlyphTable(const GlyphTable&) = delete;
  GlyphTable& operator=(const GlyphTable&) = delete;

  // The face of the character's glyph (null: drawText draws it) and the glyph's index.
  const QRawFont* Find(char16_t c, std::uint32_t& index) {
    std::unique_ptr<Page>& page = pages_[c >> 8];
    if (!page) {
      page = std::make_unique<Page>();
      page->fill({kUnknown, 0});
    }
    Entry& e = (*page)[c & 0xFF];
    if (e.face == kUnknown) e = Shape(c);
    index = e.index;
    return e.face >= 0 ? &faces_[static_cast<size_t>(e.face)] : nullptr;
  }

 private:
  static constexpr std::int16_t kUnknown = -2, kDrawText = -1;
  struct Entry {
    std::int16_t face;
    std::uint32_t index;
  };
  using Page = std::array<Entry, 256>;
  Entry Shape(char16_t c);

  QFont font_;
  std::deque<QRawFont> faces_;  // a deque: a face found stays where it is
  std::array<std::unique_ptr<Page>, 256> pages_;
};
// The table of the font, kept while the font database stays as it is; null on a thread other
// than the application's, whose font engines are its own.
GlyphTable* GlyphTableFor(const QFont& font);

inline QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Calls fn with each character of s, a surrogate pair kept together.
template <typename Fn>
void ForEachCharacter(const QString& s, Fn fn) {
  for (qsizetype i = 0; i < s.size();) {
    const qsizetype n = (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    fn(s.mid(i, n));
    i += n;
  }
}

// The path's figures as a Qt path moved by (dx, dy).
QPainterPath ToPainterPath(const Path& path, FillMode mode, double dx = 0, double dy = 0);
// The pixels a non-anti-aliased fill of the path paints.
QRegion RasterRegion(const QPainterPath& path);
// Fills the figures into the image as Device::FillFigures describes; the clip is in image
// pixels, the figures are moved by the viewport.
bool FillFiguresInto(QImage& img, const std::optional<QRegion>& clip, Point viewport, FillMode mode,
                     const ColoredFigures& figures);
// Keeps what FillFiguresInto would paint into an image of the size (Device::KeepFigures).
bool KeepFiguresFor(int width, int height, const std::optional<QRegion>& clip, Point viewport, FillMode mode,
                    const ColoredFigures& figures, KeptFigures& kept, std::int64_t maxPixels);
// Paints kept pixels into the image within the clip; false when they were kept for another
// image size, viewport or fill mode.
bool PaintKeptInto(QImage& img, const std::optional<QRegion>& clip, Point viewport, FillMode mode,
                   const KeptFigures& kept);
// Fills the rectangle of image pixels within the clip with a solid brush, or a pattern brush
// of `zero` (clear bits) and `one` (set bits) anchored at the origin: the pixels the
// painter's fill of the brush writes.
bool FillRectInto(QImage& img, const std::optional<QRegion>& clip, std::int64_t left, std::int64_t top,
                  std::int64_t right, std::int64_t bottom, const Brush& brush, Color zero, Color one, Point origin);
// Checks a kinds list: starts with a move-to, known kinds, Bezier runs of three.
bool ValidKinds(const std::uint8_t* kinds, int count);

}  // namespace kv::draw
