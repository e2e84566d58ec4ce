/*
 * Turns unit geometry, held as doubles in client pixels, into strokes, fills, clip regions and hit
 * tests on a device. Outlines are flattened, clipped to the rectangle the caller looks at, rounded
 * with DeviceCoordinate and built into a region by FiguresRegion; filling, hit tests and link-line
 * ends share that path. Stored colours go through ResolveColor, which reads the shared GreyPrint
 * state. Regions and gradient pixels are reused by comparing complete keys, per thread and per
 * unit. Strokes put back the pen and modes they change, while ClipTo leaves its clip in place
 * until RestoreClip.
 */
#include "engine/model/vx_graph_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_fill.h"
#include "engine/model/vx_geometry.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_resources.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"

namespace vx {
namespace {

using kv::draw::Color;
using kv::draw::Point;
using kv::draw::PointF;

// A count of zero or less gives an empty list; without the test a negative count would turn into a
// huge size.
std::vector<Point> Rounded(const PointF* points, int count) {
    std::vector<Point> out(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) out[i] = {DeviceCoordinate(points[i].x), DeviceCoordinate(points[i].y)};
    return out;
}

double Distance(PointF a, PointF b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Crossing of the horizontal edge y = edge between x = lo and x = hi.
bool CrossHorizontal(PointF f, PointF t, double edge, double lo, double hi, PointF& out) {
    if (f.y != t.y) {
        // Interpolates along the infinite line through f and t, so callers must first check that
        // the edge lies between the two ends. From (0, 0) to (10, 20) with edge 5 this gives x =
        // 2.5. The range test afterwards drops crossings beside the side of the rectangle.
        double x = f.x - (f.y - edge) * (f.x - t.x) / (f.y - t.y);
        if (x < lo || x > hi) return false;
        out = {x, edge};
        return true;
    }
    // A segment parallel to the edge meets it only when it runs along it. The entry point is then
    // the corner it reaches first: lo when coming from the left, hi when coming from the right. A
    // start already between lo and hi gives false.
    if (f.y != edge) return false;
    if (f.x < lo && lo <= t.x) return out = {lo, f.y}, true;
    if (f.x > hi && hi >= t.x) return out = {hi, f.y}, true;
    return false;
}

// Crossing of the vertical edge x = edge between y = lo and y = hi.
bool CrossVertical(PointF f, PointF t, double edge, double lo, double hi, PointF& out) {
    // Swapping x and y turns the vertical edge into a horizontal one, so both directions share one
    // set of rules; the result is swapped back below.
    PointF sf{f.y, f.x}, st{t.y, t.x}, swapped;
    if (!CrossHorizontal(sf, st, edge, lo, hi, swapped)) return false;
    out = {swapped.y, swapped.x};
    return true;
}

}  // namespace

// The clamp comes before the rounding because a double beyond the range of int could not be
// converted.
int DeviceCoordinate(double v) { return RoundToInt(std::clamp(v, -kMaxDeviceCoordinate, kMaxDeviceCoordinate)); }

std::vector<std::string>& LineTypes() {
    // Built on the first call from the UTF-16 table and kept for the life of the process. Callers
    // get the table itself, so an entry changed through the reference affects pens made
    // afterwards.
    static std::vector<std::string> table = [] {
        std::vector<std::string> entries;
        for (std::u16string_view entry : VxLineTypeTable()) entries.push_back(kv::Utf16ToUtf8(entry));
        return entries;
    }();
    return table;
}

// The caller's array needs room for kMaxDashValues values. The range test comes before the cast to
// an unsigned index, which would turn a negative line type into a huge one.
int GetDashPattern(int lineType, int* out) {
    const std::vector<std::string>& table = LineTypes();
    if (lineType < 0 || lineType >= static_cast<int>(table.size())) return 0;
    return VxParseDashes(table[static_cast<std::size_t>(lineType)], out);
}

// Chooses between a cosmetic pen for thin undashed lines and a geometric pen for the rest; a thin
// dashed line is geometric too, because only that form is given the dash lengths.
kv::draw::Pen MakeStrokePen(const VxLineStyle& style) {
    if (style.lineType == 0) return kv::draw::Pen::Null();
    // Width 0 stands for a line of one pixel, not for no line; only line type 0 suppresses the
    // stroke.
    const double w = style.width == 0 ? 1 : style.width;
    // A negative width counts by its size, a width above 4096 is cut to 4096, and NaN or infinity
    // falls back to 1, so the conversion to int stays in range. A width of -2.6 gives 3.
    const int width = RoundToInt(std::isfinite(w) ? std::min(std::fabs(w), 4096.0) : 1);
    int dashes[kMaxDashValues];
    int n = GetDashPattern(style.lineType, dashes);
    // One value alone has no gap to go with its dash, so such a line type is drawn solid.
    if (n <= 1) n = 0;
    // Greys are not allowed for strokes: in grey printing a line comes out black, or white when it
    // has the paper colour.
    const Color color = ResolveColor(style.color, false);
    if (width <= 1 && n == 0) return kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, width, color);
    const bool round = style.lineUnit && style.endCap == 1;
    std::vector<int> scaled;
    // The table counts in line widths and the pen in pixels: dashes of 4 and 2 at width 3 become
    // 12 and 6.
    for (int i = 0; i < n; ++i) scaled.push_back(dashes[i] * width);
    return kv::draw::Pen::Geometric(width, color, round ? kv::draw::LineCap::Round : kv::draw::LineCap::Flat,
                                    round ? kv::draw::LineJoin::Round : kv::draw::LineJoin::Miter, std::move(scaled));
}

bool PolyDrawRounded(kv::draw::Device& dc, const PointF* points, const std::uint8_t* kinds, int count) {
    if (count <= 0) return false;
    std::vector<Point> pts = Rounded(points, count);
    return dc.PolyDraw(pts.data(), kinds, count);
}

// Selects the pen and the anti-alias mode, draws, then puts both back whether or not drawing
// worked. The early return stands before the first change to the device, so it has nothing to
// restore.
bool StrokePath(kv::draw::Device& dc, const VxLineStyle& style, const PointF* points, const std::uint8_t* kinds,
                int count, bool smooth) {
    if (style.lineType == 0 || count <= 0) return false;
    kv::draw::Pen old = dc.SelectPen(MakeStrokePen(style));
    // Printing overrides the caller's wish for smooth lines, so a printed stroke goes through the
    // rounded path below.
    const bool aa = smooth && !style.printing;
    bool wasSmooth = dc.SetAntiAlias(aa);
    bool ok = false;
    if (aa) {
        // The smooth driver takes the points unrounded.
        std::vector<PointF> pts(points, points + count);
        // Unrounded points bypass DeviceCoordinate, so the same limits have to be applied here by
        // hand.
        for (PointF& p : pts) {
            p.x = std::clamp(p.x, -kMaxDeviceCoordinate, kMaxDeviceCoordinate);
            p.y = std::clamp(p.y, -kMaxDeviceCoordinate, kMaxDeviceCoordinate);
        }
        kv::draw::Path path;
        // When the points and kinds do not form a path nothing is stroked, but control still
        // reaches the restoring calls.
        ok = path.Append(pts.data(), kinds, count) && dc.StrokePath(path);
    } else {
        ok = PolyDrawRounded(dc, points, kinds, count);
    }
    dc.SetAntiAlias(wasSmooth);
    dc.SelectPen(old);
    return ok;
}

// The one instance for the whole process. ResolveColor reads it at each call, so a change takes
// effect with the next colour resolved and stays until it is set back.
VxGreyPrint& GreyPrint() {
    static VxGreyPrint state;
    return state;
}

Color SystemColor(int index) {
    // The classic default system colours, 0x00BBGGRR, by index.
    static const Color kColors[] = {0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                                    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
                                    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                                    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};
    if (index < 0 || index >= static_cast<int>(sizeof kColors / sizeof kColors[0])) return 0;
    return kColors[index];
}

// Maps a stored colour to the one to draw with. A negative value keeps only its low byte as a
// system colour index: 0x80000005 gives index 5, which is 0xFFFFFF. Other values lose their top
// byte. Grey printing is applied last, so system colours are covered by it as well.
Color ResolveColor(std::int32_t color, bool allowGrey) {
    Color c = color < 0 ? SystemColor(color & 0xFF) : static_cast<Color>(color) & 0xFFFFFF;
    const VxGreyPrint& grey = GreyPrint();
    if (!grey.on) return c;
    // Tested before the black and grey cases, since a unit in the paper colour would otherwise
    // print as a dark area instead of blending with the page.
    if (c == (grey.paper & 0xFFFFFF)) return 0xFFFFFF;
    if (!allowGrey) return 0;
    // Plain mean of the three channels: pure red (255, 0, 0) becomes level 85.
    int level = (kv::draw::RedOf(c) + kv::draw::GreenOf(c) + kv::draw::BlueOf(c)) / 3;
    return kv::draw::Rgb(level, level, level);
}

// Reads exactly four corners, in order around the frame.
bool DrawSelectionFrame(kv::draw::Device& dc, const PointF* corners, std::int32_t selectionColor) {
    const Color color = ResolveColor(selectionColor, false);
    std::vector<Point> pts = Rounded(corners, 4);
    // Polyline does not join the last point to the first, so the first corner is repeated to draw
    // the fourth side.
    pts.push_back(pts[0]);
    kv::draw::Pen old = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Dot, 1, color));
    // With a transparent background the gaps between the dots keep what lies beneath them.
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

