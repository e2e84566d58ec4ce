// Painting and hit testing of lines: the fill of a closed figure, the stroke in the line's
// style, labels, the shadow, point handles, and the hit test of points, segments and the
// filled inside.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"

namespace vx {
namespace {

std::vector<kv::draw::PointF> ToPointsF(const std::vector<VxPoint>& points) {
    std::vector<kv::draw::PointF> out(points.size());
    for (size_t i = 0; i < points.size(); ++i) out[i] = {points[i].x, points[i].y};
    return out;
}

// The direction from a to b in degrees, [0, 360); near-vertical vectors give 90 or 270,
// equal points 0.
double Direction(VxPoint a, VxPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (std::fabs(dx) <= 0.0001) return dy > 0 ? 90 : dy < 0 ? 270 : 0;
    double d = std::atan(dy / dx) * 180 / kVxPi;
    if (dx < 0) d += 180;
    return NormalizeAngle(d);
}

using kv::draw::PointF;

double DirectionF(PointF a, PointF b) { return Direction({a.x, a.y}, {b.x, b.y}); }

PointF Along(PointF p, double degrees, double distance) {
    const double r = degrees * kVxPi / 180;
    return {p.x + distance * std::cos(r), p.y + distance * std::sin(r)};
}

// The point offset by e to the side of a segment of direction t.
PointF OffsetAt(PointF p, double t, double e) { return Along(p, t - 90, e); }

// Where the lines through a and b with the directions meet; false when parallel.
bool Meet(PointF a, double da, PointF b, double db, PointF& out) {
    auto slope = [](double d) { return std::clamp(std::tan(d * kVxPi / 180), -10000.0, 10000.0); };
    const double ka = slope(da), kb = slope(db);
    if (std::fabs(ka - kb) <= 0.0001) return false;
    const double x = (ka * a.x - kb * b.x + b.y - a.y) / (ka - kb);
    out = {x, a.y + ka * (x - a.x)};
    return true;
}

// Angles a and b point more than a right angle apart.
bool Opposed(double a, double b) {
    const double diff = std::fabs(a - b);
    return diff > 90 && diff < 270;
}

// One side of a double line: every point of the flattened path offset by e, two output
// points per input point, corners met by the offset segments (long spikes cut off).
void OffsetPath(const std::vector<PointF>& pts, const std::vector<uint8_t>& kinds, double e, std::vector<PointF>& out,
                std::vector<uint8_t>& outKinds) {
    const double ae = std::fabs(e);
    size_t s = 0;
    while (s < pts.size()) {
        size_t end = s;
        while (end + 1 < pts.size() && kinds[end + 1] != kPointMoveTo) ++end;
        const bool closed = (kinds[end] & kPointClose) != 0;
        const size_t count = end - s + 1;
        PointF previousOut{};
        for (size_t i = s; i <= end; ++i) {
            const PointF v = pts[i];
            PointF a = v, b = v;
            if (count == 1 || (closed && count == 2)) {
                // the point itself
            } else if (!closed && i == s) {
                a = b = OffsetAt(v, DirectionF(v, pts[i + 1]), e);
            } else if (!closed && i == end) {
                a = b = OffsetAt(v, DirectionF(pts[i - 1], v), e);
            } else {
                const PointF u = i == s ? pts[end] : pts[i - 1];
                const PointF w = i == end ? pts[s] : pts[i + 1];
                const double back = DirectionF(v, u), forth = DirectionF(v, w);
                const PointF incoming = i == s ? OffsetAt(pts[end], DirectionF(pts[end], v), e) : previousOut;
                const PointF outgoing = OffsetAt(w, forth, e);
                PointF x;
                if (!Meet(incoming, back, outgoing, forth, x)) {
                    a = b = Opposed(back, forth) ? OffsetAt(v, forth, e) : Along(v, back + 180, 3 * ae);
                } else if (std::hypot(x.x - v.x, x.y - v.y) > 2 * ae) {
                    const double m = DirectionF(v, x);
                    if (Opposed(m, back)) {
                        const PointF c = Along(v, m, 2 * ae);
                        if (!Meet(c, m - 90, incoming, back, a)) a = c;
                        if (!Meet(c, m - 90, outgoing, forth, b)) b = c;
                    } else if (Opposed(DirectionF(x, incoming), back) && Opposed(DirectionF(x, outgoing), forth)) {
                        a = b = outgoing;
                    } else {
                        a = b = x;
                    }
                } else {
                    a = b = x;
                }
            }
            out.push_back(a);
            outKinds.push_back(static_cast<uint8_t>(kinds[i] & ~kPointClose));
            out.push_back(b);
            outKinds.push_back(closed && i == end ? kPointLineTo | kPointClose : kPointLineTo);
            previousOut = b;
        }
        s = end + 1;
    }
    if (!outKinds.empty()) outKinds.front() = kPointMoveTo;
}

// The point at half the length of the open path (closing segments not counted) and the
// start of its segment; false for a path without length.
bool MiddleOfPath(const std::vector<PointF>& pts, const std::vector<uint8_t>& kinds, PointF& middle,
                  PointF& segmentStart) {
    double total = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        if (kinds[i] != kPointMoveTo) total += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    if (!(total > 0)) return false;
    double left = total / 2;
    for (size_t i = 1; i < pts.size(); ++i) {
        if (kinds[i] == kPointMoveTo) continue;
        const double len = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
        if (left <= len && len > 0) {
            const double t = left / len;
            segmentStart = pts[i - 1];
            middle = {pts[i - 1].x + t * (pts[i].x - pts[i - 1].x), pts[i - 1].y + t * (pts[i].y - pts[i - 1].y)};
            return true;
        }
        left -= len;
    }
    return false;
}

// A flattened path walked by distance: its segments in order, with the closing segment of
// every figure when the path's last point closes its figure. Segments without length are
// left out, as they have no direction.
class PathWalk {
public:
    PathWalk(const std::vector<PointF>& pts, const std::vector<uint8_t>& kinds) {
        const size_t n = std::min(pts.size(), kinds.size());
        const bool closes = n > 0 && (kinds[n - 1] & kPointClose) != 0;
        size_t figure = 0;
        for (size_t i = 1; i <= n; ++i) {
            if (i == n || (kinds[i] & ~kPointClose) == kPointMoveTo) {
                if (closes) Add(pts[i - 1], pts[figure]);
                figure = i;
            } else {
                Add(pts[i - 1], pts[i]);
            }
        }
    }
    double Length() const { return length_; }
    bool IsEmpty() const { return segments_.empty(); }
    // The point at distance d along the path and the direction of its segment (a unit
    // vector); a distance before the start lies on the first segment's extension. False
    // beyond the end.
    bool PointAt(double d, PointF& point, PointF& direction) const {
        if (segments_.empty() || !(d <= length_ + kEndSlack)) return false;
        auto it = std::lower_bound(segments_.begin(), segments_.end(), d,
                                   [](const Segment& s, double v) { return s.start + s.length < v; });
        if (it == segments_.end()) --it;
        direction = {(it->b.x - it->a.x) / it->length, (it->b.y - it->a.y) / it->length};
        const double t = d - it->start;
        point = {it->a.x + t * direction.x, it->a.y + t * direction.y};
        return true;
    }

private:
    // Rounding of the distances summed along a copy must not lose the copy that ends on
    // the path's end.
    static constexpr double kEndSlack = 1e-6;
    struct Segment {
        PointF a, b;
        double start, length;
    };
    void Add(PointF a, PointF b) {
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (!(len > 0) || !std::isfinite(len)) return;
        segments_.push_back({a, b, length_, len});
        length_ += len;
    }
    std::vector<Segment> segments_;
    double length_ = 0;
};

// Copies of a line icon along one path, at most: a bound on the time one paint may take
// for an icon far narrower than its path.
constexpr int kMaxBentCopies = 10000;

// Puts a decoration's origin on a local point of its line, turned to the direction unless
// it is NaN; applied directly, as decorations are on no sheet.
void PlaceDecoration(VxUnit* unit, VxPoint at, double direction) {
    if (!std::isnan(direction)) {
        VxChange turn(unit, kChangeAngle, 0, direction);
        unit->ApplyChange(turn);
    }
    VxChange move(unit, kChangeOffset, 0, at.x - unit->XOrigin(), at.y - unit->YOrigin());
    unit->ApplyChange(move);
    unit->InvalidateBoundsCache();
}

// Turns the arrow decoration along the end segment (from point `from` to point `end`) and
// puts its origin on the end point; null when the line has no such decoration.
VxUnit* PlaceArrow(VxLine& line, const char16_t* name, int from, int end) {
    VxUnit* arrow = line.GetDecoration(name);
    if (arrow == nullptr) return nullptr;
    const VxPoint tip = line.Points()[static_cast<size_t>(end)];
    PlaceDecoration(arrow, tip, Direction(line.Points()[static_cast<size_t>(from)], tip));
    return arrow;
}

// Set while a line paints as a shadow: the shadow is the figure alone, so labels and
// decorations (which keep their own colours) are left out. Painting runs on one thread.
bool shadowPass = false;

bool WithinBox(const VxPoint& p, VxIntPoint q) {
    return std::fabs(p.x - q.x) <= kVxHitTolerance && std::fabs(p.y - q.y) <= kVxHitTolerance;
}

}  // namespace

namespace {
// Set while an end is clipped: the peer's region is then built from its stored points, so
// that two lines linked at each other's centres do not clip each other without end.
bool clippingEnd = false;
// While a line paints its shadow, the units linked to it go along with the shadow: this
// is the shadow's offset in client pixels, by which their outlines count as moved when the
// ends are cut at them. The units themselves are left as they are.
PointF shadowShift{0, 0};
}  // namespace

bool VxLine::ClipLinkedEnd(int foot, VxPoint& end, VxPoint neighbour) {
    if (PointCount() < 2 || (foot != 0 && foot != 1) || clippingEnd) return false;
    for (int i = 0; i < LinkCount(); ++i) {
        if (LinkFoot(i) != foot) continue;
        VxUnit* peer = LinkedUnit(i);
        const int back = peer->IndexOfLink(this);
        if (back < 0 || peer->LinkFoot(back) != peer->LinkFootCount() - 1) continue;
        clippingEnd = true;
        kv::draw::PointF to{end.x - shadowShift.x, end.y - shadowShift.y}, cut;
        const bool found =
            NearestOutlinePoint(*peer, {neighbour.x - shadowShift.x, neighbour.y - shadowShift.y}, to, cut);
        clippingEnd = false;
        if (!found) return false;
        end = {cut.x + shadowShift.x, cut.y + shadowShift.y};
        return true;
    }
    return false;
}

std::vector<VxPoint> VxLine::DrawnClientPoints() {
    std::vector<VxPoint> client = points_;
    const int n = PointCount();
    LocalToClient(client.data(), n);
    if (n >= 2 && LinkCount() > 0) {
        ClipLinkedEnd(0, client[0], client[1]);
        ClipLinkedEnd(1, client[static_cast<size_t>(n - 1)], client[static_cast<size_t>(n - 2)]);
    }
    return client;
}

void VxLine::PaintContent(VxGraphics& dc) {
    if (points_.empty()) return;
    const int n = PointCount();
    if (n == 1) {
        const auto* sheet = dynamic_cast<const VxElement*>(parent_);
        if (document_ != nullptr && document_->IsDesign() && sheet != nullptr && sheet->IsSheet()) {
            VxPoint p = points_[0];
            LocalToClient(&p, 1);
            const int x = DeviceCoordinate(p.x), y = DeviceCoordinate(p.y);
            kv::draw::Pen old =
                dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, ResolveColor(lineColor_, false)));
            dc.MoveTo({x - 3, y - 3});
            dc.LineTo({x + 4, y + 4});
            dc.MoveTo({x + 3, y - 3});
            dc.LineTo({x - 4, y + 4});
            dc.SelectPen(old);
        }
        if (!shadowPass) VxFilledUnit::PaintContent(dc);
        return;
    }
    std::vector<VxPoint> client = DrawnClientPoints();
    if (n >= 3 && IsFilled()) FillUnitInside(dc, *this, false);
    // Arrows sit on the ends of open stroked lines, turned along the end segments; the
    // stroke stops where it enters them.
    VxUnit* arrows[2] = {nullptr, nullptr};
    if (lineType_ != 0 && (n == 2 || (pattern_ == 0 && picture_ == nullptr))) {
        auto place = [&](const char16_t* name, int from, int end) -> VxUnit* {
            VxUnit* arrow = PlaceArrow(*this, name, from, end);
            if (arrow == nullptr) return nullptr;
            const VxPoint a = client[static_cast<size_t>(from)], b = client[static_cast<size_t>(end)];
            kv::draw::PointF to{b.x, b.y}, cut;
            if (NearestOutlinePoint(*arrow, {a.x, a.y}, to, cut)) client[static_cast<size_t>(end)] = {cut.x, cut.y};
            return arrow;
        };
        if (startArrow_ != 0) arrows[0] = place(u"arrow1", 1, 0);
        if (endArrow_ != 0) arrows[1] = place(u"arrow2", n - 2, n - 1);
    }
    const std::vector<kv::draw::PointF> pts = ToPointsF(client);
    if (lineOffset_ == 0) StrokeUnitPath(dc, *this, pts.data(), kinds_.data(), n);
    if (!shadowPass && lineIconLocation_ == 1 && lineIcon_ != 0) PaintSegmentIcons(dc);
    // The icon bent along the path, the double line and the labels along the path work on
    // the drawn path with its curves flattened.
    const bool open = pattern_ == 0 && picture_ == nullptr;
    const bool bent = !shadowPass && lineIcon_ != 0 && (lineIconLocation_ == 0 || lineIconLocation_ == 2);
    const bool doubled = lineOffset_ != 0 && lineType_ != 0;
    const bool labelled = !shadowPass && open && LabelCount() > 0;
    kv::draw::Path flat;
    if ((bent || doubled || labelled) && flat.Append(pts.data(), kinds_.data(), n)) {
        flat.Flatten();
        if (bent) BendIcon(dc, flat);
        if (doubled) {
            // Both sides of a double line; the centre is not drawn.
            const double d =
                document_ != nullptr && document_->ZoomLineWidth() ? lineOffset_ * document_->Zoom() : lineOffset_;
            for (double e : {d, -d}) {
                std::vector<PointF> side;
                std::vector<uint8_t> sideKinds;
                OffsetPath(flat.Points(), flat.Kinds(), e, side, sideKinds);
                StrokeUnitPath(dc, *this, side.data(), sideKinds.data(), static_cast<int>(side.size()));
            }
        }
        if (labelled) PaintLabelsAlongPath(dc, flat);
    }
    if (shadowPass) return;
    for (VxUnit* arrow : arrows)
        if (arrow != nullptr) arrow->Paint(dc);
    if (document_ != nullptr && !document_->IsDesign() && document_->ShowSelection() && IsSelected()) {
        // The selection shows as the path stroked again in the selection line style.
        VxLineStyle style = UnitLineStyle(*this, dc.IsPrinting());
        style.lineType = SystemParams().selectionLineType;
        style.color = SystemParams().selectionLineColor;
        StrokePath(dc, style, pts.data(), kinds_.data(), n, false);
    }
    if (joinIcon_ != 0) PaintJoinIcons(dc);
    if (!open) VxFilledUnit::PaintContent(dc);  // a filled figure shows its labels in place
}

