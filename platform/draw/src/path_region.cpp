// Paths of move/line/Bezier points, their flattening, and pixel regions.
#include <QPainter>

#include <cmath>
#include <optional>

#include "draw_impl.h"

namespace kv::draw {

// Walks whole segments, not single points: a move or line advances by one, a Bezier by three.
// Move, line and three Bezier points (count 5) visit i = 1, then 2, and end at 5; without the last
// point, i + 2 reaches count and the list is refused.
bool ValidKinds(const std::uint8_t* kinds, int count) {
  if (count <= 0 || kinds == nullptr || kinds[0] != kPtMoveTo) return false;
  for (int i = 1; i < count;) {
    const std::uint8_t k = kinds[i];
    // The move is compared with its close bit left in, so a move marked as closing is refused.
    if (k == kPtMoveTo || (k & ~kPtCloseFigure) == kPtLineTo) {
      ++i;
    } else if ((k & ~kPtCloseFigure) == kPtBezierTo) {
      if (i + 2 >= count) return false;
      // Only the last point of a segment may carry the close bit.
      if (kinds[i] != kPtBezierTo || kinds[i + 1] != kPtBezierTo ||
          (kinds[i + 2] & ~kPtCloseFigure) != kPtBezierTo)
        return false;
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

namespace {

bool Finite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Path::Path() : d_(std::make_unique<Impl>()) {}
Path::~Path() = default;
// Copies get their own Impl, so editing one path leaves the other alone.
Path::Path(const Path& o) : d_(std::make_unique<Impl>(*o.d_)) {}
Path& Path::operator=(const Path& o) {
  *d_ = *o.d_;
  return *this;
}

// Points and kinds grow together and stay equal in length; a point with a NaN or infinite
// coordinate is dropped without a report.
void Path::MoveTo(PointF p) {
  if (!Finite(p)) return;
  d_->points.push_back(p);
  d_->kinds.push_back(kPtMoveTo);
}
void Path::LineTo(PointF p) {
  if (!Finite(p)) return;
  // A line with nothing to start from becomes the move that opens the path, so the first kind is a
  // move.
  if (d_->kinds.empty()) return MoveTo(p);
  d_->points.push_back(p);
  d_->kinds.push_back(kPtLineTo);
}
void Path::BezierTo(PointF c1, PointF c2, PointF end) {
  // All three points are checked before any is stored, which keeps Bezier points in complete
  // triples.
  if (!Finite(c1) || !Finite(c2) || !Finite(end)) return;
  // The curve then starts at its first control point, giving Flatten the preceding point it reads.
  if (d_->kinds.empty()) MoveTo(c1);
  for (PointF p : {c1, c2, end}) {
    d_->points.push_back(p);
    d_->kinds.push_back(kPtBezierTo);
  }
}
void Path::CloseFigure() {
  // Closing is a bit on the last point, not a point of its own. An empty path or a lone move has
  // no figure to close, and a second call changes nothing.
  if (!d_->kinds.empty() && d_->kinds.back() != kPtMoveTo) d_->kinds.back() |= kPtCloseFigure;
}

bool Path::Append(const PointF* points, const std::uint8_t* kinds, int count) {
  if (points == nullptr || !ValidKinds(kinds, count)) return false;
  // Checked in full before the inserts, so a refused list leaves the path as it was.
  for (int i = 0; i < count; ++i)
    if (!Finite(points[i])) return false;
  d_->points.insert(d_->points.end(), points, points + count);
  d_->kinds.insert(d_->kinds.end(), kinds, kinds + count);
  return true;
}

bool Path::Append(const Point* points, const std::uint8_t* kinds, int count) {
  if (points == nullptr || !ValidKinds(kinds, count)) return false;
  std::vector<PointF> f(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) f[i] = {double(points[i].x), double(points[i].y)};
  return Append(f.data(), kinds, count);
}

namespace {

// Subdivides a cubic until its control points lie within a quarter pixel of the chord.
void FlattenCubic(PointF a, PointF b, PointF c, PointF d, int depth, std::vector<PointF>& out) {
  const double dx = d.x - a.x, dy = d.y - a.y;
  const double len = std::hypot(dx, dy);
  // Distance from the chord's line: the cross product divided by the chord length. For a chord
  // from (0,0) to (10,0) and the point (5,2) it is 20 / 10 = 2. When both ends coincide there is
  // no line to measure from, so the distance to a is used.
  auto dist = [&](PointF p) {
    if (len < 1e-9) return std::hypot(p.x - a.x, p.y - a.y);
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
  };
  // The depth limit ends the recursion for any input, at no more than 65536 points per curve. Only
  // d is written, because a is already in the output.
  if (depth >= 16 || (dist(b) <= 0.25 && dist(c) <= 0.25)) {
    out.push_back(d);
    return;
  }
  auto mid = [](PointF p, PointF q) { return PointF{(p.x + q.x) / 2, (p.y + q.y) / 2}; };
  // Repeated midpoints split the cubic at its half parameter: m lies on the curve and is the end
  // of the first half and the start of the second.
  const PointF ab = mid(a, b), bc = mid(b, c), cd = mid(c, d);
  const PointF abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
  FlattenCubic(a, ab, abc, m, depth + 1, out);
  FlattenCubic(m, bcd, cd, d, depth + 1, out);
}

}  // namespace

void Path::Flatten() {
  Impl flat;
  const auto& pts = d_->points;
  const auto& ks = d_->kinds;
  flat.points.reserve(pts.size());
  flat.kinds.reserve(ks.size());
  for (size_t i = 0; i < ks.size();) {
    if ((ks[i] & ~kPtCloseFigure) == kPtBezierTo && i >= 1 && i + 2 < ks.size()) {
      FlattenCubic(pts[i - 1], pts[i], pts[i + 1], pts[i + 2], 0, flat.points);
      // Gives each point just added a line kind: with 3 points and 1 kind, two are appended. The
      // curve's close bit then moves to the last of them.
      flat.kinds.resize(flat.points.size(), kPtLineTo);
      if (ks[i + 2] & kPtCloseFigure) flat.kinds.back() |= kPtCloseFigure;
      i += 3;
    } else {
      flat.points.push_back(pts[i]);
      flat.kinds.push_back(ks[i]);
      ++i;
    }
  }
  *d_ = std::move(flat);
}

void Path::Clear() {
  d_->points.clear();
  d_->kinds.clear();
}
bool Path::IsEmpty() const { return d_->points.empty(); }
const std::vector<PointF>& Path::Points() const { return d_->points; }
const std::vector<std::uint8_t>& Path::Kinds() const { return d_->kinds; }

QPainterPath ToPainterPath(const Path& path, FillMode mode, double dx, double dy) {
  QPainterPath qp;
  qp.setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
  const auto& pts = path.Points();
  const auto& ks = path.Kinds();
  auto at = [&](size_t i) { return QPointF(pts[i].x + dx, pts[i].y + dy); };
  for (size_t i = 0; i < ks.size();) {
    const std::uint8_t k = ks[i] & ~kPtCloseFigure;
    if (k == kPtBezierTo && i + 2 < ks.size()) {
      // Qt starts the cubic at its current position, which is the point before this triple.
      qp.cubicTo(at(i), at(i + 1), at(i + 2));
      if (ks[i + 2] & kPtCloseFigure) qp.closeSubpath();
      i += 3;
      continue;
    }
    if (ks[i] == kPtMoveTo)
      qp.moveTo(at(i));
    else
      qp.lineTo(at(i));
    if (ks[i] != kPtMoveTo && (ks[i] & kPtCloseFigure)) qp.closeSubpath();
    ++i;
  }
  return qp;
}

namespace {

// The rectangle of a path that is one closed figure of four corners on whole pixels with
// edges along the axes (the frame of an unrotated unit); its fill is exactly that rectangle.
std::optional<QRect> WholePixelRectangle(const QPainterPath& path) {
  int n = path.elementCount();
  // Four corners, or five when the closing line back to the start is an element of its own.
  if (n < 4 || n > 5) return std::nullopt;
  QPointF p[5];
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (i == 0 ? !e.isMoveTo() : !e.isLineTo()) return std::nullopt;
    // The size limit also keeps the casts to int and the width and height below in range.
    if (e.x != std::floor(e.x) || e.y != std::floor(e.y) || std::fabs(e.x) > kMaxBitmapSide * 4.0 ||
        std::fabs(e.y) > kMaxBitmapSide * 4.0)
      return std::nullopt;
    p[i] = QPointF(e.x, e.y);
  }
  if (n == 5) {
    if (p[4] != p[0]) return std::nullopt;
    n = 4;
  }
  // The corners may run along either axis first. (0,0), (4,0), (4,3), (0,3) passes as across, and
  // its opposite corners p[0] and p[2] give a rectangle 4 wide and 3 high.
  const bool across = p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() && p[3].x() == p[0].x();
  const bool down = p[0].x() == p[1].x() && p[1].y() == p[2].y() && p[2].x() == p[3].x() && p[3].y() == p[0].y();
  if (!across && !down) return std::nullopt;
  const int l = static_cast<int>(std::min(p[0].x(), p[2].x())), r = static_cast<int>(std::max(p[0].x(), p[2].x()));
  const int t = static_cast<int>(std::min(p[0].y(), p[2].y())), b = static_cast<int>(std::max(p[0].y(), p[2].y()));
  return QRect(l, t, r - l, b - t);
}

}  // namespace

QRegion RasterRegion(const QPainterPath& path) {
  if (const std::optional<QRect> rect = WholePixelRectangle(path)) return rect->isEmpty() ? QRegion() : QRegion(*rect);
  // The extra pixel on each side keeps edge pixels inside the mask whichever way the fill rounds.
  const QRect box = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
  if (box.isEmpty()) return QRegion();
  if (static_cast<std::int64_t>(box.width()) * box.height() > kMaxBitmapPixels ||
      box.width() > kMaxBitmapSide * 4 || box.height() > kMaxBitmapSide * 4) {
    // Too large to rasterise: Qt's own polygon region of the flattened figure.
    return QRegion(path.toFillPolygon().toPolygon(), path.fillRule());
  }
  QImage mask(box.size(), QImage::Format_Grayscale8);
  if (mask.isNull()) return QRegion();
  mask.fill(0);
  {
    // The painter's scope closes before the mask is read, so painting is finished by then. Without
    // antialiasing a pixel is either wholly in or wholly out.
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(path.translated(-box.left(), -box.top()), QColor(255, 255, 255));
  }
  // Each row is read once as bytes (the fill paints 255 or leaves 0); rows with the same
  // runs are merged into one band of rectangles.
  const int width = mask.width(), height = mask.height();
  // Rows may be padded beyond the width, so they are stepped by stride.
  const qsizetype stride = mask.bytesPerLine();
  const uchar* bits = mask.constBits();
  std::vector<QRect> rects;
  std::vector<std::pair<int, int>> prev, cur;
  int bandTop = 0;
  auto flushBand = [&](int bottom) {
    for (auto [x0, x1] : prev)
      rects.emplace_back(box.left() + x0, box.top() + bandTop, x1 - x0, bottom - bandTop);
  };
  // Runs one row past the bottom, where cur is empty, to flush the last band. If rows 0 and 1 hold
  // the run 2 to 5 and row 2 is blank, y = 2 writes one rectangle 3 wide and 2 high.
  for (int y = 0; y <= height; ++y) {
    cur.clear();
    if (y < height) {
      const uchar* row = bits + y * stride;
      const uchar* end = row + width;
      for (const uchar* x = row; x < end;) {
        while (x < end && *x < 128) ++x;
        if (x == end) break;
        const uchar* e = x;
        while (e < end && *e >= 128) ++e;
        cur.emplace_back(static_cast<int>(x - row), static_cast<int>(e - row));
        x = e;
      }
    }
    if (cur != prev) {
      flushBand(y);
      prev.swap(cur);
      bandTop = y;
    }
  }
  QRegion r;
  // setRects needs rectangles that do not overlap, sorted by top and then left, with equal top and
  // height within a band; the scan produces them in that order.
  if (!rects.empty()) r.setRects(rects.data(), static_cast<int>(rects.size()));
  return r;
}

Region::Region() : d_(std::make_unique<Impl>()) {}
Region::~Region() = default;
Region::Region(const Region& o) : d_(std::make_unique<Impl>(*o.d_)) {}
Region& Region::operator=(const Region& o) {
  *d_ = *o.d_;
  return *this;
}

Region Region::FromRect(const Rect& r) {
  Region g;
  if (!r.IsEmpty()) g.d_->rgn = QRegion(ToQRect(r));
  return g;
}

Region Region::FromPolygon(const Point* points, int count, FillMode mode) {
  Region g;
  // Fewer than three points enclose no area.
  if (points == nullptr || count < 3) return g;
  Path p;
  p.MoveTo({double(points[0].x), double(points[0].y)});
  for (int i = 1; i < count; ++i) p.LineTo({double(points[i].x), double(points[i].y)});
  p.CloseFigure();
  return FromPath(p, mode);
}

Region Region::FromPath(const Path& path, FillMode mode) {
  Region g;
  if (!path.IsEmpty()) g.d_->rgn = RasterRegion(ToPainterPath(path, mode));
  return g;
}

// The result is computed before it is assigned, so a or b may be this region itself. Returns false
// when the result is empty.
bool Region::Combine(const Region& a, const Region& b, CombineMode op) {
  switch (op) {
    case CombineMode::And: d_->rgn = a.d_->rgn.intersected(b.d_->rgn); break;
    case CombineMode::Or: d_->rgn = a.d_->rgn.united(b.d_->rgn); break;
    case CombineMode::Xor: d_->rgn = a.d_->rgn.xored(b.d_->rgn); break;
    case CombineMode::Diff: d_->rgn = a.d_->rgn.subtracted(b.d_->rgn); break;
    case CombineMode::Copy: d_->rgn = a.d_->rgn; break;
  }
  return !d_->rgn.isEmpty();
}

bool Region::Contains(Point p) const { return d_->rgn.contains(QPoint(p.x, p.y)); }
bool Region::IsEmpty() const { return d_->rgn.isEmpty(); }
Rect Region::Bounds() const {
  const QRect b = d_->rgn.boundingRect();
  if (b.isEmpty()) return {};
  // Right and bottom are exclusive here, whereas QRect::right() is left + width - 1, so they are
  // computed from the size.
  return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}
std::vector<Rect> Region::Rects() const {
  std::vector<Rect> out;
  for (const QRect& r : d_->rgn)
    out.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  return out;
}
void Region::Offset(int dx, int dy) { d_->rgn.translate(dx, dy); }
// Regions are equal when no pixel belongs to just one of them.
bool Region::operator==(const Region& o) const { return d_->rgn.xored(o.d_->rgn).isEmpty(); }

}  // namespace kv::draw