kv::draw::Region PathRegion(const PointF* points, const std::uint8_t* kinds, int count, kv::draw::FillMode mode) {
    kv::draw::Path path;
    std::vector<Point> pts = Rounded(points, count);
    // A path that cannot be built gives an empty region, the same result as no points at all.
    if (count <= 0 || !path.Append(pts.data(), kinds, count)) return kv::draw::Region();
    return kv::draw::Region::FromPath(path, mode);
}

// Sorts the start point into one of eight zones around the rectangle and tries only the sides that
// face that zone. With the rectangle (0, 0, 10, 10), a segment from (-5, 5) to (5, 5) starts in
// the left zone and yields (0, 5). A start exactly on a side counts as outside; one strictly
// inside matches no zone and gives false.
bool ClipSegmentToRect(PointF f, PointF t, const kv::draw::Rect& r, PointF& out) {
    const double L = r.left, T = r.top, R = r.right, B = r.bottom;
    auto top = [&] { return CrossHorizontal(f, t, T, L, R, out); };
    auto bottom = [&] { return CrossHorizontal(f, t, B, L, R, out); };
    auto left = [&] { return CrossVertical(f, t, L, T, B, out); };
    auto right = [&] { return CrossVertical(f, t, R, T, B, out); };
    // The tests on t make sure the segment reaches the far side of the edge before the crossing is
    // computed, as CrossHorizontal needs. A corner zone faces two sides, and the second is tried
    // only when the first is missed.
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

// A region is a set of rectangles, so the segment is cut against each one and the entry point
// closest to the start wins.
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
            // The start lies in this rectangle and the segment does not enter it from outside. The
            // whole search fails then, even if another rectangle has already given a hit.
            return false;
        }
    }
    if (!found) return false;
    // Written only after the loop, because each rectangle has to be tested against the original
    // segment and not against one shortened by an earlier hit.
    to = out = kept;
    return true;
}

