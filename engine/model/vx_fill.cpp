/*
 * Paints the inside of a unit: a gradient, a table pattern, a picture and the selection hatch, all
 * clipped to the unit's region. FillUnit is the way in; it either stores a plain gradient as kept
 * figures for repainting or paints directly through FillPattern. Gradient codes are split into
 * coloured bands computed in sheet coordinates and then taken to device pixels, while lower codes
 * index a table of brushes and tiles that PatternEntriesFrom builds from the library's pattern
 * table. The memo functions at the end count the memory of kept fills against one shared budget,
 * so an entry has to be charged once filled and released when dropped.
 */
#include "engine/model/vx_fill.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_geometry.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_resources.h"
#include "engine/model/vx_startup.h"

namespace vx {
namespace {

using kv::draw::Color;
using kv::draw::Point;
using kv::draw::PointF;
using Quad = std::array<PointF, 4>;

// a x b / c rounded half away from zero.
int MulDiv(int a, int b, int c) { return RoundToInt(static_cast<double>(a) * b / c); }

// Moves the points from sheet coordinates to device pixels, in place.
void ToDevice(const VxFillSpec& spec, PointF* points, int n) {
    // toClient wins over toDevice, and with neither set the points stay as they are. The transform
    // takes another point type, so points pass through a buffer of 16: the 13 points of an ellipse
    // go in one round, 20 points in rounds of 16 and 4.
    if (spec.toClient != nullptr) {
        VxPoint moved[16];
        for (int from = 0; from < n; from += 16) {
            const int count = std::min(16, n - from);
            for (int i = 0; i < count; ++i) moved[i] = {points[from + i].x, points[from + i].y};
            spec.toClient->Apply(moved, count);
            for (int i = 0; i < count; ++i) points[from + i] = {moved[i].x, moved[i].y};
        }
    } else if (spec.toDevice) {
        for (int i = 0; i < n; ++i) points[i] = spec.toDevice(points[i]);
    }
}

PointF ToDevice(const VxFillSpec& spec, PointF p) {
    ToDevice(spec, &p, 1);
    return p;
}

// Sizes in sheet units and pixels after the code's halving or doubling.
void GradientSizes(const VxFillSpec& spec, double& W, double& H, double& Wp, double& Hp) {
    W = spec.right - spec.left;
    H = spec.bottom - spec.top;
    // An infinite or NaN zoom counts as 1, since the pixel sizes made from it decide the number of
    // bands.
    const double zoom = std::isfinite(spec.zoom) ? spec.zoom : 1;
    Wp = W * zoom;
    Hp = H * zoom;
    // Gradients that run in from two opposite sides, or from all four, cover half the size per
    // side. The diagonal ones, 246 and 248, need double, because a slanted line reaches the far
    // corner only when its ends lie twice the width and height away. A 100 by 60 rectangle at zoom
    // 2 with code 246 gives W 200, H 120, Wp 400 and Hp 240.
    switch (spec.pattern) {
    case 241: W /= 2, H /= 2, Wp /= 2, Hp /= 2; break;
    case 243: W /= 2, Wp /= 2; break;
    case 245: H /= 2, Hp /= 2; break;
    case 246:
    case 248: W *= 2, H *= 2, Wp *= 2, Hp *= 2; break;
    default: break;
    }
}

// An ellipse inscribed in the rectangle as four Bezier segments (13 points).
std::vector<PointF> Ellipse(double l, double t, double r, double b) {
    const double k = 0.5522847498;
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    // One start point and three points for each of the four curves; the last point repeats the
    // first to close the outline.
    return {{r, cy},          {r, cy + k * ry}, {cx + k * rx, b}, {cx, b},          {cx - k * rx, b},
            {l, cy + k * ry}, {l, cy},          {l, cy - k * ry}, {cx - k * rx, t}, {cx, t},
            {cx + k * rx, t}, {r, cy - k * ry}, {r, cy}};
}

// The bands of a gradient, first to last, as figures in their colours: band quads with
// their corners rounded to device pixels, ellipse rings flattened.
void GradientFigures(const VxFillSpec& spec, kv::draw::ColoredFigures& figures) {
    const int n = GradientBandCount(spec);
    double W, H, Wp, Hp;
    GradientSizes(spec, W, H, Wp, Hp);
    figures.Clear();
    figures.overlapping = spec.pattern == 241 && spec.circle;  // rings inside rings; bands tile
    for (int k = 0; k < n; ++k) {
        const Color color = GradientBandColor(spec, k, n);
        if (spec.pattern == 241 && spec.circle) {
            // W and H are already halved, so ring k moves in by k steps on each side. For a square
            // of 100 at zoom 1 there are 50 rings one unit apart: ring 0 fills the whole width and
            // ring 49 is 2 units wide. Every ring is a full ellipse covering the middle of the one
            // before, so the order matters.
            const double w = W / n, h = H / n;
            std::vector<PointF> outline =
                Ellipse(spec.left + k * w, spec.top + k * h, spec.right - k * w, spec.bottom - k * h);
            kv::draw::Path path;
            // Converted before flattening, so the curve is broken into straight pieces at its size
            // on the device.
            ToDevice(spec, outline.data(), static_cast<int>(outline.size()));
            path.MoveTo(outline[0]);
            // The 13 points give curves starting at i = 1, 4, 7 and 10.
            for (std::size_t i = 1; i + 2 < outline.size(); i += 3)
                path.BezierTo(outline[i], outline[i + 1], outline[i + 2]);
            path.Flatten();
            figures.Add(path.Points().data(), static_cast<int>(path.Points().size()), color);
            continue;
        }
        for (const Quad& q : GradientBand(spec, k, n)) {
            PointF corners[4] = {q[0], q[1], q[2], q[3]};
            ToDevice(spec, corners, 4);
            // The end of band k and the start of band k + 1 come from the same expression, so they
            // round to the same pixels and neighbours meet without a gap or an overlap.
            for (PointF& c : corners) c = {double(RoundToInt(c.x)), double(RoundToInt(c.y))};
            figures.Add(corners, 4, color);
        }
    }
}

// The bands filled in one pass.
void FillGradient(kv::draw::Device& dc, const VxFillSpec& spec) {
    kv::draw::ColoredFigures figures;
    GradientFigures(spec, figures);
    dc.FillFigures(figures);
}

// Kept fills are for units of up to a screen or two; larger ones are painted afresh.
constexpr std::int64_t kMaxKeptPixels = 1 << 20;

// The bytes currently charged by all memo entries; only Release and Charge below change it. The
// budget starts at 64 MiB.
std::atomic<std::size_t> g_keptBytes{0};
std::atomic<std::size_t> g_keptBudget{std::size_t{64} << 20};

void FillTiles(kv::draw::Device& dc, const VxPatternEntry& entry, const kv::draw::Rect& target, Point origin) {
    const kv::draw::Rect& tile = entry.tileBounds;
    const int tw = tile.Width(), th = tile.Height();
    // An empty tile would divide by zero below and its loops would not advance.
    if (tw <= 0 || th <= 0 || !entry.paintTile) return;
    const Point saved = dc.ViewportOrigin();
    // The start is the last tile edge at or before the target's edge, also when the target lies
    // before the origin. With origin 10, tile width 16 and target left 3, floor(-7 / 16) is -1 and
    // x0 is -6; cutting toward zero would start at 10 and leave 3 to 9 bare.
    const long long x0 = origin.x + static_cast<long long>(tw) *
                                        static_cast<long long>(std::floor((target.left - origin.x) / double(tw)));
    const long long y0 = origin.y + static_cast<long long>(th) *
                                        static_cast<long long>(std::floor((target.top - origin.y) / double(th)));
    for (long long y = y0; y < target.bottom; y += th) {
        for (long long x = x0; x < target.right; x += tw) {
            // Taking off the tile's own left and top brings its corner to (x, y) wherever its
            // units lie on the sheet. Edge tiles run past the target, and only the clip already
            // set on the device cuts them.
            dc.SetViewportOrigin({static_cast<int>(saved.x + x - tile.left), static_cast<int>(saved.y + y - tile.top)});
            entry.paintTile(dc);
            dc.SetViewportOrigin(saved);
        }
    }
}

}  // namespace

int GradientBandCount(const VxFillSpec& spec) {
    double W, H, Wp, Hp;
    GradientSizes(spec, W, H, Wp, Hp);
    double size = spec.pattern == 242 || spec.pattern == 243   ? Wp
                  : spec.pattern == 244 || spec.pattern == 245 ? Hp
                                                               : std::max(Wp, Hp);
    // About one band for each device pixel along the run, so steps stay fine at any zoom up to
    // kMaxBands. At least one band keeps the divisions by n valid. Code 243 on a width of 100 at
    // zoom 2 gives 100 bands per side.
    return std::clamp(RoundToInt(size), 1, kMaxBands);
}

Color GradientBandColor(const VxFillSpec& spec, int k, int n) {
    const Color f = ResolveColor(spec.frontColor, true), b = ResolveColor(spec.backColor, true);
    using kv::draw::BlueOf, kv::draw::GreenOf, kv::draw::RedOf;
    // Band 0 has the pure front colour, and the last band, k = n - 1, stops one step short of the
    // back colour. From 0 to 255 in 4 bands a channel takes 0, 64, 128 and 191.
    return kv::draw::Rgb(RedOf(f) + MulDiv(RedOf(b) - RedOf(f), k, n),
                         GreenOf(f) + MulDiv(GreenOf(b) - GreenOf(f), k, n),
                         BlueOf(f) + MulDiv(BlueOf(b) - BlueOf(f), k, n));
}

std::vector<Quad> GradientBand(const VxFillSpec& spec, int k, int n) {
    double W, H, Wp, Hp;
    GradientSizes(spec, W, H, Wp, Hp);
    const double w = W / n, h = H / n, L = spec.left, T = spec.top, R = spec.right, B = spec.bottom;
    // a and c are the near and far edges of band k, counted in band widths from where the gradient
    // starts.
    const double a = k, c = k + 1;
    switch (spec.pattern) {
    case 242: return {{{{L + a * w, T}, {L + c * w, T}, {L + c * w, B}, {L + a * w, B}}}};
    case 243:
        return {{{{L + a * w, T}, {L + c * w, T}, {L + c * w, B}, {L + a * w, B}}},
                {{{R - a * w, T}, {R - c * w, T}, {R - c * w, B}, {R - a * w, B}}}};
    case 244: return {{{{L, T + a * h}, {R, T + a * h}, {R, T + c * h}, {L, T + c * h}}}};
    case 245:
        return {{{{L, T + a * h}, {R, T + a * h}, {R, T + c * h}, {L, T + c * h}}},
                {{{L, B - a * h}, {R, B - a * h}, {R, B - c * h}, {L, B - c * h}}}};
    // A strip between two parallel slanted lines, starting as a triangle in the top left corner.
    // With the doubled sizes later strips reach outside the rectangle, so the clip has to cut
    // them.
    case 246: return {{{{L + a * w, T}, {L, T + a * h}, {L, T + c * h}, {L + c * w, T}}}};
    case 247:
        // Two sets of strips start in opposite corners, top left and bottom right, and meet on the
        // diagonal between the other two. That is why the sizes are not doubled here.
        return {{{{L + a * w, T}, {L, T + a * h}, {L, T + c * h}, {L + c * w, T}}},
                {{{R - a * w, B}, {R, B - a * h}, {R, B - c * h}, {R - c * w, B}}}};
    case 248: return {{{{R - a * w, T}, {R, T + a * h}, {R, T + c * h}, {R - c * w, T}}}};
    case 249:
        return {{{{R - a * w, T}, {R, T + a * h}, {R, T + c * h}, {R - c * w, T}}},
                {{{L + a * w, B}, {L, B - a * h}, {L, B - c * h}, {L + c * w, B}}}};
    case 250:
        // Codes 250 to 253 draw an L of two quads per band, joined on a slanted edge. The first
        // band lies along two sides and the last ends in the opposite corner: 250 starts at the
        // right and bottom, 251 at the left and bottom, 252 at the top and right, 253 at the top
        // and left.
        return {{{{R - c * w, T}, {R - a * w, T}, {R - a * w, B - a * h}, {R - c * w, B - c * h}}},
                {{{L, B - c * h}, {R - c * w, B - c * h}, {R - a * w, B - a * h}, {L, B - a * h}}}};
    case 251:
        return {{{{L + a * w, T}, {L + c * w, T}, {L + c * w, B - c * h}, {L + a * w, B - a * h}}},
                {{{L + c * w, B - c * h}, {R, B - c * h}, {R, B - a * h}, {L + a * w, B - a * h}}}};
    case 252:
        return {{{{L, T + a * h}, {R - a * w, T + a * h}, {R - c * w, T + c * h}, {L, T + c * h}}},
                {{{R - c * w, T + c * h}, {R - a * w, T + a * h}, {R - a * w, B}, {R - c * w, B}}}};
    case 253:
        return {{{{L + a * w, T + a * h}, {R, T + a * h}, {R, T + c * h}, {L + c * w, T + c * h}}},
                {{{L + a * w, T + a * h}, {L + c * w, T + c * h}, {L + c * w, B}, {L + a * w, B}}}};
    case 241:
        // Four trapezoids form a frame that shrinks by one band per step; with the halved sizes
        // the last frame closes at the centre.
        return {{{{L + a * w, T + a * h}, {L + c * w, T + c * h}, {L + c * w, B - c * h}, {L + a * w, B - a * h}}},
                {{{L + a * w, T + a * h}, {R - a * w, T + a * h}, {R - c * w, T + c * h}, {L + c * w, T + c * h}}},
                {{{R - c * w, T + c * h}, {R - a * w, T + a * h}, {R - a * w, B - a * h}, {R - c * w, B - c * h}}},
                {{{L + c * w, B - c * h}, {R - c * w, B - c * h}, {R - a * w, B - a * h}, {L + a * w, B - a * h}}}};
    default: return {};
    }
}

void FillPattern(kv::draw::Device& dc, const VxFillSpec& spec, const std::vector<VxPatternEntry>& table,
                 Point sheetOrigin) {
    const int code = spec.pattern;
    if (code <= 0 || code > kLastGradient) return;
    kv::draw::Pen oldPen = dc.SelectPen(kv::draw::Pen::Null());
    if (code >= kFirstGradient) {
        FillGradient(dc, spec);
    } else if (code < static_cast<int>(table.size())) {
        // The code is the index into the table, so a code beyond the table's end paints nothing.
        const VxPatternEntry& entry = table[static_cast<std::size_t>(code)];
        const PointF corners[4] = {
            {spec.left, spec.top}, {spec.right, spec.top}, {spec.right, spec.bottom}, {spec.left, spec.bottom}};
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        // All four corners are converted because under a rotation any of them can be the
        // outermost. The target is the box around them, larger than a turned unit, which the clip
        // then trims.
        for (int i = 0; i < 4; ++i) {
            PointF d = ToDevice(spec, corners[i]);
            minX = i ? std::min(minX, d.x) : d.x;
            maxX = i ? std::max(maxX, d.x) : d.x;
            minY = i ? std::min(minY, d.y) : d.y;
            maxY = i ? std::max(maxY, d.y) : d.y;
        }
        const kv::draw::Rect target{RoundToInt(minX), RoundToInt(minY), RoundToInt(maxX), RoundToInt(maxY)};
        if (entry.kind == VxPatternEntry::Kind::Brush) {
            // The brush is built from the rows alone; its colours come from the device's text and
            // back colours, which are therefore set before the fill and put back after it.
            Color text = dc.SetTextColor(ResolveColor(spec.frontColor, true));
            Color bk = dc.SetBkColor(ResolveColor(spec.backColor, true));
            // Code 1 is the solid entry; the others follow the sheet so that neighbours line up.
            const Point oldOrigin = code == 1 ? Point{} : dc.SetBrushOrigin(sheetOrigin);
            dc.FillRect(target, kv::draw::Brush::Pattern(entry.rows));
            if (code != 1) dc.SetBrushOrigin(oldOrigin);
            dc.SetTextColor(text);
            dc.SetBkColor(bk);
        } else if (entry.kind == VxPatternEntry::Kind::Tile) {
            FillTiles(dc, entry, target, sheetOrigin);
        }
    }
    dc.SelectPen(oldPen);
}

Color ContrastColor(Color c, bool smallStep) {
    const int r = kv::draw::RedOf(c), g = kv::draw::GreenOf(c), b = kv::draw::BlueOf(c);
    const int top = std::max({r, g, b});
    const double v = top / 255.0;
    const double step = smallStep ? 0.2 : 0.5;
    // Bright colours get darker and dark ones brighter, so the new value stays between 0 and 1.
    // With the small step, (204, 100, 0) has the value 0.8, drops to 0.6 and becomes (153, 75, 0).
    const double nv = v > 0.5 ? v - step : v + step;
    // Black has no hue to keep and its value of 0 would be a divisor below, so it turns into a
    // grey: 51 in each channel with the small step.
    if (top == 0) {
        const int grey = RoundToInt(nv * 255);
        return kv::draw::Rgb(grey, grey, grey);
    }
    // Hue and saturation stay, so every channel scales with the value.
    const double f = nv / v;
    return kv::draw::Rgb(RoundToInt(r * f), RoundToInt(g * f), RoundToInt(b * f));
}

// Returns true only when the fill was stored in keep and painted from there. False covers both a
// fill painted directly and one where nothing was painted.
bool FillUnit(kv::draw::Device& dc, const VxFillSpec& spec, const kv::draw::Region* unitRegion, bool hasParent,
              VxPicture* picture, const VxPictureOwner* pictureOwner, const std::vector<VxPatternEntry>& table,
              Point sheetOrigin, const VxSelectionHatch& hatch, kv::draw::KeptFigures* keep) {
    const bool hasPicture = picture && !picture->IsEmpty();
    if (!hasPicture && (spec.pattern == 0 || spec.pattern > kLastGradient)) return false;
    // A unit with a parent but no region paints nothing; without a parent, a missing region means
    // no clip beyond the device's own.
    if (!unitRegion && hasParent) return false;
    // Only a plain gradient is kept. A picture or a hatch is painted on top of the pattern and
    // would not be part of the stored figures.
    if (keep != nullptr && !hasPicture && !hatch.on && spec.pattern >= kFirstGradient) {
        // The unit's region is the clip the bands are kept within; the device's own clip
        // applies as they are painted.
        kv::draw::Region within;
        if (unitRegion) {
            within = *unitRegion;
            const Point vp = dc.ViewportOrigin();
            // The region is relative to the viewport origin while clips are not, so it is shifted
            // before use, here and in the direct path below.
            within.Offset(vp.x, vp.y);
        }
        // Kept between calls on a thread so its storage can be reused; GradientFigures clears it
        // first.
        thread_local kv::draw::ColoredFigures figures;
        GradientFigures(spec, figures);
        // When the figures cannot be kept, control falls through to the direct painting below.
        if (dc.KeepFigures(figures, unitRegion ? &within : nullptr, *keep, kMaxKeptPixels)) {
            dc.PaintKept(*keep);
            return true;
        }
    }
    kv::draw::Pen oldPen = dc.SelectPen(kv::draw::Pen::Null());
    kv::draw::Region saved;
    const bool hadClip = dc.ClipRegion(saved);
    if (unitRegion) {
        kv::draw::Region clip = *unitRegion;
        const Point vp = dc.ViewportOrigin();
        clip.Offset(vp.x, vp.y);
        // Intersected with the clip already in force, so the unit cannot paint outside what the
        // caller allowed.
        if (hadClip) clip.Combine(saved, clip, kv::draw::CombineMode::And);
        dc.SelectClipRegion(&clip);
    }
    FillPattern(dc, spec, table, sheetOrigin);
    if (picture && pictureOwner) picture->Draw(dc, *pictureOwner);
    if (hatch.on && !picture) {
        VxFillSpec hatched = spec;
        hatched.pattern = hatch.pattern;
        hatched.frontColor = hatch.color;
        // A hatch with the same pattern and colour as the fill would not show at all, so it takes
        // a contrasting colour.
        if (hatch.pattern == spec.pattern && hatch.color == spec.frontColor)
            hatched.frontColor = static_cast<std::int32_t>(ContrastColor(ResolveColor(hatch.color, false)));
        FillPattern(dc, hatched, table, sheetOrigin);
    }
    // Without an earlier clip, null removes the one set here, so the next unit is not cut to this
    // unit's region.
    dc.SelectClipRegion(hadClip ? &saved : nullptr);
    dc.SelectPen(oldPen);
    return false;
}

namespace {

bool SameInfo(const VxPatternInfo& a, const VxPatternInfo& b) {
    return a.kind == b.kind && a.rows == b.rows && a.sheet == b.sheet;
}

// Paints every unit of a pattern sheet into the device's bitmap at its viewport origin and
// clip; the sheet shows for the duration even when it is hidden.
void PaintPatternSheet(VxSheet* sheet, kv::draw::Device& dc) {
    // A second graphics object on the same target does not share the device's state, so origin and
    // clip are copied. FillTiles places each tile by that origin, and without it the tiles would
    // not land in their places.
    VxGraphics g(dc.Target());
    g.SetViewportOrigin(dc.ViewportOrigin());
    kv::draw::Region clip;
    if (dc.ClipRegion(clip)) g.SelectClipRegion(&clip);
    const bool hidden = !sheet->IsVisible();
    if (hidden) sheet->StoreHidden(false);
    for (int i = 0; i < sheet->UnitCount(); ++i)
        if (VxUnit* unit = sheet->UnitAt(i)) unit->Paint(g);
    if (hidden) sheet->StoreHidden(true);
}

}  // namespace

// Entries keep the order of the table, and an info that is neither a brush nor a tile with a sheet
// still adds a default entry. Leaving one out would shift the codes after it.
std::vector<VxPatternEntry> PatternEntriesFrom(const std::vector<VxPatternInfo>& table) {
    std::vector<VxPatternEntry> out;
    out.reserve(table.size());
    for (const VxPatternInfo& info : table) {
        VxPatternEntry entry;
        if (info.kind == VxPatternInfo::Kind::Brush) {
            entry.kind = VxPatternEntry::Kind::Brush;
            entry.rows = info.rows;
        } else if (info.kind == VxPatternInfo::Kind::Tile && info.sheet) {
            entry.kind = VxPatternEntry::Kind::Tile;
            VxRect bounds;
            for (int i = 0; i < info.sheet->UnitCount(); ++i) {
                VxRect b;
                info.sheet->UnitAt(i)->GetBounds(b);
                // The tile is as large as the box around all units on the sheet, and this size
                // sets the spacing of the repeats.
                bounds.Union(b);
            }
            const VxIntRect r = bounds.ToIntRect();
            entry.tileBounds = {r.left, r.top, r.right, r.bottom};
            VxSheet* sheet = info.sheet;
            // Holds a plain pointer to the sheet, which must live as long as the entry is used for
            // painting.
            entry.paintTile = [sheet](kv::draw::Device& dc) { PaintPatternSheet(sheet, dc); };
        }
        out.push_back(std::move(entry));
    }
    return out;
}

const std::vector<VxPatternEntry>& LibraryPatterns(const std::vector<VxPatternEntry>& builtIn) {
    static std::vector<VxPatternInfo> seen;
    static std::vector<VxPatternEntry> entries;
    const std::vector<VxPatternInfo>& table = VxPatternTable();
    if (table.size() <= 1) return builtIn;
    // Entries are rebuilt only when the table differs from the copy seen last. The sizes are
    // compared first because std::equal reads as many items from seen as the table has. A rebuild
    // replaces the contents behind references returned earlier.
    if (table.size() != seen.size() || !std::equal(table.begin(), table.end(), seen.begin(), SameInfo)) {
        seen = table;
        entries = PatternEntriesFrom(table);
    }
    return entries;
}

VxFillMemo& VxFilledUnit::FillMemo() {
    // Made on first use, so a unit that never asks for a memo carries only the empty pointer.
    if (!fillMemo_) fillMemo_.reset(new VxFillMemo);
    return *fillMemo_;
}

void VxFillMemoDelete::operator()(VxFillMemo* memo) const { delete memo; }

void VxFillMemo::Entry::Release() {
    key = {};
    kept = kv::draw::KeptFigures{};
    valid = false;
    // Takes off exactly what this entry had added; with charged set to 0 afterwards, a second
    // Release changes nothing.
    g_keptBytes -= charged;
    charged = 0;
}

void VxFillMemo::Entry::Charge() {
    // Capacities count rather than sizes, since they are the memory actually held.
    const std::size_t bytes = key.capacity() * sizeof(double) + kept.rowAt.capacity() * sizeof(int) +
                              kept.runs.capacity() * sizeof(kept.runs[0]) + kept.pixels.capacity();
    // Only the difference is added, so charging again replaces the old amount. When an entry
    // shrinks from 1000 to 400 bytes the unsigned difference wraps, and the sum still comes out
    // 600 lower.
    g_keptBytes += bytes - charged;
    charged = bytes;
}

std::size_t VxFillMemoBytes() { return g_keptBytes; }

// Looks only at what is already charged, so the last fill let in can take the total over the
// budget. A budget of 0 never has room.
bool VxFillMemoHasRoom() { return g_keptBytes < g_keptBudget; }

// Returns the budget that held before, so a caller can put it back. Lowering it releases nothing
// that is already kept.
std::size_t VxSetFillMemoBudget(std::size_t bytes) { return g_keptBudget.exchange(bytes); }

}  // namespace vx
