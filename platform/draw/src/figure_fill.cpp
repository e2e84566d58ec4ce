// Solid fills of many figures in one pass over the scanlines, written straight into the
// bitmap's rows: the gradient bands of a unit are hundreds of small figures, and filling
// each through the painter costs far more than its pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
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

// floor and ceil of a value within kFar, without the library call.
int Floor(double v) {
  const int i = static_cast<int>(v);
  return v < i ? i - 1 : i;
}
int Ceil(double v) {
  const int i = static_cast<int>(v);
  return v > i ? i + 1 : i;
}

// The first pixel whose centre lies right of x: pixels x0 .. x1 - 1 have their centres in
// (left, right].
int FirstPixelAfter(double x) { return Floor(x + 0.5); }

// An edge of a figure that crosses the centre lines of rows r0 .. r1 - 1, at
// lx + (r + 0.5 - ly) * slope.
struct Edge {
  double lx, ly, slope;
  int r0, r1, dir;
};

// The edges of a figure moved by the viewport, less the level ones and those that cross no
// row in [rowLo, rowHi).
void FigureEdges(const PointF* corners, int n, Point viewport, int rowLo, int rowHi, std::vector<Edge>& edges) {
  edges.clear();
  for (int i = 0; i < n; ++i) {
    const PointF& a = corners[i];
    const PointF& b = corners[(i + 1) % n];
    const double ax = Clamped(a.x + viewport.x), ay = Clamped(a.y + viewport.y);
    const double bx = Clamped(b.x + viewport.x), by = Clamped(b.y + viewport.y);
    if (ay == by) continue;
    const bool down = ay < by;
    const double lx = down ? ax : bx, ly = down ? ay : by, hx = down ? bx : ax, hy = down ? by : ay;
    // Rows y with ly <= y + 0.5 < hy, within the rows worked on.
    const int r0 = std::max(rowLo, Ceil(ly - 0.5));
    const int r1 = std::min(rowHi, Ceil(hy - 0.5));
    if (r0 < r1) edges.push_back({lx, ly, (hx - lx) / (hy - ly), r0, r1, down ? 1 : -1});
  }
}

// Whether the figure's columns come near [colLo, colHi) once moved by the viewport.
bool ReachesColumns(const PointF* corners, int n, Point viewport, int colLo, int colHi) {
  double minX = corners[0].x, maxX = corners[0].x;
  for (int i = 1; i < n; ++i) minX = std::min(minX, corners[i].x), maxX = std::max(maxX, corners[i].x);
  return maxX + viewport.x >= colLo - 1 && minX + viewport.x <= colHi + 1;
}

// Writes one colour into pixels [from, to), from < to, of a row of three bytes a pixel.
void PaintSpan(std::uint8_t* row, int from, int to, Color c) {
  const auto b = std::uint8_t(BlueOf(c)), g = std::uint8_t(GreenOf(c)), r = std::uint8_t(RedOf(c));
  std::uint8_t* px = row + 3 * from;
  // The bands of a gradient give spans of a pixel or two: those go without the set-up of the
  // loop for long spans.
  if (to - from <= 2) {
    px[0] = b, px[1] = g, px[2] = r;
    if (to - from == 2) px[3] = b, px[4] = g, px[5] = r;
    return;
  }
  for (std::uint8_t* end = row + 3 * to; px < end; px += 3) {
    px[0] = b;
    px[1] = g;
    px[2] = r;
  }
}

// Where a fill writes: pixel (x, y) at bits + (y - top) x stride + 3 x (x - left), columns
// below width; with a mask, every pixel written is marked there (one byte a pixel, at the
// same place of the mask's rows). The bitmap's rows, or the box of kept pixels.
struct Canvas {
  std::uint8_t* bits = nullptr;
  std::ptrdiff_t stride = 0;
  int left = 0, top = 0, width = 0;
  std::uint8_t* mask = nullptr;
  std::ptrdiff_t maskStride = 0;