// A unit that is not a filled unit keeps the defaults: line type 1, colour 0 and width 0, which
// MakeStrokePen draws one pixel wide.
VxLineStyle UnitLineStyle(const VxUnit& unit, bool printing) {
    VxLineStyle style;
    style.printing = printing;
    const auto* filled = dynamic_cast<const VxFilledUnit*>(&unit);
    if (filled == nullptr) return style;
    style.lineType = filled->LineType();
    style.width = filled->LineWidth();
    const VxDocument* doc = unit.Document();
    // A stored width of 2 at zoom 1.5 gives 3 pixels. A width of 0 stays 0, so a hairline remains
    // one pixel wide at any finite zoom.
    if (doc != nullptr && doc->ZoomLineWidth()) style.width *= doc->Zoom();
    style.color = filled->LineColor();
    if (const auto* line = dynamic_cast<const VxLine*>(&unit)) {
        std::int32_t cap = 0;
        line->GetEndCap(cap);
        style.lineUnit = true;
        style.endCap = cap;
    }
    return style;
}

bool StrokeUnitPath(VxGraphics& dc, const VxUnit& unit, const PointF* points, const std::uint8_t* kinds, int count) {
    const VxLineStyle style = UnitLineStyle(unit, dc.IsPrinting());
    const VxSystemParams& params = SystemParams();
    return StrokePath(dc, style, points, kinds, count, params.graphDriver == 1 && params.graphDriverLoaded);
}

bool BlendDib(kv::draw::Bitmap& target, const kv::draw::Bitmap& other, int percent) {
    if (target.IsNull() || other.IsNull()) return false;
    // Percentages outside 0 to 100 are pulled to the nearer end, so 130 blends like 100.
    return kv::draw::BlendBitmaps(target, other, std::clamp(percent, 0, 100));
}

namespace {

std::vector<PointF> ToClient(const VxUnit& unit, const std::vector<VxPoint>& local) {
    // LocalToClient rewrites the points in place, so it gets a copy and the unit's own list stays
    // as it was.
    std::vector<VxPoint> pts = local;
    unit.LocalToClient(pts.data(), static_cast<int>(pts.size()));
    std::vector<PointF> out(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) out[i] = {pts[i].x, pts[i].y};
    return out;
}

// A pattern or a picture gives a shape or a line a region.
bool HasFill(const VxFilledUnit& unit) { return unit.Pattern() != 0 || unit.Picture() != nullptr; }

}  // namespace