void VxLine::PaintSegmentIcons(VxGraphics& dc) {
    VxUnit* icon = GetDecoration(u"lineicon");
    if (icon == nullptr) return;
    const int n = PointCount();
    const bool filled = IsFilled();
    auto show = [&](VxPoint at, VxPoint toward) {
        PlaceDecoration(icon, at, Direction(at, toward));
        icon->Paint(dc);
    };
    int figureStart = 0;
    for (int i = 1; i < n; ++i) {
        const uint8_t kind = kinds_[static_cast<size_t>(i)] & ~kPointClose;
        int last = i;
        if (kind == kPointMoveTo) {
            figureStart = i;
            continue;
        }
        const VxPoint p0 = points_[static_cast<size_t>(i - 1)];
        if (kind == kPointBezier && i + 2 < n) {
            // One icon per curve, at its middle, along its tangent there.
            const VxPoint p1 = points_[static_cast<size_t>(i)], p2 = points_[static_cast<size_t>(i + 1)],
                          p3 = points_[static_cast<size_t>(i + 2)];
            const VxPoint mid{(p0.x + 3 * p1.x + 3 * p2.x + p3.x) / 8, (p0.y + 3 * p1.y + 3 * p2.y + p3.y) / 8};
            show(mid, {(p1.x + 2 * p2.x + p3.x) / 4, (p1.y + 2 * p2.y + p3.y) / 4});
            last = i + 2;
        } else {
            const VxPoint p = points_[static_cast<size_t>(i)];
            show({(p0.x + p.x) / 2, (p0.y + p.y) / 2}, p);
        }
        const bool endsFigure = last == n - 1 || kinds_[static_cast<size_t>(last + 1)] == kPointMoveTo;
        if (filled && endsFigure) {
            const VxPoint a = points_[static_cast<size_t>(last)], b = points_[static_cast<size_t>(figureStart)];
            const VxPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            PlaceDecoration(icon, mid, Direction(a, b));
            icon->Paint(dc);
        }
        i = last;
    }
}

