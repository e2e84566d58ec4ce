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
  // Only rows the clip lets through are worked on, and only figures that reach its columns.
  int rowLo = 0, rowHi = height, colLo = 0, colHi = width;
  if (clip) {
    const QRect bounds = clip->boundingRect();
    rowLo = std::max(0, bounds.top());
    rowHi = std::min(height, bounds.top() + bounds.height());
    colLo = std::max(0, bounds.left());
    colHi = std::min(width, bounds.left() + bounds.width());
  }
  if (rowLo >= rowHi || colLo >= colHi) return true;
  // Working lists kept from call to call: a repaint fills hundreds of figure sets.
  struct Lists {
    std::vector<Crossing> found, cross;
    std::vector<int> perRow, next;
    std::vector<QRect> clipRects;
    Runs covered, scratch, allowed, prevAllowed, painted, prevPainted;
  };
  thread_local Lists lists;
  auto& [found, cross, perRow, next, clipRects, covered, scratch, allowed, prevAllowed, painted, prevPainted] = lists;
  found.clear();
  perRow.assign(static_cast<std::size_t>(rowHi - rowLo) + 1, 0);
  std::size_t at = 0;
  for (std::size_t f = 0; f < figures.sizes.size(); ++f) {
    const int n = figures.sizes[f];
    const PointF* corners = figures.points.data() + at;
    at += static_cast<std::size_t>(n);
    double minX = corners[0].x, maxX = corners[0].x;
    for (int i = 1; i < n; ++i) minX = std::min(minX, corners[i].x), maxX = std::max(maxX, corners[i].x);
    if (!(maxX + viewport.x >= colLo - 1) || !(minX + viewport.x <= colHi + 1)) continue;
    for (int i = 0; i < n; ++i) {
      const PointF& a = corners[i];
      const PointF& b = corners[(i + 1) % n];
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
    if (e - j == 2) {
      if (cross[j + 1].x < cross[j].x) std::swap(cross[j], cross[j + 1]);
    } else {
      std::sort(cross.begin() + static_cast<std::ptrdiff_t>(j), cross.begin() + static_cast<std::ptrdiff_t>(e),
                [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    }
    j = e;
  }

  // The clip's rectangles come in bands of rows, top to bottom and left to right.
  clipRects.clear();
  if (clip) clipRects.assign(clip->begin(), clip->end());
  std::size_t band = 0;
  // A row whose crossings and clip are those of the row above gets that row's painted
  // pixels copied (the bands of an upright gradient repeat row after row).
  std::size_t prevFrom = 0, prevTo = 0;
  int prevY = -2;
  for (std::size_t i = 0; i < cross.size();) {
    const int y = cross[i].row;
    std::size_t rowEnd = i;
    while (rowEnd < cross.size() && cross[rowEnd].row == y) ++rowEnd;
    allowed.clear();
    if (clip) {
      while (band < clipRects.size() && clipRects[band].bottom() < y) ++band;
      for (std::size_t k = band; k < clipRects.size() && clipRects[k].top() <= y; ++k) {
        const QRect& r = clipRects[k];
        if (r.bottom() >= y) allowed.emplace_back(std::max(0, r.left()), std::min(width, r.right() + 1));
      }
    } else {
      allowed.emplace_back(0, width);
    }
    std::uint8_t* row = img.scanLine(y);
    const auto sameCrossing = [&](std::size_t k) {
      const Crossing &p = cross[k], &q = cross[prevFrom + (k - i)];
      return p.figure == q.figure && p.x == q.x && p.dir == q.dir;
    };
    bool repeat = prevY == y - 1 && rowEnd - i == prevTo - prevFrom && allowed == prevAllowed;
    for (std::size_t k = i; repeat && k < rowEnd; ++k) repeat = sameCrossing(k);
    if (repeat) {
      const std::uint8_t* above = row - img.bytesPerLine();
      for (const auto& [from, to] : prevPainted) std::copy(above + 3 * from, above + 3 * to, row + 3 * from);
      prevY = y;
      i = rowEnd;
      continue;
    }
    painted.clear();
    // Calls fn(figure, x0, x1) for the pixel spans of each figure on the row, in the order
    // the groups of crossings [from, to) are given.
    auto spans = [&](std::size_t from, std::size_t to, auto fn) {
      int winding = 0;
      for (std::size_t k = from; k + 1 < to; ++k) {
        winding += mode == FillMode::Winding ? cross[k].dir : 1;
        const bool inside = mode == FillMode::Winding ? winding != 0 : (winding & 1) != 0;
        if (!inside) continue;
        const int x0 = std::max(0, FirstPixelAfter(cross[k].x)), x1 = std::min(width, FirstPixelAfter(cross[k + 1].x));
        if (x0 < x1) fn(x0, x1);
      }
    };
    auto painter = [&](int figure) {
      const Color c = figures.colors[static_cast<std::size_t>(figure)];
      return [row, &painted, b = std::uint8_t(BlueOf(c)), g = std::uint8_t(GreenOf(c)), r = std::uint8_t(RedOf(c))](
                 int from, int to) {
        painted.emplace_back(from, to);
        for (std::uint8_t* px = row + 3 * from; px < row + 3 * to; px += 3) {
          px[0] = b;
          px[1] = g;
          px[2] = r;
        }
      };
    };
    if (!figures.overlapping) {
      // First to last, each span cut to the clip; a later figure paints over an earlier one.
      for (std::size_t j = i; j < rowEnd;) {
        std::size_t figureEnd = j + 1;
        while (figureEnd < rowEnd && cross[figureEnd].figure == cross[j].figure) ++figureEnd;
        const auto paint = painter(cross[j].figure);
        spans(j, figureEnd, [&](int x0, int x1) {
          for (const auto& [l, e] : allowed) {
            const int from = std::max(x0, l), to = std::min(x1, e);
            if (from < to) paint(from, to);
          }
        });
        j = figureEnd;
      }
    } else {
      // Last to first, each pixel written once: what may not be painted starts as what the
      // clip keeps out and grows by every span painted.
      covered.clear();
      int x = std::numeric_limits<int>::min();
      for (const auto& [l, e] : allowed) {
        if (l > x) covered.emplace_back(x, l);
        x = std::max(x, e);
      }
      covered.emplace_back(x, std::numeric_limits<int>::max());
      for (std::size_t groupEnd = rowEnd; groupEnd > i;) {
        if (covered.size() == 1) break;  // the row is done
        std::size_t j = groupEnd - 1;
        while (j > i && cross[j - 1].figure == cross[j].figure) --j;
        const auto paint = painter(cross[j].figure);
        spans(j, groupEnd, [&](int x0, int x1) {
          int at = x0;
          for (const auto& [a, e] : covered) {
            if (e <= at) continue;
            if (a >= x1) break;
            if (a > at) paint(at, a);
            at = std::max(at, e);
            if (at >= x1) break;
          }
          if (at < x1) paint(at, x1);
          AddRun(covered, x0, x1, scratch);
        });
        groupEnd = j;
      }
    }
    prevY = y;
    prevFrom = i;
    prevTo = rowEnd;
    prevAllowed.swap(allowed);
    prevPainted.swap(painted);
    i = rowEnd;
  }
  return true;
}

}  // namespace kv::draw