  std::uint8_t* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(y - top) * stride - 3 * std::ptrdiff_t{left}; }
  void Span(std::uint8_t* row, int y, int from, int to, Color c) const {
    PaintSpan(row, from, to, c);
    if (mask != nullptr) Mark(y, from, to);
  }
  void Mark(int y, int from, int to) const {
    std::fill(mask + static_cast<std::ptrdiff_t>(y - top) * maskStride + (from - left),
              mask + static_cast<std::ptrdiff_t>(y - top) * maskStride + (to - left), std::uint8_t{1});
  }
};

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

// The pixel spans [x0, x1) of a figure on a row, from its crossings there sorted by x.
template <typename Fn>
void RowSpans(const Crossing* cross, std::size_t count, FillMode mode, int width, Fn fn) {
  int winding = 0;
  for (std::size_t k = 0; k + 1 < count; ++k) {
    winding += mode == FillMode::Winding ? cross[k].dir : 1;
    const bool inside = mode == FillMode::Winding ? winding != 0 : (winding & 1) != 0;
    if (!inside) continue;
    const int x0 = std::max(0, FirstPixelAfter(cross[k].x)), x1 = std::min(width, FirstPixelAfter(cross[k + 1].x));
    if (x0 < x1) fn(x0, x1);
  }
}