namespace {

using Figure = std::vector<PointF>;

// The figures of a path, Bezier segments flattened; each figure is taken as closed.
std::vector<Figure> Figures(const PointF* points, const std::uint8_t* kinds, int count) {
    std::vector<Figure> out;
    kv::draw::Path path;
    // Missing or unusable input gives no figures, which FiguresRegion turns into an empty region.
    if (points == nullptr || kinds == nullptr || count <= 0 || !path.Append(points, kinds, count)) return out;
    // After flattening there are no control points left, so each point that follows a move-to is a
    // corner of the polygon.
    path.Flatten();
    const std::vector<PointF>& pts = path.Points();
    const std::vector<std::uint8_t>& ks = path.Kinds();
    for (std::size_t i = 0; i < pts.size() && i < ks.size(); ++i) {
        // The second test starts a figure even when the first kind is not a move-to; back() below
        // needs one to exist.
        if (ks[i] == kv::draw::kPtMoveTo || out.empty()) out.emplace_back();
        out.back().push_back(pts[i]);
    }
    return out;
}

// Sutherland-Hodgman: the part of a closed figure inside the rectangle. Clipping each
// figure against a convex area keeps the winding of every point inside that area, so the
// region within the rectangle is the same under both fill modes.
Figure ClipFigure(const Figure& figure, const kv::draw::Rect& r) {
    // A figure inside the rectangle (a unit inside the window) comes out as it went in.
    const bool inside = std::all_of(figure.begin(), figure.end(), [&r](PointF p) {
        return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
    });
    if (inside) return figure;
    Figure current = figure;
    // Each pass cuts against one side and feeds its result to the next. A figure wholly beyond one
    // side becomes empty and ends the loop early.
    for (int edge = 0; edge < 4 && !current.empty(); ++edge) {
        auto inside = [&](PointF p) {
            switch (edge) {
            case 0: return p.x >= r.left;
            case 1: return p.x <= r.right;
            case 2: return p.y >= r.top;
            default: return p.y <= r.bottom;
            }
        };
        // Called only when a and b lie on different sides of the edge, so their coordinates differ
        // and the divisor is not zero. The fixed coordinate is set to v itself, which keeps
        // rounding errors from leaving the point just outside.
        auto cross = [&](PointF a, PointF b) {
            const double v = edge == 0 ? r.left : edge == 1 ? r.right : edge == 2 ? r.top : r.bottom;
            if (edge < 2) {
                const double t = (v - a.x) / (b.x - a.x);
                return PointF{v, a.y + t * (b.y - a.y)};
            }
            const double t = (v - a.y) / (b.y - a.y);
            return PointF{a.x + t * (b.x - a.x), v};
        };
        Figure next;
        for (std::size_t i = 0; i < current.size(); ++i) {
            // b is the current corner and a the one before it. For i = 0 that wraps to the last
            // corner, so the closing side is clipped as well.
            const PointF a = current[(i + current.size() - 1) % current.size()], b = current[i];
            const bool ina = inside(a), inb = inside(b);
            // Entering adds the crossing and then b, staying inside adds b, leaving adds only the
            // crossing, and staying outside adds nothing. With left = 0, going from (-4, 0) to (4,
            // 8) adds (0, 4) and then (4, 8).
            if (inb) {
                if (!ina) next.push_back(cross(a, b));
                next.push_back(b);
            } else if (ina) {
                next.push_back(cross(a, b));
            }
        }
        current = std::move(next);
    }
    return current;
}

// The regions made from outlines, by the outline: the fill mode, then each figure's point
// count and its device points. A unit painted again with the geometry, zoom, scroll and
// window it had hands over the same outline and gets the region made then. Nothing needs
// forgetting when a unit changes or goes: its new outline is another key. Held for the
// painting thread; cleared when it grows past what a few screens use.
class RegionMemo {
public:
    // The hash only finds the candidate; the full comparison decides, so two outlines with the
    // same hash cannot be mixed up. The pointer stays usable only until the next Keep, which may
    // clear or overwrite the entry.
    const kv::draw::Region* Find(const std::vector<int>& key, std::size_t hash) const {
        const auto it = entries_.find(hash);
        return it != entries_.end() && it->second.key == key ? &it->second.region : nullptr;
    }
    void Keep(std::vector<int> key, std::size_t hash, const kv::draw::Region& region) {
        // The whole map is dropped at the limit instead of single entries, so no record of use is
        // needed; the cost is rebuilding regions still on screen.
        if (entries_.size() >= kMaxEntries) entries_.clear();
        // An outline whose hash is already taken replaces the earlier one, which is simply built
        // again when next needed.
        Entry& entry = entries_[hash];
        entry.key = std::move(key);
        entry.region = region;
    }

private:
    static constexpr std::size_t kMaxEntries = 4096;
    struct Entry {
        std::vector<int> key;
        kv::draw::Region region;
    };
    std::unordered_map<std::size_t, Entry> entries_;
};

std::size_t HashOf(const std::vector<int>& key) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the values
    // The cast to 32 bits keeps a negative coordinate from spreading sign bits into the upper half
    // of the hash before the multiplication.
    for (const int v : key) h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

// Clips and rounds the figures into a flat list of integers that serves both as the memo key and
// as the source of the path. The rectangle is not stored in the key: the clipped points already
// carry its effect, so windows that cut an outline alike share one region.
kv::draw::Region FiguresRegion(const std::vector<Figure>& figures, kv::draw::FillMode mode,
                               const kv::draw::Rect& within) {
    // Layout: the mode, then for each figure its point count followed by x and y of each point.
    // The triangle (0, 0), (4, 0), (0, 4) gives the mode and then 3, 0, 0, 4, 0, 0, 4.
    std::vector<int> key{static_cast<int>(mode)};
    for (const Figure& figure : figures) {
        const Figure clipped = ClipFigure(figure, within);
        // Fewer than three corners enclose no area, and leaving them out also keeps empty figures
        // away from the key.
        if (clipped.size() < 3) continue;
        key.push_back(static_cast<int>(clipped.size()));
        for (const PointF& p : clipped) {
            key.push_back(DeviceCoordinate(p.x));
            key.push_back(DeviceCoordinate(p.y));
        }
    }
    // Only the mode is present, so nothing lies within the rectangle and no memo entry is spent on
    // it.
    if (key.size() == 1) return {};
    thread_local RegionMemo memo;
    const std::size_t hash = HashOf(key);
    if (const kv::draw::Region* known = memo.Find(key, hash)) return *known;
    kv::draw::Path path;
    // The path is rebuilt from the rounded key and not from the exact points, so equal keys give
    // equal regions. For the single triangle, at starts at 1, reads the count 3, and moves from 2
    // to 8, the end of the key.
    for (std::size_t at = 1; at < key.size();) {
        const int count = key[at++];
        path.MoveTo({double(key[at]), double(key[at + 1])});
        for (int i = 1; i < count; ++i) path.LineTo({double(key[at + 2 * i]), double(key[at + 2 * i + 1])});
        path.CloseFigure();
        at += 2 * static_cast<std::size_t>(count);
    }
    const kv::draw::Region region = kv::draw::Region::FromPath(path, mode);
    // The key is moved away here, so this has to follow the loop that reads it.
    memo.Keep(std::move(key), hash, region);
    return region;
}

// Widens the rectangle by the given number of pixels on each side. The sums are made in 64 bits
// because a coordinate near the limits of int would overflow before the clamp could act. (10, 10,
// 20, 20) grown by 2 is (8, 8, 22, 22).
kv::draw::Rect Grown(const kv::draw::Rect& r, int by) {
    auto clamp = [](std::int64_t v) {
        const auto k = static_cast<std::int64_t>(kMaxDeviceCoordinate);
        return static_cast<int>(std::clamp(v, -k, k));
    };
    return {clamp(std::int64_t{r.left} - by), clamp(std::int64_t{r.top} - by), clamp(std::int64_t{r.right} + by),
            clamp(std::int64_t{r.bottom} + by)};
}

}  // namespace