template <class Visit>
void VxLine::ForEachJoinPlace(const Visit& visit) {
    VxUnit* icon = GetDecoration(u"joinicon");
    if (icon == nullptr) return;
    const int n = PointCount();
    auto show = [&](int i) {
        PlaceDecoration(icon, points_[static_cast<size_t>(i)], std::nan(""));
        visit(icon);
    };
    if (IsFilled() || n == 1) {
        if (n > 1) show(n - 1);
        show(0);
    }
    const std::vector<bool> control = ControlPoints();
    for (int i = 1; i < n - 1; ++i)
        if (!control[static_cast<size_t>(i)]) show(i);
}

void VxLine::PaintJoinIcons(VxGraphics& dc) {
    ForEachJoinPlace([&dc](VxUnit* icon) { icon->Paint(dc); });
}

void VxLine::BendIcon(VxGraphics& dc, const kv::draw::Path& flat) {
    VxUnit* icon = GetDecoration(u"lineicon");
    if (icon == nullptr) return;
    const PathWalk walk(flat.Points(), flat.Kinds());
    if (walk.IsEmpty()) return;
    // The icon's lines in the icon's frame: its own local coordinates, or for an element
    // the element's, each child's own turn applied.
    struct Piece {
        VxLine* line;
        std::vector<VxPoint> points;
    };
    std::vector<Piece> pieces;
    double xmin = HUGE_VAL, xmax = -HUGE_VAL;
    for (VxLine* line : DecorationLines(icon)) {
        if (line->PointCount() < 2) continue;
        Piece piece{line, line->Points()};
        if (line != icon)
            for (VxPoint& p : piece.points) {
                line->LocalToSheet(p);
                icon->SheetToLocal(p);
            }
        for (const VxPoint& p : piece.points) xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        pieces.push_back(std::move(piece));
    }
    if (pieces.empty() || !std::isfinite(xmin) || !std::isfinite(xmax)) return;
    // How one unit of the frame's x and y shows in client pixels (the zoom, or 1 for a
    // decoration of fixed size), and whether y turns clockwise from x there (not with the
    // y axis up).
    const VxPoint origin{icon->XOrigin(), icon->YOrigin()};
    VxPoint axes[3] = {origin, {origin.x + 1, origin.y}, {origin.x, origin.y + 1}};
    icon->LocalToClient(axes, 3);
    const double ux = axes[1].x - axes[0].x, uy = axes[1].y - axes[0].y;
    const double vx = axes[2].x - axes[0].x, vy = axes[2].y - axes[0].y;
    const double zoomX = std::hypot(ux, uy), zoomY = std::hypot(vx, vy);
    const double side = ux * vy - uy * vx >= 0 ? 1 : -1;
    if (!(zoomX > 0) || !std::isfinite(zoomX) || !std::isfinite(zoomY)) return;
    // A point's distance along the path grows with its x; its y stands off the path.
    const double width = (xmax - xmin) * zoomX;
    double start = (xmin - origin.x) * zoomX + (lineIconLocation_ == 0 ? walk.Length() / 2 : 0);
    std::vector<std::vector<PointF>> bent(pieces.size());
    for (int copy = 0; copy < kMaxBentCopies; ++copy) {
        // The walk stops at the first copy that would pass the end of the path.
        for (size_t k = 0; k < pieces.size(); ++k) {
            bent[k].clear();
            for (const VxPoint& p : pieces[k].points) {
                PointF at, along;
                if (!walk.PointAt(start + (p.x - xmin) * zoomX, at, along)) return;
                const double off = (p.y - origin.y) * zoomY * side;
                bent[k].push_back({at.x - along.y * off, at.y + along.x * off});
            }
        }
        for (size_t k = 0; k < pieces.size(); ++k) {
            const VxLine& line = *pieces[k].line;
            const int count = static_cast<int>(bent[k].size());
            if (line.IsFilled()) {
                int32_t mode = 0;
                line.GetFillMode(mode);
                const kv::draw::Region inside =
                    PathRegion(bent[k].data(), line.Kinds().data(), count,
                               mode == 1 ? kv::draw::FillMode::Winding : kv::draw::FillMode::Alternate);
                if (!inside.IsEmpty())
                    dc.FillRegion(inside, kv::draw::Brush::Solid(ResolveColor(line.LineColor(), false)));
            }
            StrokeUnitPath(dc, line, bent[k].data(), line.Kinds().data(), count);
        }
        if (lineIconLocation_ == 0 || !(width > 0)) return;
        start += width;
    }
}