// Orders a figure's crossings of one row by x (a figure crosses a row only a few times).
void SortByX(Crossing* cross, std::size_t count) {
  if (count == 2) {
    if (cross[1].x < cross[0].x) std::swap(cross[0], cross[1]);
  } else if (count > 2) {
    std::sort(cross, cross + count, [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
  }
}

// What the clip lets through on each row of [rowLo, rowHi), cut to the columns [colLo,
// colHi): allowed[allowedAt[y - rowLo] .. allowedAt[y - rowLo + 1]). The clip's rectangles
// come in bands of rows, top to bottom and left to right; without them every row lets the
// columns through.
void ClipRuns(const std::vector<QRect>* clipRects, int rowLo, int rowHi, int colLo, int colHi,
              std::vector<int>& allowedAt, Runs& allowed) {
  allowedAt.clear();
  allowed.clear();
  std::size_t band = 0;
  for (int y = rowLo; y < rowHi; ++y) {
    allowedAt.push_back(static_cast<int>(allowed.size()));
    if (clipRects == nullptr) {
      allowed.emplace_back(colLo, colHi);
      continue;
    }
    while (band < clipRects->size() && (*clipRects)[band].bottom() < y) ++band;
    for (std::size_t k = band; k < clipRects->size() && (*clipRects)[k].top() <= y; ++k) {
      const QRect& r = (*clipRects)[k];
      if (r.bottom() < y) continue;
      const int l = std::max(colLo, r.left()), e = std::min(colHi, r.right() + 1);
      if (l < e) allowed.emplace_back(l, e);
    }
  }
  allowedAt.push_back(static_cast<int>(allowed.size()));
}

// ClipRuns of a clip region, in lists kept for the thread (valid until the next call).
struct RowRuns {
  std::vector<int> at;
  Runs runs;
};
const RowRuns& ClipRunsOf(const std::optional<QRegion>& clip, int rowLo, int rowHi, int colLo, int colHi) {
  thread_local std::vector<QRect> clipRects;
  thread_local RowRuns rows;
  clipRects.clear();
  if (clip) clipRects.assign(clip->begin(), clip->end());
  ClipRuns(clip ? &clipRects : nullptr, rowLo, rowHi, colLo, colHi, rows.at, rows.runs);
  return rows;
}

// Figures that tile (the bands of a gradient) are painted one after another, each over its
// own rows, cut to what the clip lets through on each row: a later figure paints over an
// earlier one, as taking every row's figures first to last would.
void FillTiling(const Canvas& canvas, const std::vector<QRect>* clipRects, int rowLo, int rowHi, int colLo,
                int colHi, Point viewport, FillMode mode, const ColoredFigures& figures) {
  const int width = canvas.width;
  struct Lists {
    std::vector<int> allowedAt, at, pos;
    Runs allowed;
    std::vector<Edge> edges;
    std::vector<Crossing> cross;
  };
  thread_local Lists lists;
  auto& allowedAt = lists.allowedAt;
  auto& at = lists.at;
  auto& pos = lists.pos;
  auto& allowed = lists.allowed;
  auto& edges = lists.edges;
  auto& cross = lists.cross;
  ClipRuns(clipRects, rowLo, rowHi, colLo, colHi, allowedAt, allowed);

  std::size_t first = 0;
  for (std::size_t f = 0; f < figures.sizes.size(); ++f) {
    const int n = figures.sizes[f];
    const PointF* corners = figures.points.data() + first;
    first += static_cast<std::size_t>(n);
    if (!ReachesColumns(corners, n, viewport, colLo, colHi)) continue;
    FigureEdges(corners, n, viewport, rowLo, rowHi, edges);
    if (edges.empty()) continue;
    int top = rowHi, bottom = rowLo;
    for (const Edge& e : edges) top = std::min(top, e.r0), bottom = std::max(bottom, e.r1);
    // The figure's crossings bucketed by row, each row's in the order of the edges.
    const auto rows = static_cast<std::size_t>(bottom - top);
    at.assign(rows + 1, 0);
    for (const Edge& e : edges) ++at[static_cast<std::size_t>(e.r0 - top)], --at[static_cast<std::size_t>(e.r1 - top)];
    int running = 0, total = 0;
    bool twoPerRow = true;
    for (std::size_t r = 0; r < rows; ++r) {
      running += at[r];
      twoPerRow = twoPerRow && running == 2;
      at[r] = total;
      total += running;
    }
    at[rows] = total;
    const Color color = figures.colors[f];
    const auto paintRow = [&](int y, double xa, double xb) {
      // Two crossings hold the figure between them in either fill mode.
      const int x0 = std::max(0, FirstPixelAfter(std::min(xa, xb)));
      const int x1 = std::min(width, FirstPixelAfter(xb < xa ? xa : xb));
      if (x0 >= x1) return;
      std::uint8_t* row = canvas.Row(y);
      const auto* run = allowed.data() + allowedAt[static_cast<std::size_t>(y - rowLo)];
      const auto* end = allowed.data() + allowedAt[static_cast<std::size_t>(y - rowLo) + 1];
      for (; run != end; ++run) {
        const int l = std::max(x0, run->first), e = std::min(x1, run->second);
        if (l < e) canvas.Span(row, y, l, e, color);
      }
    };
    if (twoPerRow) {
      // Every row crosses two edges (a convex band): walk the pair down the rows, an edge
      // that ends handing over to the one that starts there.
      std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.r0 < q.r0; });
      const Edge* a = &edges[0];
      const Edge* b = &edges[1];
      std::size_t next = 2;
      for (int y = top; y < bottom; ++y) {
        if (a->r1 <= y && next < edges.size()) a = &edges[next++];
        if (b->r1 <= y && next < edges.size()) b = &edges[next++];
        paintRow(y, a->lx + (y + 0.5 - a->ly) * a->slope, b->lx + (y + 0.5 - b->ly) * b->slope);
      }
      continue;
    }
    cross.resize(static_cast<std::size_t>(total));
    pos.assign(at.begin(), at.end());
    for (const Edge& e : edges)
      for (int r = e.r0; r < e.r1; ++r)
        cross[static_cast<std::size_t>(pos[static_cast<std::size_t>(r - top)]++)] = {
            r, static_cast<int>(f), e.lx + (r + 0.5 - e.ly) * e.slope, e.dir};
    for (std::size_t r = 0; r < rows; ++r) {
      Crossing* c = cross.data() + at[r];
      const auto count = static_cast<std::size_t>(at[r + 1] - at[r]);
      if (count < 2) continue;
      const int y = top + static_cast<int>(r);
      std::uint8_t* row = canvas.Row(y);
      const auto* from = allowed.data() + allowedAt[static_cast<std::size_t>(y - rowLo)];
      const auto* to = allowed.data() + allowedAt[static_cast<std::size_t>(y - rowLo) + 1];
      const auto paint = [&](int x0, int x1) {
        for (const auto* run = from; run != to; ++run) {
          const int l = std::max(x0, run->first), e = std::min(x1, run->second);
          if (l < e) canvas.Span(row, y, l, e, color);
        }
      };
      if (count == 2) {
        paintRow(y, c[0].x, c[1].x);
        continue;
      }
      SortByX(c, count);
      RowSpans(c, count, mode, width, paint);
    }
  }
}