namespace {

// The outline the region of a plain unit, a text or a shape is made from, in client pixels:
// the frame as one polygon (kinds left empty) or a shape's outline path with its kinds.
// False for other units and for a shape without a fill.
bool FrameOrOutline(VxUnit& unit, std::vector<PointF>& points, std::vector<std::uint8_t>& kinds) {
    // Callers reuse their vectors, and empty kinds mean a single polygon to OutlineRegion; kinds
    // left from an earlier shape would make a text's frame look like a path.
    kinds.clear();
    switch (unit.ClassId()) {
    case kClassUnit:  // a plain unit has no outline of its own: its frame is what it covers
    case kClassText: {
        VxPoint corners[4];
        unit.GetCorners(corners);
        points = ToClient(unit, std::vector<VxPoint>(corners, corners + 4));
        return true;
    }
    case kClassShape: {
        auto* shape = dynamic_cast<VxShape*>(&unit);
        if (shape == nullptr || !HasFill(*shape)) return false;
        points = ToClient(*shape, shape->OutlinePoints());
        const std::vector<std::uint8_t>& outlineKinds = shape->OutlineKinds();
        // Cuts the list to the shorter of the two, so that each point has a kind; the assignment
        // below relies on it.
        points.resize(std::min(points.size(), outlineKinds.size()));
        kinds.assign(outlineKinds.begin(), outlineKinds.begin() + static_cast<std::ptrdiff_t>(points.size()));
        return true;
    }
    default: return false;
    }
}

// The pixels within the window that the outline (FrameOrOutline's) covers.
kv::draw::Region OutlineRegion(const std::vector<PointF>& pts, const std::vector<std::uint8_t>& kinds,
                               const kv::draw::Rect& within) {
    if (kinds.empty()) return FiguresRegion({pts}, kv::draw::FillMode::Alternate, within);
    return FiguresRegion(Figures(pts.data(), kinds.data(), static_cast<int>(pts.size())),
                         kv::draw::FillMode::Alternate, within);
}

// BuildUnitRegion, kept with a text's or shape's fill memo while its outline and the window
// stay as they were; other units build theirs afresh.
kv::draw::Region KeptUnitRegion(VxFilledUnit& unit, const kv::draw::Rect& within) {
    // Elements and lines depend on more than one frame or outline, so they have no entry here and
    // are built at each call.
    const int id = unit.ClassId();
    if (id != kClassText && id != kClassShape) return BuildUnitRegion(unit, within);
    // These buffers keep their storage between calls to save allocations. Their contents do not
    // carry over: points and kinds are refilled and the key is cleared before use.
    thread_local std::vector<PointF> pts;
    thread_local std::vector<std::uint8_t> kinds;
    thread_local std::vector<double> key;
    if (!FrameOrOutline(unit, pts, kinds)) return {};
    key.clear();
    // The two sizes fix where the points end and the kinds begin, so different outlines cannot
    // produce the same run of numbers. The window is included because the region is cut to it.
    key.insert(key.end(), {double(id), double(within.left), double(within.top), double(within.right),
                           double(within.bottom), double(pts.size()), double(kinds.size())});
    for (const PointF& p : pts) key.insert(key.end(), {p.x, p.y});
    for (const std::uint8_t k : kinds) key.push_back(k);
    VxFillMemo& memo = unit.FillMemo();
    // Compares the bytes of the doubles. The sizes must be equal first, or memcmp would read past
    // the shorter key. Values that are equal but differ in their bits, such as 0.0 and -0.0,
    // merely cause a rebuild.
    if (memo.regionKey.size() == key.size() &&
        std::memcmp(memo.regionKey.data(), key.data(), key.size() * sizeof(double)) == 0)
        return memo.region;
    memo.region = OutlineRegion(pts, kinds, within);
    memo.regionKey = key;
    return memo.region;
}

}  // namespace

kv::draw::Region BuildUnitRegion(VxUnit& unit, const kv::draw::Rect& within) {
    switch (unit.ClassId()) {
    case kClassUnit:
    case kClassText:
    case kClassShape: {
        std::vector<PointF> pts;
        std::vector<std::uint8_t> kinds;
        if (!FrameOrOutline(unit, pts, kinds)) return {};
        return OutlineRegion(pts, kinds, within);
    }
    case kClassElement: {
        kv::draw::Region all;
        auto* element = dynamic_cast<VxElement*>(&unit);
        if (element == nullptr) return all;
        // Calls itself for each child, so nested elements are covered. The same rectangle is
        // passed down unchanged, since it is in client pixels and not in the element's own
        // coordinates.
        for (int i = 0; i < element->UnitCount(); ++i) {
            VxUnit* child = element->UnitAt(i);
            // A hidden or locked child adds nothing, and if it is an element its own children are
            // left out with it.
            if (!child->IsShown() || child->IsLocked()) continue;
            kv::draw::Region r = BuildUnitRegion(*child, within);
            if (r.IsEmpty()) continue;
            // The first non-empty region is taken over as it is, and later ones are joined to it.
            if (all.IsEmpty()) all = r;
            else all.Combine(all, r, kv::draw::CombineMode::Or);
        }
        return all;
    }
    case kClassLine: {
        auto* line = dynamic_cast<VxLine*>(&unit);
        if (line == nullptr || !HasFill(*line)) return {};
        // Only mode 1 selects winding; the starting value 0 and other modes give the alternate
        // fill.
        std::int32_t mode = 0;
        line->GetFillMode(mode);
        std::vector<PointF> pts;
        for (const VxPoint& p : line->DrawnClientPoints()) pts.push_back({p.x, p.y});
        // The count comes from the points alone, so the line must supply at least as many kinds as
        // drawn points.
        return FiguresRegion(Figures(pts.data(), line->Kinds().data(), static_cast<int>(pts.size())),
                             mode == 1 ? kv::draw::FillMode::Winding : kv::draw::FillMode::Alternate, within);
    }
    default: return {};
    }
}