void VxLine::PaintLabelsAlongPath(VxGraphics& dc, const kv::draw::Path& flat) {
    PointF middle, start;
    if (!MiddleOfPath(flat.Points(), flat.Kinds(), middle, start)) return;
    for (int i = 0; i < LabelCount(); ++i) {
        VxText* label = LabelAt(i);
        std::u16string text;
        if (label == nullptr || !label->IsShown() || (label->GetText(text), text.empty())) continue;
        // The label fits its text, turns about its centre along the segment (never upside
        // down) and stands beside the path by its alignment's row.
        VxChange autoSize(label, kChangeAutoSize, 1);
        label->ApplyChange(autoSize);
        label->InvalidateBoundsCache();
        label->SetOrigin((label->Left() + label->Right()) / 2, (label->Top() + label->Bottom()) / 2);
        int32_t border = 0, align = 5;
        label->GetBorderInterval(border);
        label->GetTextAlign(align);
        const double half = (label->Bottom() - label->Top()) / 2 + border;
        const double distance = ZoomLength(half);
        const double direction = DirectionF(start, middle);
        double angle = direction;
        if (angle > 90 && angle < 270) angle += 180;
        VxChange turn(label, kChangeAngle, 0,
                      (label->GetProtect() & kProtectNoRotate) != 0 ? 0 : NormalizeAngle(angle));
        label->ApplyChange(turn);
        PointF at = middle;
        if (align <= 3) at = OffsetAt(middle, direction, distance);
        else if (align >= 7) at = OffsetAt(middle, direction, -distance);
        VxPoint target{at.x, at.y};
        label->ClientToLocal(&target, 1);
        VxPoint origin{label->XOrigin(), label->YOrigin()};
        VxChange move(label, kChangeOffset, 0, target.x - origin.x, target.y - origin.y);
        label->ApplyChange(move);
        label->InvalidateBoundsCache();
        label->Paint(dc);
    }
}

