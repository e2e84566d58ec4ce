// Solid fills of many figures in one pass over the scanlines, written straight into the
// bitmap's rows: the gradient bands of a unit are hundreds of small figures, and filling
// each through the painter costs far more than its pixels.
#include <algorithm>
#include <cmath>

#include "draw_impl.h"

namespace kv::draw {

void ColoredFigures::Add(const PointF* corners, int count, Color color) {
  if (corners == nullptr || count < 3) return;
  points.insert(points.end(), corners, corners + count);
  sizes.push_back(count);
  colors.push_back(color);
}

void ColoredFigures::Clear() {
  points.clear();
  sizes.clear();
  colors.clear();
}

namespace {

// A non-horizontal edge: the rows whose centres it crosses are [top, bottom); x at the
// centre of row y is x0 + (y + 0.5 - y0) * slope.
struct Edge {
  int top, bottom;
  double x0, y0, slope;
  int dir;  // +1 downwards, -1 upwards
};

struct FigureEdges {
  int first, count;  // into the edge list
  int top, bottom;
};

// Coordinates beyond this lie far outside any bitmap; clamping keeps the row arithmetic in
// int without moving any pixel of the bitmap.
constexpr double kFar = 1 << 28;

double Clamped(double v) { return std::isfinite(v) ? std::clamp(v, -kFar, kFar) : 0.0; }

// The first pixel whose centre lies right of x: pixels x0 .. x1 - 1 have their centres in
// (left, right].
int FirstPixelAfter(double x) { return static_cast<int>(std::floor(x + 0.5)); }

}  // namespace

bool FillFiguresInto(QImage& img, const std::optional<QRegion>& clip, Point viewport, FillMode mode,
                     const ColoredFigures& figures) {
  if (img.isNull()) return false;
  const int width = img.width(), height = img.height();
  std::vector<Edge> edges;
  std::vector<FigureEdges> list;
  edges.reserve(figures.points.size());
  list.reserve(figures.sizes.size());
  int top = height, bottom = 0;
  std::size_t at = 0;
  for (int n : figures.sizes) {
    FigureEdges f{static_cast<int>(edges.size()), 0, height, 0};
    for (int i = 0; i < n; ++i) {
      const PointF& a = figures.points[at + static_cast<std::size_t>(i)];
      const PointF& b = figures.points[at + static_cast<std::size_t>((i + 1) % n)];
      const double ax = Clamped(a.x + viewport.x), ay = Clamped(a.y + viewport.y);
      const double bx = Clamped(b.x + viewport.x), by = Clamped(b.y + viewport.y);
      if (ay == by) continue;
      const bool down = ay < by;
      const double lx = down ? ax : bx, ly = down ? ay : by, hx = down ? bx : ax, hy = down ? by : ay;
      // Rows y with ly <= y + 0.5 < hy, within the bitmap.
      const int r0 = std::max(0, static_cast<int>(std::ceil(ly - 0.5)));
      const int r1 = std::min(height, static_cast<int>(std::ceil(hy - 0.5)));
      if (r0 >= r1) continue;
      edges.push_back({r0, r1, lx, ly, (hx - lx) / (hy - ly), down ? 1 : -1});
      f.top = std::min(f.top, r0);
      f.bottom = std::max(f.bottom, r1);
    }
    at += static_cast<std::size_t>(n);
    f.count = static_cast<int>(edges.size()) - f.first;
    if (f.count >= 2 && f.top < f.bottom) {
      top = std::min(top, f.top);
      bottom = std::max(bottom, f.bottom);
    }
    list.push_back(f);
  }
  if (top >= bottom) return true;

  // The clip's rectangles come in bands of rows, top to bottom and left to right.
  std::vector<QRect> clipRects;
  if (clip) clipRects.assign(clip->begin(), clip->end());
  std::vector<std::pair<int, int>> allowed;  // pixel intervals of the row the clip lets through
  std::vector<std::pair<double, int>> cross;
  std::size_t band = 0;
  for (int y = top; y < bottom; ++y) {
    allowed.clear();
    if (clip) {
      while (band < clipRects.size() && clipRects[band].bottom() < y) ++band;
      for (std::size_t i = band; i < clipRects.size() && clipRects[i].top() <= y; ++i) {
        const QRect& r = clipRects[i];
        if (r.bottom() < y) continue;
        const int l = std::max(0, r.left()), e = std::min(width, r.right() + 1);
        if (l < e) allowed.emplace_back(l, e);
      }
      if (allowed.empty()) continue;
    } else {
      allowed.emplace_back(0, width);
    }
    std::uint8_t* row = img.scanLine(y);
    const double cy = y + 0.5;
    for (std::size_t k = 0; k < list.size(); ++k) {
      const FigureEdges& f = list[k];
      if (y < f.top || y >= f.bottom || f.count < 2) continue;
      cross.clear();
      for (int i = f.first; i < f.first + f.count; ++i) {
        const Edge& e = edges[static_cast<std::size_t>(i)];
        if (y < e.top || y >= e.bottom) continue;
        cross.emplace_back(e.x0 + (cy - e.y0) * e.slope, e.dir);
      }
      if (cross.size() < 2) continue;
      std::sort(cross.begin(), cross.end());
      const Color c = figures.colors[k];
      const std::uint8_t b = BlueOf(c), g = GreenOf(c), r = RedOf(c);
      int winding = 0;
      for (std::size_t i = 0; i + 1 < cross.size(); ++i) {
        winding += mode == FillMode::Winding ? cross[i].second : 1;
        const bool inside = mode == FillMode::Winding ? winding != 0 : (winding & 1) != 0;
        if (!inside) continue;
        const int x0 = FirstPixelAfter(cross[i].first), x1 = FirstPixelAfter(cross[i + 1].first);
        for (const auto& [l, e] : allowed) {
          const int from = std::max(x0, l), to = std::min(x1, e);
          for (int x = from; x < to; ++x) {
            std::uint8_t* px = row + 3 * x;
            px[0] = b;
            px[1] = g;
            px[2] = r;
          }
        }
      }
    }
  }
  return true;
}

}  // namespace kv::draw