// Figures that overlap (nested rings) are painted row by row, each row's figures last
// first, so that each pixel is written once, by the last figure that holds it.
void FillOverlapping(const Canvas& canvas, const std::vector<QRect>* clipRects, int rowLo, int rowHi, int colLo,
                     int colHi, Point viewport, FillMode mode, const ColoredFigures& figures) {
  const int width = canvas.width;
  // Working lists kept from call to call: a repaint fills hundreds of figure sets.
  struct Lists {
    std::vector<Crossing> found, cross;
    std::vector<int> perRow, next, allowedAt;
    std::vector<Edge> edges;
    Runs covered, scratch, allowed, painted, prevPainted;
  };
  thread_local Lists lists;
  auto& found = lists.found;
  auto& cross = lists.cross;
  auto& perRow = lists.perRow;
  auto& next = lists.next;
  auto& allowedAt = lists.allowedAt;
  auto& edges = lists.edges;
  auto& covered = lists.covered;
  auto& scratch = lists.scratch;
  auto& allowed = lists.allowed;
  auto& painted = lists.painted;
  auto& prevPainted = lists.prevPainted;
  found.clear();
  perRow.assign(static_cast<std::size_t>(rowHi - rowLo) + 1, 0);
  std::size_t at = 0;
  for (std::size_t f = 0; f < figures.sizes.size(); ++f) {
    const int n = figures.sizes[f];
    const PointF* corners = figures.points.data() + at;
    at += static_cast<std::size_t>(n);
    if (!ReachesColumns(corners, n, viewport, colLo, colHi)) continue;
    FigureEdges(corners, n, viewport, rowLo, rowHi, edges);
    for (const Edge& e : edges)
      for (int r = e.r0; r < e.r1; ++r) {
        found.push_back({r, static_cast<int>(f), e.lx + (r + 0.5 - e.ly) * e.slope, e.dir});
        ++perRow[static_cast<std::size_t>(r - rowLo) + 1];
      }
  }
  if (found.empty()) return;
  // Bucketed by row, keeping the figures' order; within a figure of a row, by x.
  for (std::size_t r = 1; r < perRow.size(); ++r) perRow[r] += perRow[r - 1];
  cross.resize(found.size());
  next.assign(perRow.begin(), perRow.end() - 1);
  for (const Crossing& c : found) cross[static_cast<std::size_t>(next[static_cast<std::size_t>(c.row - rowLo)]++)] = c;
  for (std::size_t j = 0; j < cross.size();) {
    std::size_t e = j + 1;
    while (e < cross.size() && cross[e].row == cross[j].row && cross[e].figure == cross[j].figure) ++e;
    SortByX(cross.data() + j, e - j);
    j = e;
  }
  ClipRuns(clipRects, rowLo, rowHi, colLo, colHi, allowedAt, allowed);
  const auto allowedOf = [&](int y) {
    const auto from = static_cast<std::size_t>(allowedAt[static_cast<std::size_t>(y - rowLo)]);
    const auto to = static_cast<std::size_t>(allowedAt[static_cast<std::size_t>(y - rowLo) + 1]);
    return std::pair{allowed.data() + from, allowed.data() + to};
  };

  // A row whose crossings and clip are those of the row above gets that row's painted
  // pixels copied.
  std::size_t prevFrom = 0, prevTo = 0;
  int prevY = -2;
  for (std::size_t i = 0; i < cross.size();) {
    const int y = cross[i].row;
    std::size_t rowEnd = i;
    while (rowEnd < cross.size() && cross[rowEnd].row == y) ++rowEnd;
    const auto [runsFrom, runsTo] = allowedOf(y);
    std::uint8_t* row = canvas.Row(y);
    const auto sameCrossing = [&](std::size_t k) {
      const Crossing &p = cross[k], &q = cross[prevFrom + (k - i)];
      return p.figure == q.figure && p.x == q.x && p.dir == q.dir;
    };
    bool repeat = prevY == y - 1 && rowEnd - i == prevTo - prevFrom;
    if (repeat) {
      const auto [aboveFrom, aboveTo] = allowedOf(y - 1);
      repeat = std::equal(runsFrom, runsTo, aboveFrom, aboveTo);
    }
    for (std::size_t k = i; repeat && k < rowEnd; ++k) repeat = sameCrossing(k);
    if (repeat) {
      const std::uint8_t* above = row - canvas.stride;
      for (const auto& [from, to] : prevPainted) {
        std::copy(above + 3 * from, above + 3 * to, row + 3 * from);
        if (canvas.mask != nullptr) canvas.Mark(y, from, to);
      }
      prevY = y;
      i = rowEnd;
      continue;
    }
    painted.clear();
    auto painter = [&](int figure) {
      const Color c = figures.colors[static_cast<std::size_t>(figure)];
      return [row, y, &canvas, &painted, c](int from, int to) {
        painted.emplace_back(from, to);
        canvas.Span(row, y, from, to, c);
      };
    };
    {
      // Last to first, each pixel written once: what may not be painted starts as what the
      // clip keeps out and grows by every span painted.
      covered.clear();
      int x = std::numeric_limits<int>::min();
      for (const auto* run = runsFrom; run != runsTo; ++run) {
        if (run->first > x) covered.emplace_back(x, run->first);
        x = std::max(x, run->second);
      }
      covered.emplace_back(x, std::numeric_limits<int>::max());
      for (std::size_t groupEnd = rowEnd; groupEnd > i;) {
        if (covered.size() == 1) break;  // the row is done
        std::size_t j = groupEnd - 1;
        while (j > i && cross[j - 1].figure == cross[j].figure) --j;
        const auto paint = painter(cross[j].figure);
        RowSpans(cross.data() + j, groupEnd - j, mode, width, [&](int x0, int x1) {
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
    prevPainted.swap(painted);
    i = rowEnd;
  }
}

// The rows and columns of an image of the size that a fill clipped to `clip` works on;
// false when there are none.
bool FillArea(int width, int height, const std::optional<QRegion>& clip, int& rowLo, int& rowHi, int& colLo,
              int& colHi) {
  rowLo = 0, rowHi = height, colLo = 0, colHi = width;
  if (clip) {
    const QRect bounds = clip->boundingRect();
    rowLo = std::max(0, bounds.top());
    rowHi = std::min(height, bounds.top() + bounds.height());
    colLo = std::max(0, bounds.left());
    colHi = std::min(width, bounds.left() + bounds.width());
  }
  return rowLo < rowHi && colLo < colHi;
}

void FillOnCanvas(const Canvas& canvas, const std::optional<QRegion>& clip, int rowLo, int rowHi, int colLo,
                  int colHi, Point viewport, FillMode mode, const ColoredFigures& figures) {
  // The clip's rectangles come in bands of rows, top to bottom and left to right.
  thread_local std::vector<QRect> clipRects;
  clipRects.clear();
  if (clip) clipRects.assign(clip->begin(), clip->end());
  if (figures.overlapping)
    FillOverlapping(canvas, clip ? &clipRects : nullptr, rowLo, rowHi, colLo, colHi, viewport, mode, figures);
  else
    FillTiling(canvas, clip ? &clipRects : nullptr, rowLo, rowHi, colLo, colHi, viewport, mode, figures);
}

}  // namespace

bool FillFiguresInto(QImage& img, const std::optional<QRegion>& clip, Point viewport, FillMode mode,
                     const ColoredFigures& figures) {
  if (img.isNull()) return false;
  // Only rows the clip lets through are worked on, and only figures that reach its columns.
  int rowLo, rowHi, colLo, colHi;
  if (!FillArea(img.width(), img.height(), clip, rowLo, rowHi, colLo, colHi)) return true;
  Canvas canvas;
  canvas.bits = img.bits();
  canvas.stride = img.bytesPerLine();
  canvas.width = img.width();
  FillOnCanvas(canvas, clip, rowLo, rowHi, colLo, colHi, viewport, mode, figures);
  return true;
}

bool FillRectInto(QImage& img, const std::optional<QRegion>& clip, std::int64_t left, std::int64_t top,
                  std::int64_t right, std::int64_t bottom, const Brush& brush, Color zero, Color one, Point origin) {
  if (img.isNull()) return false;
  const int rowLo = static_cast<int>(std::max<std::int64_t>(top, 0));
  const int rowHi = static_cast<int>(std::min<std::int64_t>(bottom, img.height()));
  const int colLo = static_cast<int>(std::max<std::int64_t>(left, 0));
  const int colHi = static_cast<int>(std::min<std::int64_t>(right, img.width()));
  if (rowLo >= rowHi || colLo >= colHi) return true;
  const RowRuns& clipRows = ClipRunsOf(clip, rowLo, rowHi, colLo, colHi);
  const std::vector<int>& allowedAt = clipRows.at;
  const Runs& allowed = clipRows.runs;
  const bool pattern = brush.kind == Brush::Kind::Pattern;
  for (int y = rowLo; y < rowHi; ++y) {
    std::uint8_t* row = img.scanLine(y);
    const auto* run = allowed.data() + allowedAt[static_cast<std::size_t>(y - rowLo)];
    const auto* end = allowed.data() + allowedAt[static_cast<std::size_t>(y - rowLo) + 1];
    if (!pattern) {
      for (; run != end; ++run) PaintSpan(row, run->first, run->second, brush.color);
      continue;
    }
    // The pattern's row for y, its columns counted from the origin (set bits take `one`).
    const std::uint8_t bits = brush.rows[static_cast<std::size_t>((y - origin.y) & 7)];
    if (bits == 0 || bits == 0xFF) {
      for (; run != end; ++run) PaintSpan(row, run->first, run->second, bits == 0 ? zero : one);
      continue;
    }
    // The row's pixels over kTile columns from a column of pattern column 0, and 7 more, so
    // that a span starting at any pattern column copies whole tiles from there.
    constexpr int kTile = 64;
    std::uint8_t tile[3 * (kTile + 8)];
    for (int k = 0; k < kTile + 8; ++k) {
      const Color c = (bits >> (7 - (k & 7))) & 1 ? one : zero;
      tile[3 * k] = std::uint8_t(BlueOf(c)), tile[3 * k + 1] = std::uint8_t(GreenOf(c));
      tile[3 * k + 2] = std::uint8_t(RedOf(c));
    }
    for (; run != end; ++run) {
      const std::uint8_t* from = tile + 3 * ((run->first - origin.x) & 7);
      for (int x = run->first; x < run->second; x += kTile)
        std::memcpy(row + 3 * std::ptrdiff_t{x}, from, 3 * static_cast<std::size_t>(std::min(kTile, run->second - x)));
    }
  }
  return true;
}

bool KeepFiguresFor(int width, int height, const std::optional<QRegion>& clip, Point viewport, FillMode mode,
                    const ColoredFigures& figures, KeptFigures& kept, std::int64_t maxPixels) {
  kept = KeptFigures{};
  kept.width = width;
  kept.height = height;
  kept.viewport = viewport;
  kept.mode = mode;
  int rowLo, rowHi, colLo, colHi;
  if (width <= 0 || height <= 0 || !FillArea(width, height, clip, rowLo, rowHi, colLo, colHi) ||
      figures.points.empty())
    return true;
  // Only the box around the figures can be painted.
  double minX = figures.points[0].x, maxX = minX, minY = figures.points[0].y, maxY = minY;
  for (const PointF& p : figures.points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) {
    minX = minY = -kFar;
    maxX = maxY = kFar;
  }
  rowLo = std::max(rowLo, Floor(Clamped(minY + viewport.y)) - 1);
  rowHi = std::min(rowHi, Ceil(Clamped(maxY + viewport.y)) + 1);
  colLo = std::max(colLo, Floor(Clamped(minX + viewport.x)) - 1);
  colHi = std::min(colHi, Ceil(Clamped(maxX + viewport.x)) + 1);
  if (rowLo >= rowHi || colLo >= colHi) return true;
  const std::int64_t boxWidth = colHi - colLo, boxHeight = rowHi - rowLo;
  if (boxWidth * boxHeight > maxPixels) return false;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(boxWidth * boxHeight), 0);
  kept.box = {colLo, rowLo, colHi, rowHi};
  kept.pixels.assign(static_cast<std::size_t>(3 * boxWidth * boxHeight), 0);
  Canvas canvas;
  canvas.bits = kept.pixels.data();
  canvas.stride = static_cast<std::ptrdiff_t>(3 * boxWidth);
  canvas.left = colLo;
  canvas.top = rowLo;
  canvas.width = width;
  canvas.mask = mask.data();
  canvas.maskStride = static_cast<std::ptrdiff_t>(boxWidth);
  FillOnCanvas(canvas, clip, rowLo, rowHi, colLo, colHi, viewport, mode, figures);
  // The painted pixels of each row as runs.
  kept.rowAt.reserve(static_cast<std::size_t>(boxHeight) + 1);
  for (std::int64_t r = 0; r < boxHeight; ++r) {
    kept.rowAt.push_back(static_cast<int>(kept.runs.size()));
    const std::uint8_t* m = mask.data() + r * boxWidth;
    for (std::int64_t x = 0; x < boxWidth;) {
      if (m[x] == 0) {
        ++x;
        continue;
      }
      std::int64_t e = x + 1;
      while (e < boxWidth && m[e] != 0) ++e;
      kept.runs.emplace_back(static_cast<int>(colLo + x), static_cast<int>(colLo + e));
      x = e;
    }
  }
  kept.rowAt.push_back(static_cast<int>(kept.runs.size()));
  return true;
}

bool PaintKeptInto(QImage& img, const std::optional<QRegion>& clip, Point viewport, FillMode mode,
                   const KeptFigures& kept) {
  if (img.isNull() || img.width() != kept.width || img.height() != kept.height || viewport.x != kept.viewport.x ||
      viewport.y != kept.viewport.y || mode != kept.mode)
    return false;
  if (kept.runs.empty()) return true;
  int rowLo = kept.box.top, rowHi = kept.box.bottom, colLo = kept.box.left, colHi = kept.box.right;
  if (clip) {
    const QRect bounds = clip->boundingRect();
    rowLo = std::max(rowLo, bounds.top());
    rowHi = std::min(rowHi, bounds.top() + bounds.height());
    colLo = std::max(colLo, bounds.left());
    colHi = std::min(colHi, bounds.left() + bounds.width());
  }
  if (rowLo >= rowHi || colLo >= colHi) return true;
  const RowRuns& clipRows = ClipRunsOf(clip, rowLo, rowHi, colLo, colHi);
  const std::vector<int>& allowedAt = clipRows.at;
  const Runs& allowed = clipRows.runs;
  const std::ptrdiff_t keptStride = 3 * std::ptrdiff_t{kept.box.Width()};
  for (int y = rowLo; y < rowHi; ++y) {
    const auto r = static_cast<std::size_t>(y - kept.box.top);
    const auto* run = kept.runs.data() + kept.rowAt[r];
    const auto* runEnd = kept.runs.data() + kept.rowAt[r + 1];
    const auto* open = allowed.data() + allowedAt[static_cast<std::size_t>(y - rowLo)];
    const auto* openEnd = allowed.data() + allowedAt[static_cast<std::size_t>(y - rowLo) + 1];
    std::uint8_t* row = img.scanLine(y);
    const std::uint8_t* from = kept.pixels.data() + static_cast<std::ptrdiff_t>(r) * keptStride;
    // Both lists are sorted and disjoint: walk them together.
    while (run != runEnd && open != openEnd) {
      const int l = std::max(run->first, open->first), e = std::min(run->second, open->second);
      if (l < e)
        std::copy(from + 3 * (l - kept.box.left), from + 3 * (e - kept.box.left), row + 3 * std::ptrdiff_t{l});
      if (run->second < open->second) ++run;
      else ++open;
    }
  }
  return true;
}

}  // namespace kv::draw