bool VxLine::IntersectsRects(const VxIntRect* rects, int count) {
    const int n = PointCount();
    if (rects == nullptr || count <= 0 || n == 0) return false;
    if ((n == 1 || (n >= 3 && (pattern_ != 0 || picture_ != nullptr))) && VxUnit::IntersectsRects(rects, count))
        return true;
    std::vector<VxPoint> client = points_;
    LocalToClient(client.data(), n);
    for (int r = 0; r < count; ++r) {
        const VxIntRect& box = rects[r];
        // The segment cut to the rectangle's rows meets it when its x range there touches
        // the rectangle's.
        auto meets = [&box](double x1, double y1, double x2, double y2) {
            if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
            if (y2 < box.top || y1 > box.bottom) return false;
            double xa = x1, xb = x2;
            if (y2 != y1) {
                const double ta = std::max(0.0, (box.top - y1) / (y2 - y1));
                const double tb = std::min(1.0, (box.bottom - y1) / (y2 - y1));
                xa = x1 + ta * (x2 - x1);
                xb = x1 + tb * (x2 - x1);
            }
            return std::max(xa, xb) >= box.left && std::min(xa, xb) <= box.right;
        };
        if (n >= 2 && ForEachOutlineSegment(client.data(), kinds_.data(), n, meets) >= 0) return true;
    }
    return false;
}

