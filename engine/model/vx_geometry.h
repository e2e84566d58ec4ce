// Points, rectangles and the small geometry helpers shared by units, lines and tools.
#pragma once

#include <cstdint>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

struct VxPoint {
    double x = 0;
    double y = 0;
};

struct VxIntPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Integer rectangle (left, top, right, bottom), as the window system keeps client areas.
struct VxIntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Rounds halves away from zero. Values outside the int32 range, NaN and infinities
// saturate to the nearest limit (NaN gives 0) instead of invoking undefined conversion.
int32_t RoundToInt(double x);

bool EqualIntRects(const VxIntRect& a, const VxIntRect& b);

// A rectangle of four doubles in the order left, top, right, bottom; not necessarily ordered.
struct VxRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    // Grows by the distances whatever the orientation: a positive distance always grows.
    void Inflate(double dx, double dy);
    void Normalize();
    // Half-open on both axes: min <= x < max.
    bool Contains(VxPoint p) const;
    bool Contains(double x, double y) const { return Contains(VxPoint{x, y}); }
    // Floor of left/top and ceiling of right/bottom: covers the double rectangle.
    VxIntRect ToIntRect() const;
    VxIntRect RoundToIntRect() const;
    // An all-zero rectangle takes the other one; otherwise both are taken normalized.
    void Union(const VxRect& other);
    bool IsAllZero() const { return left == 0.0 && top == 0.0 && right == 0.0 && bottom == 0.0; }
    bool IsFinite() const;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    // Bounding rectangle of n >= 1 points; n <= 0 gives the all-zero rectangle.
    static VxRect FromPoints(const VxPoint* points, int n);

    friend bool operator==(const VxRect&, const VxRect&) = default;
};

inline constexpr double kVxPi = 3.141592653589793;

// Direction of the vector from q to p in degrees in [0, 360), y axis pointing up.
double PointAngle(VxPoint p, VxPoint q);
double PointDistance(VxPoint p, VxPoint q);
VxPoint PointAtAngle(VxPoint p, double degrees, double distance);

// Walks a poly-line whose points carry kind bytes (6 starts a sub-path) from index by
// remaining; on true, result is the point reached. index, subpathStart and remaining are
// updated as the walk goes. False when the points run out.
bool PointAlongPath(const VxPoint* points, const uint8_t* kinds, int count, int& index,
                    int& subpathStart, double& remaining, bool closed, VxPoint& result);

inline bool IsFiniteValue(double v) { return v - v == 0.0; }

// Inline, as every bounds a unit takes is checked with it (a load reads many).
inline bool VxRect::IsFinite() const {
    return IsFiniteValue(left) && IsFiniteValue(top) && IsFiniteValue(right) && IsFiniteValue(bottom);
}

}  // namespace vx
VX_PUBLIC_END