// Works in stages: leave when there is nothing to fill, try the kept gradient pixels, and only
// then build the region and paint. A hit in the fill memo therefore skips the region altogether.
void FillUnitInside(VxGraphics& dc, VxFilledUnit& unit, bool circle) {
    const int pattern = unit.Pattern();
    VxPicture* picture = unit.Picture();
    const bool hasPicture = picture != nullptr && !picture->IsEmpty();
    if ((pattern == 0 || pattern > kLastGradient) && !hasPicture) return;
    // A unit reaching beyond the device coordinate range (absurd zoom or coordinates) is not
    // filled: its bands and brush rectangles could not be expressed in device pixels.
    VxPoint corners[4];
    unit.GetCorners(corners);
    unit.LocalToClient(corners, 4);
    // Written as a negated less-than so that a NaN coordinate, for which comparisons are false, is
    // refused as well.
    for (const VxPoint& c : corners)
        if (!(std::fabs(c.x) < kMaxDeviceCoordinate && std::fabs(c.y) < kMaxDeviceCoordinate)) return;
    VxFillSpec spec;
    spec.pattern = pattern;
    spec.frontColor = unit.FrontColor();
    spec.backColor = unit.BackColor();
    spec.left = unit.Left();
    spec.top = unit.Top();
    spec.right = unit.Right();
    spec.bottom = unit.Bottom();
    const VxDocument* doc = unit.Document();
    spec.zoom = doc != nullptr ? doc->Zoom() : 1.0;
    spec.circle = circle;
    // The fill specification and the picture owner both refer to this local transform, so neither
    // may be used after the function returns.
    const VxClientTransform toClient(unit);
    spec.toClient = &toClient;
    VxSelectionHatch hatch;
    hatch.on =
        doc != nullptr && !doc->IsDesign() && doc->ShowSelection() && unit.IsSelected() && unit.ClassId() != kClassText;
    hatch.pattern = SystemParams().selectionPattern;
    hatch.color = SystemParams().selectionLineColor;
    // A gradient of a text or a shape is kept as it was painted, by everything its pixels
    // follow from; a paint that hands over the same values paints the kept pixels.
    VxFillMemo::Entry* entry = nullptr;
    thread_local std::vector<double> key;
    thread_local std::vector<PointF> outline;
    thread_local std::vector<std::uint8_t> outlineKinds;
    // Pictures and hatched selections are left out because the key holds nothing about them; they
    // are painted anew each time.
    if (!hasPicture && !hatch.on && pattern >= kFirstGradient && pattern <= kLastGradient &&
        (unit.ClassId() == kClassText || unit.ClassId() == kClassShape) &&
        FrameOrOutline(unit, outline, outlineKinds)) {
        key.clear();
        // Holds the resolved colours and not the stored ones, so a change in grey printing that
        // alters either colour no longer matches the old pixels. The sizes of the outline lists
        // keep the variable part that follows unambiguous.
        key.insert(key.end(), {double(pattern), circle ? 1.0 : 0.0, double(ResolveColor(spec.frontColor, true)),
                               double(ResolveColor(spec.backColor, true)), spec.left, spec.top, spec.right,
                               spec.bottom, spec.zoom, unit.Parent() != nullptr ? 1.0 : 0.0,
                               double(unit.ClassId()), double(outline.size()), double(outlineKinds.size())});
        for (const PointF& p : outline) key.insert(key.end(), {p.x, p.y});
        for (const std::uint8_t k : outlineKinds) key.push_back(k);
        toClient.AppendKey(key);
        VxFillMemo& memo = unit.FillMemo();
        for (VxFillMemo::Entry& e : memo.entries) {
            // A matching key is not enough: when PaintKept reports failure the loop goes on, and
            // the unit is painted in the ordinary way.
            if (e.valid && e.key.size() == key.size() &&
                std::memcmp(e.key.data(), key.data(), key.size() * sizeof(double)) == 0 && dc.PaintKept(e.kept))
                return;
        }
        // The two slots are used in turn, next going 0, 1, 0, so the result before last is the one
        // replaced.
        entry = &memo.entries[memo.next];
        memo.next = 1 - memo.next;
        // The old contents are given up before asking for room. Without room the fill still takes
        // place, only nothing is kept.
        entry->Release();
        if (!VxFillMemoHasRoom()) entry = nullptr;
    }
    VxPoint origin{0, 0};
    if (doc != nullptr) doc->SheetToClient(origin);
    // Only the part inside the window can be painted: the region stays small at any zoom.
    const kv::draw::Region region = KeptUnitRegion(unit, Grown(dc.ClientArea(), 2));
    VxPictureOwner owner;
    if (hasPicture) {
        owner.pattern = pattern;
        owner.backColor = ResolveColor(unit.BackColor(), false);
        owner.left = unit.Left();
        owner.top = unit.Top();
        owner.right = unit.Right();
        owner.bottom = unit.Bottom();
        // The picture turns with its unit and with the elements around it, so the angles are
        // summed up to the outermost parent and normalised once at the end.
        for (const VxUnit* u = &unit; u != nullptr; u = u->Parent()) owner.angle += u->Angle();
        owner.angle = NormalizeAngle(owner.angle);
        owner.yDown = doc == nullptr || doc->Coordinate() == 0;
        owner.printing = dc.IsPrinting();
        owner.toDevice = [&toClient](PointF p) {
            const VxPoint q = toClient.Apply(VxPoint{p.x, p.y});
            return PointF{q.x, q.y};
        };
    }
    const bool kept =
        FillUnit(dc, spec, region.IsEmpty() ? nullptr : &region, unit.Parent() != nullptr,
                 hasPicture ? picture : nullptr, hasPicture ? &owner : nullptr, LibraryPatterns(UnitPatterns()),
                 {DeviceCoordinate(origin.x), DeviceCoordinate(origin.y)}, hatch, entry ? &entry->kept : nullptr);
    // The slot becomes valid only after FillUnit reports that it kept the pixels, and its key is
    // stored at that point. Otherwise it is released, so a later paint cannot match an unfinished
    // entry.
    if (entry != nullptr && kept) {
        entry->key = key;
        entry->valid = true;
        entry->Charge();
    } else if (entry != nullptr) {
        entry->Release();
    }
}