VxRect VxLine::GetClientBounds() {
    if (cacheValid_) return CachedClientBounds();
    VxRect r = VxFilledUnit::GetClientBounds();
    const int n = PointCount();
    const auto* sheet = dynamic_cast<const VxElement*>(parent_);
    if (n == 1 && document_ != nullptr && document_->IsDesign() && sheet != nullptr && sheet->IsSheet()) {
        r.Inflate(3, 3);  // the x marker
    } else {
        if (lineOffset_ != 0 && lineType_ != 0) {
            const double d = 2 * std::fabs(lineOffset_) *
                             (document_ != nullptr && document_->ZoomLineWidth() ? document_->Zoom() : 1);
            r.Inflate(d, d);
        }
        if (n >= 2) {
            if (startArrow_ != 0)
                if (VxUnit* arrow = PlaceArrow(*this, u"arrow1", 1, 0)) r.Union(arrow->GetClientBounds());
            if (endArrow_ != 0)
                if (VxUnit* arrow = PlaceArrow(*this, u"arrow2", n - 2, n - 1)) r.Union(arrow->GetClientBounds());
        }
        if (lineIcon_ != 0)
            if (VxUnit* icon = GetDecoration(u"lineicon")) {
                const VxRect e = icon->GetClientBounds();
                r.Inflate(e.Width(), e.Height());
            }
    }
    if (joinIcon_ != 0) ForEachJoinPlace([&r](VxUnit* icon) { r.Union(icon->GetClientBounds()); });
    // Labels laid along the path may stand beside it by about two wide letters.
    double grow = 0, rise = 0;
    for (int i = 0; i < LabelCount(); ++i) {
        VxText* label = LabelAt(i);
        if (label == nullptr) continue;
        double w = 0, h = 0;
        label->MeasureText(u"WW", w, h);
        grow = std::max(grow, w), rise = std::max(rise, h);
    }
    r.Inflate(RoundToInt(grow), RoundToInt(rise));
    return CacheClientBounds(r);
}

