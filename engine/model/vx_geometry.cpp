// Rectangle helpers and free geometry functions.
#include "engine/model/vx_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

// Turns doubles into int32 values that saturate, combines and tests rectangles whose edges may
// come in either order, and finds points by angle and distance. PointAlongPath builds on the last
// group: PointDistance measures a segment, PointAngle gives its direction and PointAtAngle steps
// along it. This needs both angle functions to share one convention, degrees with 90 toward larger
// y. Nothing is stored here; a walk's position lives in the caller's variables.
int32_t RoundToInt(double x) {
    if (std::isnan(x)) return 0;
    // Truncating r toward zero gives at least the largest int exactly when r does, and at most
    // the smallest exactly when r does; between them the conversion truncates as trunc would.
    const double r = x < 0 ? x - 0.5 : x + 0.5;
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // 2.5 becomes 3.0 and gives 3; -2.5 becomes -3.0 and gives -3.
    return static_cast<int32_t>(r);
}

// Adds no half, because ToIntRect has already chosen the integer with floor or ceil.
static int32_t SaturatedInt(double r) {
    if (std::isnan(r)) return 0;
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

bool EqualIntRects(const VxIntRect& a, const VxIntRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void VxRect::Inflate(double dx, double dy) {
    // Each axis is handled by its own order: left 10 and right 4 with dx 1 become 11 and 3, so the
    // span grows from 6 to 8.
    if (left > right) {
        left += dx;
        right -= dx;
    } else {
        left -= dx;
        right += dx;
    }
    if (top > bottom) {
        top += dy;
        bottom -= dy;
    } else {
        top -= dy;
        bottom += dy;
    }
}

void VxRect::Normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

bool VxRect::Contains(VxPoint p) const {
    // The half-open test means a rectangle without width or height contains no point.
    return std::min(left, right) <= p.x && p.x < std::max(left, right) &&
           std::min(top, bottom) <= p.y && p.y < std::max(top, bottom);
}

VxIntRect VxRect::ToIntRect() const {
    return {SaturatedInt(std::floor(left)), SaturatedInt(std::floor(top)),
            SaturatedInt(std::ceil(right)), SaturatedInt(std::ceil(bottom))};
}

VxIntRect VxRect::RoundToIntRect() const {
    return {RoundToInt(left), RoundToInt(top), RoundToInt(right), RoundToInt(bottom)};
}

void VxRect::Union(const VxRect& other) {
    // Zero stands for "nothing collected yet", so the origin is not drawn into the result. The
    // other rectangle is copied as it is, even with reversed edges.
    if (IsAllZero()) {
        *this = other;
        return;
    }
    VxRect a = *this;
    VxRect b = other;
    a.Normalize();
    b.Normalize();
    left = std::min(a.left, b.left);
    top = std::min(a.top, b.top);
    right = std::max(a.right, b.right);
    bottom = std::max(a.bottom, b.bottom);
}

VxRect VxRect::FromPoints(const VxPoint* points, int n) {
    VxRect r;
    if (points == nullptr || n <= 0) return r;
    // Starts at the first point, not at zero, which would pull the origin in.
    r = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < n; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

double PointAngle(VxPoint p, VxPoint q) {
    // Nearly vertical vectors are settled here, which keeps the division below away from zero.
    if (std::fabs(p.x - q.x) <= 0.0001) {
        if (p.y < q.y) return 270;
        if (p.y > q.y) return 90;
        return 0;
    }
    double a = std::atan((p.y - q.y) / (p.x - q.x)) * 180.0 / kVxPi;
    // To the right, (1, -1) from the origin gives -45, then 315. A tiny negative angle can round
    // to 360 when 360 is added; the second loop brings it to 0.
    if (p.x > q.x) {
        while (a < 0) a += 360;
        while (a >= 360) a -= 360;
        return a;
    }
    // atan cannot tell opposite directions apart: (-1, 1) from the origin gives -45, and the half
    // turn makes it 135.
    return a + 180;
}

double PointDistance(VxPoint p, VxPoint q) { return std::hypot(p.x - q.x, p.y - q.y); }

VxPoint PointAtAngle(VxPoint p, double degrees, double distance) {
    double r = degrees * kVxPi / 180.0;
    return {p.x + distance * std::cos(r), p.y + distance * std::sin(r)};
}

bool PointAlongPath(const VxPoint* points, const uint8_t* kinds, int count, int& index,
                    int& subpathStart, double& remaining, bool closed, VxPoint& result) {
    if (points == nullptr || kinds == nullptr || count <= 0) return false;
    // Both bits must be set, so a line (2) or bezier (4) point does not start a sub-path; bezier
    // points are walked as corners.
    auto isMoveTo = [&](int i) { return (kinds[i] & 6) == 6; };
    while (index >= 0 && index < count) {
        // A walk that begins inside a sub-path relies on the caller's subpathStart for its closing
        // segment.
        if (isMoveTo(index)) subpathStart = index;
        int next = index + 1;
        bool endOfSubpath = next >= count || isMoveTo(next);
        int target = next;
        if (endOfSubpath) {
            if (closed) {
                target = subpathStart;
            } else if (next >= count) {
                return false;
            } else {
                // Open path: skip the gap to the next sub-path.
                index = next;
                subpathStart = next;
                continue;
            }
        }
        double length = PointDistance(points[index], points[target]);
        // With points (0,0), (10,0), (10,10) and remaining 15, the first segment uses 10 and the
        // result is (10,5). index stays 1 and remaining 5, measured from that point.
        if (remaining <= length) {
            double angle = PointAngle(points[target], points[index]);
            result = PointAtAngle(points[index], angle, remaining);
            return true;
        }
        remaining -= length;
        if (next >= count) return false;
        index = next;
    }
    return false;
}

}  // namespace vx
