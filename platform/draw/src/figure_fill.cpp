// Solid fills of many figures in one pass over the scanlines, written straight into the
// bitmap's rows: the gradient bands of a unit are hundreds of small figures, and filling
// each through the painter costs far more than its pixels.
#include <algorithm>
#include <cmath>
#include <limits>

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

// Where an edge crosses the centre line of a row. A row's figures are taken last first, so
// that each pixel is written once, by the last figure that holds it.
struct Crossing {
  int row, figure;
  double x;
  int dir;  // +1 for an edge running down, -1 up
};

// Coordinates beyond this lie far outside any bitmap; clamping keeps the row arithmetic in
// int without moving any pixel of the bitmap.
constexpr double kFar = 1 << 28;

double Clamped(double v) { return std::isfinite(v) ? std::clamp(v, -kFar, kFar) : 0.0; }

// The first pixel whose centre lies right of x: pixels x0 .. x1 - 1 have their centres in
// (left, right].
int FirstPixelAfter(double x) { return static_cast<int>(std::floor(x + 0.5)); }

using Runs = std::vector<std::pair<int, int>>;  // sorted, disjoint, not touching

// Adds [x0, x1) to the runs, joining those it meets.
void AddRun(Runs& runs, int x0, int x1, Runs& scratch) {
  scratch.clear();
  bool placed = false;
  for (const auto& [a, b] : runs) {
    if (b < x0) {
      scratch.emplace_back(a, b);
    } else if (a > x1) {
      if (!placed) scratch.emplace_back(x0, x1), placed = true;
      scratch.emplace_back(a, b);
    } else {
      x0 = std::min(x0, a);
      x1 = std::max(x1, b);
    }
  }
  if (!placed) scratch.emplace_back(x0, x1);
  runs.swap(scratch);
}

}  // namespace

