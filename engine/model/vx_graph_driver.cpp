#include "engine/model/vx_graph_driver.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/model/vx_geometry.h"

namespace vx {
namespace {

using kv::draw::Color;
using kv::draw::Point;
using kv::draw::PointF;

std::vector<Point> Rounded(const PointF* points, int count) {
  std::vector<Point> out(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) out[i] = {RoundToInt(points[i].x), RoundToInt(points[i].y)};
  return out;
}

double Distance(PointF a, PointF b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Crossing of the horizontal edge y = edge between x = lo and x = hi.
bool CrossHorizontal(PointF f, PointF t, double edge, double lo, double hi, PointF& out) {
  if (f.y != t.y) {
    double x = f.x - (f.y - edge) * (f.x - t.x) / (f.y - t.y);
    if (x < lo || x > hi) return false;
    out = {x, edge};
    return true;
  }
  if (f.y != edge) return false;
  if (f.x < lo && lo <= t.x) return out = {lo, f.y}, true;
  if (f.x > hi && hi >= t.x) return out = {hi, f.y}, true;
  return false;
}

// Crossing of the vertical edge x = edge between y = lo and y = hi.
bool CrossVertical(PointF f, PointF t, double edge, double lo, double hi, PointF& out) {
  PointF sf{f.y, f.x}, st{t.y, t.x}, swapped;
  if (!CrossHorizontal(sf, st, edge, lo, hi, swapped)) return false;
  out = {swapped.y, swapped.x};
  return true;
}

}  // namespace

std::vector<std::string>& LineTypes() {
  static std::vector<std::string> table = {"",      "",      "18,6",  "3,3",   "9,6,3,6", "9,3,3,3,3,3",
                                           "16,16", "16,8",  "16,4",  "12,12", "12,6",    "8,8",
                                           "8,4",   "4,2",   "2,2",   "1,1"};
  return table;
}

int GetDashPattern(int lineType, int* out) {
  const std::vector<std::string>& table = LineTypes();
  if (lineType < 0 || lineType >= static_cast<int>(table.size())) return 0;
  const std::string& text = table[static_cast<std::size_t>(lineType)];
  if (text.empty()) return 0;
  int n = 0;
  std::stringstream pieces(text);
  std::string piece;
  while (n < kMaxDashValues && std::getline(pieces, piece, ',')) {
    double v = std::strtod(piece.c_str(), nullptr);
    out[n++] = RoundToInt(std::isfinite(v) ? std::fabs(v) : 0);
  }
  return n;
}

kv::draw::Pen MakeStrokePen(const VxLineStyle& style) {
  if (style.lineType == 0) return kv::draw::Pen::Null();
  const double w = style.width == 0 ? 1 : style.width;
  const int width = RoundToInt(std::isfinite(w) ? std::min(std::fabs(w), 4096.0) : 1);
  int dashes[kMaxDashValues];
  int n = GetDashPattern(style.lineType, dashes);
  if (n <= 1) n = 0;
  const Color color = ResolveColor(style.color, false);
  if (width <= 1 && n == 0) return kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, width, color);
  const bool round = style.lineUnit && style.endCap == 1;
  std::vector<int> scaled;
  for (int i = 0; i < n; ++i) scaled.push_back(dashes[i] * width);
  return kv::draw::Pen::Geometric(width, color, round ? kv::draw::LineCap::Round : kv::draw::LineCap::Flat,
                                  round ? kv::draw::LineJoin::Round : kv::draw::LineJoin::Miter,
                                  std::move(scaled));
}

bool PolyDrawRounded(kv::draw::Device& dc, const PointF* points, const std::uint8_t* kinds, int count) {
  if (count <= 0) return false;
  std::vector<Point> pts = Rounded(points, count);
  return dc.PolyDraw(pts.data(), kinds, count);
}

bool StrokePath(kv::draw::Device& dc, const VxLineStyle& style, const PointF* points,
                const std::uint8_t* kinds, int count, bool smooth) {
  if (style.lineType == 0 || count <= 0) return false;
  kv::draw::Pen old = dc.SelectPen(MakeStrokePen(style));
  bool wasSmooth = dc.SetAntiAlias(smooth && !style.printing);
  bool ok = PolyDrawRounded(dc, points, kinds, count);
  dc.SetAntiAlias(wasSmooth);
  dc.SelectPen(old);
  return ok;
}

VxGreyPrint& GreyPrint() {
  static VxGreyPrint state;
  return state;
}

Color SystemColor(int index) {
  // The classic default system colours, 0x00BBGGRR, by index.
  static const Color kColors[] = {
      0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
      0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
      0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
      0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};
  if (index < 0 || index >= static_cast<int>(sizeof kColors / sizeof kColors[0])) return 0;
  return kColors[index];
}

Color ResolveColor(std::int32_t color, bool allowGrey) {
  Color c = color < 0 ? SystemColor(color & 0xFF) : static_cast<Color>(color) & 0xFFFFFF;
  const VxGreyPrint& grey = GreyPrint();
  if (!grey.on) return c;
  if (c == (grey.paper & 0xFFFFFF)) return 0xFFFFFF;
  if (!allowGrey) return 0;
  int level = (kv::draw::RedOf(c) + kv::draw::GreenOf(c) + kv::draw::BlueOf(c)) / 3;
  return kv::draw::Rgb(level, level, level);
}

bool DrawSelectionFrame(kv::draw::Device& dc, const PointF* corners, std::int32_t selectionColor) {
  const Color color = ResolveColor(selectionColor, false);
  std::vector<Point> pts = Rounded(corners, 4);
  pts.push_back(pts[0]);
  kv::draw::Pen old = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Dot, 1, color));
  kv::draw::BackgroundMode mode = dc.SetBkMode(kv::draw::BackgroundMode::Transparent);
  bool ok = dc.Polyline(pts.data(), static_cast<int>(pts.size()));
  dc.SetBkMode(mode);
  dc.SelectPen(old);
  return ok;
}