// The figure alone in the shadow colour at the owner's shadow offset. The units linked to
// the line count as moved with it, so that its ends are cut at their moved outlines;
// nothing of it is recorded, and everything is as it was afterwards.
void VxLine::PaintShadow(VxUnit* owner, VxGraphics& dc) {
    if (owner == nullptr) return;
    const VxPoint d = ShadowOffsetIn(*owner, *this);
    VxPoint from{xOrigin_, yOrigin_}, to{xOrigin_ + d.x, yOrigin_ + d.y};
    LocalToClient(&from, 1);
    LocalToClient(&to, 1);
    shadowShift = {to.x - from.x, to.y - from.y};
    if (!std::isfinite(shadowShift.x) || !std::isfinite(shadowShift.y)) shadowShift = {0, 0};
    shadowPass = true;
    PaintShadowFigure(owner, dc, points_);
    shadowPass = false;
    shadowShift = {0, 0};
}

void VxLine::PaintHandles(VxGraphics& dc) {
    VxUnit::PaintHandles(dc);
    const int n = PointCount();
    if (n == 0 || !pointEdit_) return;
    std::vector<VxPoint> client = points_;
    LocalToClient(client.data(), n);
    const std::vector<bool> control = ControlPoints();
    const bool selected = IsSelected(), link = IsLinkLine(), edited = this == CurrentUnit();
    const int editedPoint = CurrentPointIndex();
    auto at = [&](int i) {
        return kv::draw::Point{DeviceCoordinate(client[static_cast<size_t>(i)].x),
                               DeviceCoordinate(client[static_cast<size_t>(i)].y)};
    };
    for (int i = 0; i < n; ++i) {
        int image;
        if (i == 0) {
            image = selected ? 9 : 11;
        } else if (i == n - 1) {
            image = selected ? 10 : 12;
        } else if (control[static_cast<size_t>(i)]) {
            // The control points beside the edited point, tied to it by a dotted line.
            if (!edited || std::abs(i - editedPoint) != 1 || editedPoint < 0 || editedPoint >= n) continue;
            const kv::draw::Pen old = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Dot, 1, 0));
            dc.MoveTo(at(i));
            dc.LineTo(at(editedPoint));
            dc.SelectPen(old);
            image = 8;
        } else if (link) {
            continue;
        } else {
            image = selected ? 4 : 8;
        }
        DrawHandle(dc, at(i).x, at(i).y, image);
    }
}

