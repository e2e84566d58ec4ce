// Private parts of the drawing layer shared by its source files.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRegion>

#include "platform/draw/draw.h"

namespace kv::draw {

struct Bitmap::Impl {
  QImage img;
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
};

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
// Checks a kinds list: starts with a move-to, known kinds, Bezier runs of three.
bool ValidKinds(const std::uint8_t* kinds, int count);

}  // namespace kv::draw