kv::draw::Region PolygonRegion(const PointF* points, int count) {
  std::vector<Point> pts = Rounded(points, count);
  return kv::draw::Region::FromPolygon(pts.data(), count, kv::draw::FillMode::Alternate);
}

kv::draw::Region PathRegion(const PointF* points, const std::uint8_t* kinds, int count,
                            kv::draw::FillMode mode) {
  kv::draw::Path path;
  std::vector<Point> pts = Rounded(points, count);
  if (count <= 0 || !path.Append(pts.data(), kinds, count)) return kv::draw::Region();
  return kv::draw::Region::FromPath(path, mode);
}

bool ClipSegmentToRect(PointF f, PointF t, const kv::draw::Rect& r, PointF& out) {
  const double L = r.left, T = r.top, R = r.right, B = r.bottom;
  auto top = [&] { return CrossHorizontal(f, t, T, L, R, out); };
  auto bottom = [&] { return CrossHorizontal(f, t, B, L, R, out); };
  auto left = [&] { return CrossVertical(f, t, L, T, B, out); };
  auto right = [&] { return CrossVertical(f, t, R, T, B, out); };
  if (f.x >= R && f.y <= T) return t.x <= R && t.y >= T && (top() || right());
  if (f.x >= L && f.x <= R && f.y <= T) return t.y >= T && top();
  if (f.x <= L && f.y <= T) return t.x >= L && t.y >= T && (top() || left());
  if (f.x <= L && f.y >= T && f.y <= B) return t.x >= L && left();
  if (f.x <= L && f.y >= B) return t.x >= L && t.y <= B && (bottom() || left());
  if (f.x >= L && f.x <= R && f.y >= B) return t.y <= B && bottom();
  if (f.x >= R && f.y >= B) return t.x <= R && t.y <= B && (bottom() || right());
  if (f.x >= R && f.y >= T && f.y <= B) return t.x <= R && right();
  return false;
}

bool NearestOutlinePoint(const kv::draw::Region& region, PointF from, PointF& to, PointF& out) {
  if (region.IsEmpty()) return false;
  double best = 4294967295.0;
  bool found = false;
  PointF kept;
  for (const kv::draw::Rect& r : region.Rects()) {
    PointF p;
    if (ClipSegmentToRect(from, to, r, p)) {
      double d = Distance(from, p);
      if (d < best) {
        best = d;
        kept = p;
        found = true;
      }
    } else if (from.x >= r.left && from.x <= r.right && from.y >= r.top && from.y <= r.bottom) {
      return false;
    }
  }
  if (!found) return false;
  to = out = kept;
  return true;
}

}  // namespace vx