bool FillFiguresInto(QImage& img, const std::optional<QRegion>& clip, Point viewport, FillMode mode,
                     const ColoredFigures& figures) {
  if (img.isNull()) return false;
  const int width = img.width(), height = img.height();
  // Only rows the clip lets through are worked on.
  int rowLo = 0, rowHi = height;
  if (clip) {
    const QRect bounds = clip->boundingRect();
    rowLo = std::max(0, bounds.top());
    rowHi = std::min(height, bounds.top() + bounds.height());
  }
  if (rowLo >= rowHi) return true;
  // Working lists kept from call to call: a repaint fills hundreds of figure sets.
  thread_local std::vector<Crossing> found, cross;
  thread_local std::vector<int> perRow, next;
  found.clear();
  perRow.assign(static_cast<std::size_t>(rowHi - rowLo) + 1, 0);
  std::size_t at = 0;
  for (std::size_t f = 0; f < figures.sizes.size(); ++f) {
    const int n = figures.sizes[f];
    for (int i = 0; i < n; ++i) {
      const PointF& a = figures.points[at + static_cast<std::size_t>(i)];
      const PointF& b = figures.points[at + static_cast<std::size_t>((i + 1) % n)];
      const double ax = Clamped(a.x + viewport.x), ay = Clamped(a.y + viewport.y);
      const double bx = Clamped(b.x + viewport.x), by = Clamped(b.y + viewport.y);
      if (ay == by) continue;
      const bool down = ay < by;
      const double lx = down ? ax : bx, ly = down ? ay : by, hx = down ? bx : ax, hy = down ? by : ay;
      // Rows y with ly <= y + 0.5 < hy, within the rows worked on.
      const int r0 = std::max(rowLo, static_cast<int>(std::ceil(ly - 0.5)));
      const int r1 = std::min(rowHi, static_cast<int>(std::ceil(hy - 0.5)));
      const double slope = (hx - lx) / (hy - ly);
      for (int r = r0; r < r1; ++r) {
        found.push_back({r, static_cast<int>(f), lx + (r + 0.5 - ly) * slope, down ? 1 : -1});
        ++perRow[static_cast<std::size_t>(r - rowLo) + 1];
      }
    }
    at += static_cast<std::size_t>(n);
  }
  if (found.empty()) return true;
  // Bucketed by row, keeping the figures' order; within a figure of a row, by x (a figure
  // crosses a row only a few times).
  for (std::size_t r = 1; r < perRow.size(); ++r) perRow[r] += perRow[r - 1];
  cross.resize(found.size());
  next.assign(perRow.begin(), perRow.end() - 1);
  for (const Crossing& c : found) cross[static_cast<std::size_t>(next[static_cast<std::size_t>(c.row - rowLo)]++)] = c;
  for (std::size_t j = 0; j < cross.size();) {
    std::size_t e = j + 1;
    while (e < cross.size() && cross[e].row == cross[j].row && cross[e].figure == cross[j].figure) ++e;
    std::sort(cross.begin() + static_cast<std::ptrdiff_t>(j), cross.begin() + static_cast<std::ptrdiff_t>(e),
              [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    j = e;
  }

  // The clip's rectangles come in bands of rows, top to bottom and left to right.
  thread_local std::vector<QRect> clipRects;
  clipRects.clear();
  if (clip) clipRects.assign(clip->begin(), clip->end());
  std::size_t band = 0;
  thread_local Runs covered, scratch, allowed;
  for (std::size_t i = 0; i < cross.size();) {
    const int y = cross[i].row;
    std::size_t rowEnd = i;
    while (rowEnd < cross.size() && cross[rowEnd].row == y) ++rowEnd;
    // What may not be painted starts as what the clip keeps out.
    covered.clear();
    if (clip) {
      allowed.clear();
      while (band < clipRects.size() && clipRects[band].bottom() < y) ++band;
      for (std::size_t k = band; k < clipRects.size() && clipRects[k].top() <= y; ++k) {
        const QRect& r = clipRects[k];
        if (r.bottom() >= y) allowed.emplace_back(r.left(), r.right() + 1);
      }
      int x = std::numeric_limits<int>::min();
      for (const auto& [l, e] : allowed) {
        if (l > x) covered.emplace_back(x, l);
        x = std::max(x, e);
      }
      covered.emplace_back(x, std::numeric_limits<int>::max());
    }
    std::uint8_t* row = img.scanLine(y);
    for (std::size_t groupEnd = rowEnd; groupEnd > i;) {
      if (covered.size() == 1 && covered[0].first <= 0 && covered[0].second >= width) break;  // row done
      const int figure = cross[groupEnd - 1].figure;
      std::size_t j = groupEnd - 1;
      while (j > i && cross[j - 1].figure == figure) --j;
      const std::size_t figureEnd = groupEnd;
      groupEnd = j;
      const Color c = figures.colors[static_cast<std::size_t>(figure)];
      const std::uint8_t b = BlueOf(c), g = GreenOf(c), r = RedOf(c);
      auto paint = [&](int from, int to) {
        for (std::uint8_t* px = row + 3 * from; px < row + 3 * to; px += 3) {
          px[0] = b;
          px[1] = g;
          px[2] = r;
        }
      };
      int winding = 0;
      for (std::size_t k = j; k + 1 < figureEnd; ++k) {
        winding += mode == FillMode::Winding ? cross[k].dir : 1;
        const bool inside = mode == FillMode::Winding ? winding != 0 : (winding & 1) != 0;
        if (!inside) continue;
        const int x0 = std::max(0, FirstPixelAfter(cross[k].x)), x1 = std::min(width, FirstPixelAfter(cross[k + 1].x));
        if (x0 >= x1) continue;
        int x = x0;
        for (const auto& [a, e] : covered) {
          if (e <= x) continue;
          if (a >= x1) break;
          if (a > x) paint(x, a);
          x = std::max(x, e);
          if (x >= x1) break;
        }
        if (x < x1) paint(x, x1);
        AddRun(covered, x0, x1, scratch);
      }
    }
    i = rowEnd;
  }
  return true;
}

}  // namespace kv::draw