kv::draw::Region PolygonRegionWithin(const PointF* points, int count, const kv::draw::Rect& within) {
    // Fewer than three points enclose no area, and the check also comes before the pointer is used
    // to copy the points.
    if (points == nullptr || count < 3) return {};
    return FiguresRegion({Figure(points, points + count)}, kv::draw::FillMode::Alternate, within);
}

VxSavedClip ClipTo(kv::draw::Device& dc, const kv::draw::Region& client) {
    VxSavedClip saved;
    saved.had = dc.ClipRegion(saved.region);
    kv::draw::Region clip = client;
    // The device's clip does not move with the viewport, while the given region is in client
    // pixels, so it is shifted by the viewport origin before the two are intersected. A copy is
    // shifted; the caller's region stays as it was.
    const Point vp = dc.ViewportOrigin();
    clip.Offset(vp.x, vp.y);
    // Without an earlier clip there is nothing to intersect with, and using the blank saved region
    // would clip everything away.
    if (saved.had) clip.Combine(saved.region, clip, kv::draw::CombineMode::And);
    dc.SelectClipRegion(&clip);
    return saved;
}

void RestoreClip(kv::draw::Device& dc, const VxSavedClip& saved) {
    // Passing null removes the clip, which is the state to return to when the device had none.
    dc.SelectClipRegion(saved.had ? &saved.region : nullptr);
}

bool UnitContainsPoint(VxUnit& unit, VxIntPoint point) {
    // Only the surroundings of the pixel are built: the point (50, 40) becomes the rectangle (48,
    // 38) to (53, 43). The cost of a hit test thus does not grow with the size of the unit on
    // screen.
    kv::draw::Region region = BuildUnitRegion(unit, Grown({point.x, point.y, point.x + 1, point.y + 1}, 2));
    return !region.IsEmpty() && region.Contains({point.x, point.y});
}

std::vector<VxIntRect> GetUnitRegionRects(VxUnit& unit, const kv::draw::Rect& within) {
    std::vector<VxIntRect> out;
    for (const kv::draw::Rect& r : BuildUnitRegion(unit, within).Rects())
        out.push_back({r.left, r.top, r.right, r.bottom});
    return out;
}

bool NearestOutlinePoint(VxUnit& unit, PointF from, PointF& to, PointF& out) {
    // Minimum and maximum make the rectangle independent of the segment's direction. Growing it by
    // 2 gives a level or upright segment some area, and keeps the edges made by cutting the region
    // off the segment, where they could be taken for the outline.
    const kv::draw::Rect span{DeviceCoordinate(std::min(from.x, to.x)), DeviceCoordinate(std::min(from.y, to.y)),
                              DeviceCoordinate(std::max(from.x, to.x)), DeviceCoordinate(std::max(from.y, to.y))};
    return NearestOutlinePoint(BuildUnitRegion(unit, Grown(span, 2)), from, to, out);
}