int VxLine::HitTest(VxIntPoint point) {
    if (document_ == nullptr) return 0;
    const int base = VxUnit::HitTest(point);
    if (base == 0) return 0;
    const bool edited = this == CurrentUnit();
    if (base != 1 && (IsSelected() || edited) && !pointEdit_) return base;
    const int n = PointCount();
    if (n == 0) return 0;
    const bool design = document_->IsDesign();
    if (design && pointEdit_ && (IsSelected() || edited || n == 1 || IsLinkLine())) {
        std::vector<VxPoint> client = points_;
        LocalToClient(client.data(), n);
        const std::vector<bool> control = ControlPoints();
        const int editedPoint = CurrentPointIndex();
        std::vector<int> order{0};
        if (n > 1) order.push_back(n - 1);
        for (int i = 1; i < n - 1; ++i) order.push_back(i);
        for (int i : order) {
            if (!WithinBox(client[static_cast<size_t>(i)], point)) continue;
            if (control[static_cast<size_t>(i)]) {
                // A control point is a handle only beside the edited point of the edited
                // line; on another line it ends the search.
                if (!edited) break;
                if (std::abs(i - editedPoint) != 1) continue;
            }
            if (n == 1) return 1;
            if (i == 0 || i == n - 1) {
                // A protected end may not leave the units the links hold it to.
                if ((GetProtect() & kProtectLinkedMove) != 0 && !CanMoveWithLinks()) return 0;
                return i == 0 ? 21 : 22;
            }
            return IsLinkLine() ? 1 : 23;
        }
    }
    if (n >= 3 && (pattern_ != 0 || picture_ != nullptr) && UnitContainsPoint(*this, point)) return 1;
    auto near = [point](double x1, double y1, double x2, double y2) { return SegmentMeetsBox(x1, y1, x2, y2, point); };
    const std::vector<VxPoint> drawn = DrawnClientPoints();
    if (n >= 2 && ForEachOutlineSegment(drawn.data(), kinds_.data(), n, near) >= 0) return 1;
    for (int i = 0; i < LabelCount(); ++i) {
        VxText* label = LabelAt(i);
        if (label != nullptr && label->IsShown() && label->HitTest(point) != 0) return 1;
    }
    // The peer centre of an end linked there stands for the end, which is drawn cut back.
    if (design && (IsSelected() || edited)) {
        for (int i = 0; i < LinkCount(); ++i) {
            const int foot = LinkFoot(i);
            if (foot != 0 && foot != 1) continue;
            VxUnit* peer = LinkedUnit(i);
            const int back = peer->IndexOfLink(this);
            if (back < 0 || peer->LinkFoot(back) != peer->LinkFootCount() - 1) continue;
            VxPoint centre;
            if (peer->GetLinkFootPoint(peer->LinkFoot(back), centre) && WithinBox(centre, point)) return 21 + foot;
        }
    }
    return 0;
}

}  // namespace vx
