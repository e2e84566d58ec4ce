// Link lines: how a line's ends follow the units they are linked to (the end segment of a
// link line stays axis-parallel, a bezier end keeps its tangent), the orthogonal router
// that lays a link line around the units at its two ends while it is drawn, the cleanup
// of points that fall on one pixel, and the conversion of a route into curves.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_line.h"

namespace vx {

namespace {

uint8_t PlainKind(uint8_t kind) { return static_cast<uint8_t>(kind & ~kPointClose); }

bool IsFinitePoint(VxPoint p) { return IsFiniteValue(p.x) && IsFiniteValue(p.y); }

// Route sides of a rectangle; the side of a unit the route leaves or enters it by.
enum RouteSide { kSideNone = -1, kSideLeft = 0, kSideTop = 1, kSideRight = 2, kSideBottom = 3 };

// The side of rect nearest to p by the distances to the side midpoints (left, top, right,
// bottom on ties), or kSideNone when that is farther than the centre.
int NearestSide(const VxRect& r, VxPoint p) {
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const double d[4] = {std::fabs(p.y - cy) + std::fabs(p.x - r.left), std::fabs(p.x - cx) + std::fabs(p.y - r.top),
                         std::fabs(p.y - cy) + std::fabs(p.x - r.right),
                         std::fabs(p.x - cx) + std::fabs(p.y - r.bottom)};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (d[i] < d[best]) best = i;
    return d[best] <= std::fabs(p.y - cy) + std::fabs(p.x - cx) ? best : kSideNone;
}

// The side of the unit's own rectangle r by which a route from p towards q leaves it (all
// in the unit's unrotated coordinates); kSideNone when q lies inside or on r.
int UnitSide(const VxRect& r, VxPoint p, VxPoint q) {
    if (q.x >= r.left && q.x <= r.right && q.y >= r.top && q.y <= r.bottom) return kSideNone;
    if (p.y > r.top && p.y < r.bottom) {
        if (r.left != r.right) {
            if (p.x <= r.left) return kSideLeft;
            if (p.x >= r.right) return kSideRight;
        } else {
            if (p.x < r.left) return kSideLeft;
            if (p.x > r.right) return kSideRight;
            if (q.x < r.left) return kSideLeft;
            if (q.x > r.right) return kSideRight;
        }
    } else if (p.x > r.left && p.x < r.right) {
        if (r.top != r.bottom) {
            if (p.y <= r.top) return kSideTop;
            if (p.y >= r.bottom) return kSideBottom;
        } else {
            if (p.y < r.top) return kSideTop;
            if (p.y > r.bottom) return kSideBottom;
            if (q.y < r.top) return kSideTop;
            if (q.y > r.bottom) return kSideBottom;
        }
    }
    const int side = NearestSide(r, p);
    if (side != kSideNone) return side;
    const int other = NearestSide(r, q);
    return other != kSideNone ? other : kSideLeft;
}

// The mirror transforms that bring a pair of sides to a canonical case: X negates all x,
// Y all y, T swaps x and y.
enum Transform : char { kTransformX = 'X', kTransformY = 'Y', kTransformT = 'T' };

VxPoint Apply(char t, VxPoint p) {
    switch (t) {
    case kTransformX: return {-p.x, p.y};
    case kTransformY: return {p.x, -p.y};
    default: return {p.y, p.x};
    }
}

VxRect Apply(char t, const VxRect& r) {
    switch (t) {
    case kTransformX: return {-r.right, r.top, -r.left, r.bottom};
    case kTransformY: return {r.left, -r.bottom, r.right, -r.top};
    default: return {r.top, r.left, r.bottom, r.right};
    }
}

enum RouteCase { kCaseSame, kCaseOpposite, kCaseCorner };

struct CaseEntry {
    const char* transforms;
    RouteCase route;
};

// Rows: start side; columns: end side (left, top, right, bottom, in RouteSide order). In
// the canonical cases the route leaves S by its left side.
const CaseEntry kCases[4][4] = {
    // start left
    {{"", kCaseSame}, {"", kCaseCorner}, {"", kCaseOpposite}, {"Y", kCaseCorner}},
    // start top
    {{"T", kCaseCorner}, {"T", kCaseSame}, {"TY", kCaseCorner}, {"T", kCaseOpposite}},
    // start right
    {{"X", kCaseOpposite}, {"X", kCaseCorner}, {"X", kCaseSame}, {"XY", kCaseCorner}},
    // start bottom
    {{"YT", kCaseCorner}, {"TX", kCaseOpposite}, {"YTY", kCaseCorner}, {"TX", kCaseSame}},
};

// A route under construction: P, the interior points appended alternately with a new x
// (first, third, fifth) and a new y, then Q.
class RouteBuilder {
public:
    explicit RouteBuilder(VxPoint p) { points_.push_back(p); }
    void X(double x) { points_.push_back({x, points_.back().y}); }
    void Y(double y) { points_.push_back({points_.back().x, y}); }
    VxPoint& At(size_t i) { return points_[i]; }
    std::vector<VxPoint> Finish(VxPoint q) {
        points_.push_back(q);
        return std::move(points_);
    }

private:
    std::vector<VxPoint> points_;
};

// Both ends on left sides.
std::vector<VxPoint> RouteSameSide(VxPoint p, VxPoint q, const VxRect& s, const VxRect& e, double a) {
    RouteBuilder route(p);
    if (s.right < e.left && s.top <= q.y && q.y <= s.bottom) {
        route.X(s.left - a);
        route.Y(s.bottom - q.y > q.y - s.top ? s.top - a : s.bottom + a);
        route.X((e.left + s.right) / 2);
    } else if (s.left > e.right && e.top <= p.y && p.y <= e.bottom) {
        route.X((s.left + e.right) / 2);
        route.Y(e.bottom - p.y > p.y - e.top ? e.top - a : e.bottom + a);
        route.X(e.left - a);
    } else {
        route.X(std::min(s.left, e.left) - a);
    }
    route.Y(q.y);
    return route.Finish(q);
}

// Start on a left side, end on a right side.
std::vector<VxPoint> RouteOppositeSide(VxPoint p, VxPoint q, const VxRect& s, const VxRect& e, double a) {
    RouteBuilder route(p);
    if (s.left > e.right) {
        if (p.y != q.y) {
            route.X((s.left + e.right) / 2);
            route.Y(q.y);
        }
        return route.Finish(q);
    }
    route.X(s.left - a);
    if (s.bottom < e.top) {
        route.Y((s.bottom + e.top) / 2);
        route.X(e.right + a);
    } else if (s.top > e.bottom) {
        route.Y((s.top + e.bottom) / 2);
        route.X(e.right + a);
    } else {
        // The rectangles overlap vertically: around both, above or below.
        const double top = std::min(s.top, e.top), bottom = std::max(s.bottom, e.bottom);
        double y;
        if (bottom - p.y > p.y - top) {
            y = top - a;
            if (e.top < p.y) route.At(1).x = std::min(s.left, e.left) - a;
        } else {
            y = bottom + a;
            if (e.bottom > p.y) route.At(1).x = std::min(s.left, e.left) - a;
        }
        route.Y(y);
        route.X(std::fabs(y - p.y) < std::fabs(y - q.y) ? std::max(s.right, e.right) + a : e.right + a);
    }
    route.Y(q.y);
    return route.Finish(q);
}

// Start on a left side, end on a top side.
std::vector<VxPoint> RouteCornerSide(VxPoint p, VxPoint q, const VxRect& s, const VxRect& e, double a) {
    RouteBuilder route(p);
    if (s.left <= q.x) {
        if (s.bottom < e.top) {
            route.X(s.left - a);
            route.Y((e.top + s.bottom) / 2);
        } else {
            route.X(std::min(s.left, e.left) - a);
            route.Y(std::min(s.top, e.top) - a);
        }
    } else if (p.y < e.top) {
        // straight across, then down onto the end
    } else if (s.left > e.right) {
        route.X((s.left + e.right) / 2);
        route.Y(e.top - a);
    } else if (s.top > e.bottom) {
        route.X(s.left - a);
        route.Y((s.top + e.bottom) / 2);  // the middle of the gap between the units
        route.X(e.right + a);
        route.Y(e.top - a);
    } else if (p.y > e.bottom) {
        route.X(s.left - a);
        route.Y(s.bottom + a);
        route.X(std::max(s.right, e.right) + a);
        route.Y(std::min(s.top, e.top) - a);
    } else {
        route.X((s.left + q.x) / 2);
        route.Y(e.top - a);
    }
    route.X(q.x);
    return route.Finish(q);
}

// The side and rectangle of one end of a route in the line's local coordinates: the
// unit's rectangle and the side it is left by, or the end point itself and the side the
// direction between the ends gives.
struct RouteEnd {
    VxRect rect;
    int side = kSideNone;
};

}  // namespace

bool VxLine::IsFirstSegmentHorizontal(int n) const {
    const int segments = PointCount() - 1;
    if (segments <= 0) return true;
    int b = segments - 1;
    bool horizontal = true;
    for (int i = 0; i < segments; ++i) {
        const VxPoint a = points_[static_cast<size_t>(i)], c = points_[static_cast<size_t>(i + 1)];
        if (a.x == c.x && a.y != c.y) {
            b = i, horizontal = false;
            break;
        }
        if (a.y == c.y && a.x != c.x) {
            b = i, horizontal = true;
            break;
        }
    }
    const bool even = (std::abs(n - b) % 2) == 0;
    return horizontal == even;
}

void VxLine::MoveFoot(int foot, VxPoint point) {
    if (foot != 0 && foot != 1) {
        VxFilledUnit::MoveLinkFootTo(foot, point);
        return;
    }
    if (!IsFinitePoint(point)) return;
    ClientToLocal(&point, 1);
    if (!IsFinitePoint(point)) return;
    const int n = PointCount();
    int pos = foot == 0 ? 0 : n - 1;
    if (!IsLinkLine()) {
        // A curved end keeps its tangent: the control point beside it moves along.
        if (n >= 2) {
            const bool bezier = foot == 0 ? PlainKind(kinds_[1]) == kPointBezier
                                          : PlainKind(kinds_[static_cast<size_t>(pos)]) == kPointBezier;
            const int control = foot == 0 ? 1 : n - 2;
            if (bezier) {
                const VxPoint end = points_[static_cast<size_t>(pos)], c = points_[static_cast<size_t>(control)];
                MovePoint(control, c.x + point.x - end.x, c.y + point.y - end.y);
            }
        }
        MovePoint(pos, point.x, point.y);
        return;
    }
    if (n == 1) {
        MovePoint(0, point.x, point.y);
        return;
    }
    // A link line keeps its end segment axis-parallel: a straight one gains a corner.
    if (n == 2) {
        InsertPoint(2, points_[1].x, points_[1].y, kPointLineTo);
        if (foot == 1) pos = 2;
    }
    const bool h = IsFirstSegmentHorizontal(pos);
    MovePoint(pos, point.x, point.y);
    if (foot == 1) {
        const int k = PointCount() - 2;
        const VxPoint old = points_[static_cast<size_t>(k)];
        if (h) MovePoint(k, point.x, old.y);
        else MovePoint(k, old.x, point.y);
    } else {
        const VxPoint old = points_[1];
        if (h) MovePoint(1, old.x, point.y);
        else MovePoint(1, point.x, old.y);
    }
    RemoveCoincidentPoints();
}

void VxLine::RemoveCoincidentPoints() {
    if (PointCount() < 3) return;
    auto pixel = [this](int i) {
        VxPoint p = points_[static_cast<size_t>(i)];
        LocalToClient(&p, 1);
        return std::pair<int32_t, int32_t>{RoundToInt(p.x), RoundToInt(p.y)};
    };
    for (int b = 1; b < PointCount(); ++b) {
        if (pixel(b - 1) != pixel(b)) continue;
        const VxPoint d{points_[static_cast<size_t>(b - 1)].x - points_[static_cast<size_t>(b)].x,
                        points_[static_cast<size_t>(b - 1)].y - points_[static_cast<size_t>(b)].y};
        const int count = PointCount();
        if (d.x == 0 && d.y == 0 && count > 2) {
            // A doubled point of an alternating route: both copies go, so that their
            // neighbours line up.
            DeletePoint(b);
            if (b > 1 && b <= PointCount() - 1) {
                DeletePoint(b - 1);
                --b;
            }
            --b;
        } else if (b < count - 2) {
            if (b == 1) {
                DeletePoint(1);
                const VxPoint p = points_[1];
                MovePoint(1, p.x + d.x, p.y + d.y);
                b = 0;
            } else {
                DeletePoint(b - 1);
                DeletePoint(b - 1);
                const VxPoint p = points_[static_cast<size_t>(b - 1)];
                MovePoint(b - 1, p.x + d.x, p.y + d.y);
                b -= 2;
            }
        }
        if (PointCount() < 3) break;
    }
}

void VxLine::ReplacePoints(const std::vector<VxPoint>& points, const std::vector<uint8_t>& kinds) {
    if (points.empty() || points.size() != kinds.size() || points.size() > static_cast<size_t>(kVxMaxLinePoints))
        return;
    const int n = static_cast<int>(points.size());
    if (n != PointCount()) SetPointCount(n);
    for (int i = 0; i < n && i < PointCount(); ++i) {
        const VxPoint p = points[static_cast<size_t>(i)];
        if (p.x != points_[static_cast<size_t>(i)].x || p.y != points_[static_cast<size_t>(i)].y)
            MovePoint(i, p.x, p.y);
        const uint8_t kind = i == 0 ? static_cast<uint8_t>(kPointMoveTo) : kinds[static_cast<size_t>(i)];
        if (kinds_[static_cast<size_t>(i)] != kind) SetPointKind(i, kind);
    }
}

void VxLine::Route(VxUnit* startUnit, VxUnit* endUnit) {
    const int count = PointCount();
    if (count < 2) return;
    const VxPoint p = points_.front(), q = points_.back();
    if (!IsFinitePoint(p) || !IsFinitePoint(q)) return;
    const double zoom = document_ != nullptr ? document_->Zoom() : 1.0;
    const double a = 20 / (zoom > 0 && IsFiniteValue(zoom) ? zoom : 1.0);

    // One end: the unit's rectangle and side when it has one, else the point itself.
    auto end = [this](VxUnit* unit, VxPoint self, VxPoint other) {
        RouteEnd out;
        out.rect = {self.x, self.y, self.x, self.y};
        if (unit == nullptr) return out;
        VxPoint own[2] = {self, other};
        LocalToClient(own, 2);
        unit->ClientToLocal(own, 2);
        const VxRect r{unit->Left(), unit->Top(), unit->Right(), unit->Bottom()};
        const int side = UnitSide(r, own[0], own[1]);
        if (side == kSideNone) return out;
        VxPoint corners[4];
        unit->GetCorners(corners);
        unit->LocalToClient(corners, 4);
        ClientToLocal(corners, 4);
        out.rect = VxRect::FromPoints(corners, 4);
        // The side as it lies on the turned unit: its outward direction taken into the
        // line's coordinates.
        static const VxPoint kOutward[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
        const VxPoint c = unit->GetCenter();
        VxPoint dir[2] = {c, {c.x + kOutward[side].x, c.y + kOutward[side].y}};
        unit->LocalToClient(dir, 2);
        ClientToLocal(dir, 2);
        const double dx = dir[1].x - dir[0].x, dy = dir[1].y - dir[0].y;
        if (!IsFiniteValue(dx) || !IsFiniteValue(dy)) return out;
        out.side =
            std::fabs(dx) >= std::fabs(dy) ? (dx < 0 ? kSideLeft : kSideRight) : (dy < 0 ? kSideTop : kSideBottom);
        return out;
    };
    RouteEnd s = end(startUnit, p, q), e = end(endUnit, q, p);
    const double dx = q.x - p.x, dy = q.y - p.y;
    const bool across = std::fabs(dy) <= std::fabs(dx);
    if (s.side == kSideNone) {
        s.rect = {p.x, p.y, p.x, p.y};
        s.side = across ? (p.x < q.x ? kSideRight : kSideLeft) : (p.y < q.y ? kSideBottom : kSideTop);
    }
    if (e.side == kSideNone) {
        e.rect = {q.x, q.y, q.x, q.y};
        e.side = across ? (p.x < q.x ? kSideLeft : kSideRight) : (p.y < q.y ? kSideTop : kSideBottom);
    }

    const CaseEntry& entry = kCases[s.side][e.side];
    const std::string_view transforms(entry.transforms);
    VxPoint tp = p, tq = q;
    VxRect ts = s.rect, te = e.rect;
    for (char t : transforms) {
        tp = Apply(t, tp), tq = Apply(t, tq);
        ts = Apply(t, ts), te = Apply(t, te);
    }
    std::vector<VxPoint> route = entry.route == kCaseSame       ? RouteSameSide(tp, tq, ts, te, a)
                                 : entry.route == kCaseOpposite ? RouteOppositeSide(tp, tq, ts, te, a)
                                                                : RouteCornerSide(tp, tq, ts, te, a);
    for (VxPoint& point : route)
        for (auto t = transforms.rbegin(); t != transforms.rend(); ++t) point = Apply(*t, point);
    // The ends stay exactly as they were.
    route.front() = p;
    route.back() = q;
    std::vector<uint8_t> kinds(route.size(), kPointLineTo);
    kinds.front() = kPointMoveTo;
    ReplacePoints(route, kinds);
}

void VxLine::CurveRoute() {
    const int c = PointCount();
    if (c < 3 || c > 7) {
        if (c == 2 && kinds_[1] != kPointLineTo) SetPointKind(1, kPointLineTo);
        return;
    }
    const std::vector<VxPoint> r = points_;
    auto mid = [](VxPoint a, VxPoint b) { return VxPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    std::vector<VxPoint> curve;
    switch (c) {
    case 3: curve = {r[0], r[1], r[1], r[2]}; break;
    case 4: curve = r; break;
    case 5: curve = {r[0], r[1], r[2], mid(r[2], r[3]), r[3], r[3], r[4]}; break;
    case 6: curve = {r[0], r[1], r[2], mid(r[2], r[3]), r[3], r[4], r[5]}; break;
    // Seven points go on as five and six do: a middle after each pair of corners.
    default: curve = {r[0], r[1], r[2], mid(r[2], r[3]), r[3], r[4], mid(r[4], r[5]), r[5], r[5], r[6]}; break;
    }
    std::vector<uint8_t> kinds(curve.size(), kPointBezier);
    kinds.front() = kPointMoveTo;
    ReplacePoints(curve, kinds);
}

}  // namespace vx