// An image number out of range falls back to image 4. The position is in client pixels; the
// viewport origin is added only where the target bitmap itself is addressed.
void DrawHandle(kv::draw::Device& dc, int x, int y, int image) {
    // The handle images of the resources: pixels in the key colour stay transparent.
    const VxPixels& look = VxHandleImage(image < 0 || image >= kVxHandleImageCount ? 4 : image);
    if (look.Empty()) return;
    const int side = look.width;
    const int half = side / 2;
    // Handles off the device are not drawn; this also keeps the box arithmetic in range for
    // points of units far outside the window.
    const Point vp = dc.ViewportOrigin();
    // Added in 64 bits because a far-off coordinate plus the origin could overflow an int.
    const std::int64_t bx = static_cast<std::int64_t>(x) + vp.x, by = static_cast<std::int64_t>(y) + vp.y;
    if (bx + half < 0 || by + half < 0 || bx - half >= dc.Target().Width() || by - half >= dc.Target().Height()) return;
    // A 7 pixel wide image has half = 3, so at x = 10 it covers 7 up to but not including 14, with
    // the point in the middle column.
    const kv::draw::Rect box{x - half, y - half, x - half + side, y - half + look.height};
    kv::draw::Bitmap picture;
    const Color key = kv::draw::Rgb(128, 128, 0);
    if (!picture.Create(side, look.height, key)) return;
    for (int py = 0; py < look.height; ++py)
        for (int px = 0; px < side; ++px) picture.SetPixel(px, py, static_cast<Color>(look.At(px, py)));
    const kv::draw::Rect src{0, 0, side, look.height};
    if (image == 8 || image == 11 || image == 12) {
        // 40 percent opacity: blend a copy of what lies under the handle.
        kv::draw::Bitmap under;
        if (!under.Create(side, look.height)) return;
        kv::draw::Device ud(under);
        // The copy is read straight from the target bitmap, so its source rectangle needs the
        // viewport origin; the temporary device starts at its own zero.
        ud.StretchBlt(src, &dc.Target(), {box.left + vp.x, box.top + vp.y, box.right + vp.x, box.bottom + vp.y});
        // The handle goes onto the copy first, so pixels in the key colour hold the background
        // there and blending them back leaves the target unchanged. The opacity below is 102 of
        // 255, which is 0.4.
        ud.TransparentStretch(src, &picture, src, key);
        dc.AlphaBlend(box, &under, src, 102);
        return;
    }
    dc.TransparentStretch(box, &picture, src, key);
}

std::vector<VxPatternEntry>& UnitPatterns() {
    static std::vector<VxPatternEntry> table = [] {
        auto brush = [](std::array<std::uint8_t, 8> rows) {
            VxPatternEntry e;
            e.kind = VxPatternEntry::Kind::Brush;
            e.rows = rows;
            return e;
        };
        std::array<std::uint8_t, 8> solid, horizontal, vertical, rising, falling, grid, cross;
        // The lines of each pattern are its cleared bits. Rising starts at 0xFE in row 0 and ends
        // at 0x7F in row 7, falling runs the other way, and cross clears both bits, giving 0x7E in
        // row 0. The casts drop the upper bits that the inversion sets.
        for (int y = 0; y < 8; ++y) {
            solid[y] = 0xFF;
            horizontal[y] = y == 0 ? 0x00 : 0xFF;
            vertical[y] = 0x7F;
            rising[y] = static_cast<std::uint8_t>(~(1u << y));
            falling[y] = static_cast<std::uint8_t>(~(0x80u >> y));
            grid[y] = y == 0 ? 0x00 : 0x7F;
            cross[y] = static_cast<std::uint8_t>(~((1u << y) | (0x80u >> y)));
        }
        // The position in this list is the pattern number, so the order must stay as it is, with
        // the blank entry first.
        return std::vector<VxPatternEntry>{VxPatternEntry{}, brush(solid),   brush(horizontal), brush(vertical),
                                           brush(rising),    brush(falling), brush(grid),       brush(cross)};
    }();
    return table;
}

namespace {

struct MarkerState {
    std::vector<VxMarkers::Marker> list;
    // Held without ownership: another Clear has to replace it before the document is destroyed.
    VxDocument* owner = nullptr;
    // Becomes true with the first VxMarkers::Clear and stays so; markers added earlier are
    // dropped.
    bool named = false;
};

MarkerState& Markers() {
    static MarkerState state;
    return state;
}

// The owner's window repaints the rectangle (x - 6, y - 6) .. (x + 7, y + 7) of a marker
// that comes or goes.
void InvalidateMarker(const MarkerState& m, const VxMarkers::Marker& marker) {
    if (m.owner != nullptr) m.owner->InvalidateClientRect({marker.x - 6, marker.y - 6, marker.x + 7, marker.y + 7}, true);
}

}  // namespace

void VxMarkers::Add(VxPoint point, int kind) {
    MarkerState& m = Markers();
    if (!m.named) return;
    // The position is rounded once and stored in client pixels, so scrolling or zooming later does
    // not move the marker.
    m.list.push_back({kind, RoundToInt(point.x), RoundToInt(point.y)});
    InvalidateMarker(m, m.list.back());
}

void VxMarkers::Clear(VxDocument* owner) {
    MarkerState& m = Markers();
    // The old markers are invalidated before the owner changes, since it is the previous owner's
    // window that still shows them.
    for (const Marker& marker : m.list) InvalidateMarker(m, marker);
    m.list.clear();
    m.owner = owner;
    m.named = true;
}

void VxMarkers::Draw(const VxDocument* document, kv::draw::Device& dc) {
    const MarkerState& m = Markers();
    // There is one list for all documents, so only the document named in the last Clear draws it.
    if (document == nullptr || document != m.owner) return;
    for (const Marker& marker : m.list) {
        // Marker kinds and handle images are numbered differently: kind 1 uses image 3, kind 3
        // image 2, kind 4 image 1, and other kinds image 0.
        const int image = marker.kind == 1 ? 3 : marker.kind == 3 ? 2 : marker.kind == 4 ? 1 : 0;
        DrawHandle(dc, marker.x, marker.y, image);
    }
}

const std::vector<VxMarkers::Marker>& VxMarkers::List() { return Markers().list; }
VxDocument* VxMarkers::Owner() { return Markers().owner; }

}  // namespace vx
