// Part rectangles for the page slots.
#include "compiler/part_geometry.h"

#include <cmath>
#include <limits>

#include "engine/api/model.h"

namespace kv::compiler {

namespace {

// Converting a double outside the int range is undefined, so large values are clamped: 3e9 gives
// the largest int, NaN and infinities give 0, and -2.7 gives -2.
int Truncate(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(v);
}

// Unlike Truncate, a value out of range becomes 0 and is not clamped; NaN fails both comparisons
// and also gives 0.
int Whole(double v) { return v > -1e9 && v < 1e9 ? int(v) : 0; }

}  // namespace

PictureRect UnitRectOf(const vx::VxUnit& unit) {
  double l = 0, t = 0, w = 0, h = 0;
  unit.get_Left(l);
  unit.get_Top(t);
  unit.get_Width(w);
  unit.get_Height(h);
  return {Whole(l), Whole(t), Whole(w), Whole(h)};
}

// Turns the top left corner about the origin, then extends the box from that corner according to
// the quadrant of the angle. For a 99 by 49 part at 90 degrees, w is 100 and h is 50, so the box
// is about 50 wide and 100 high before truncation.
PictureRect RotatedBounds(double left, double top, double width, double height, double angle, double xOrigin,
                          double yOrigin) {
  constexpr double kPi = 3.14159265359;
  double a = std::fmod(angle, 360.0);
  // Brings the angle above 0 and up to 360: -90 becomes 270, and 0 becomes 360, which the last
  // branch handles as no rotation.
  if (a <= 0) a += 360.0;
  const double r = a * kPi / 180.0;
  const double cx = xOrigin + (left - xOrigin) * std::cos(r) - (top - yOrigin) * std::sin(r);
  const double cy = yOrigin + (left - xOrigin) * std::sin(r) + (top - yOrigin) * std::cos(r);
  const double w = width + 1, h = height + 1;
  double l, t, rw, rh;
  if (a <= 90) {
    const double b = a * kPi / 180.0, s = std::sin(b), c = std::cos(b);
    l = cx - h * s, t = cy, rw = w * c + h * s, rh = w * s + h * c;
  } else if (a <= 180) {
    const double b = (a - 90) * kPi / 180.0, s = std::sin(b), c = std::cos(b);
    l = cx - (h * c + w * s), t = cy - h * s, rw = h * c + w * s, rh = h * s + w * c;
  } else if (a <= 270) {
    const double b = (a - 180) * kPi / 180.0, s = std::sin(b), c = std::cos(b);
    l = cx - w * c, t = cy - (w * s + h * c), rw = h * s + w * c, rh = w * s + h * c;
  } else {
    const double b = (a - 270) * kPi / 180.0, s = std::sin(b), c = std::cos(b);
    l = cx, t = cy - w * c, rw = w * s + h * c, rh = h * s + w * c;
  }
  return {Truncate(l), Truncate(t), Truncate(rw), Truncate(rh)};
}

PictureRect CutToScreen(PictureRect rect, int storedWidth, int storedHeight) {
  // With left 700, width 150 and a stored width of 800, 850 passes 799 and the width becomes 99.
  // The sum is taken in 64 bits so that it cannot overflow.
  if (int64_t(rect.left) + rect.width >= int64_t(storedWidth) - 1) rect.width = storedWidth - 1 - rect.left;
  if (int64_t(rect.top) + rect.height >= int64_t(storedHeight) - 1) rect.height = storedHeight - 1 - rect.top;
  return rect;
}

PictureRect PartPictureRect(const vx::VxUnit& unit, int32_t kind, int storedWidth, int storedHeight) {
  double angle = 0;
  unit.get_Angle(angle);
  // A rotated part returns here, so its bounds are not cut to the screen.
  if (angle != 0) {
    double l = 0, t = 0, w = 0, h = 0, ox = 0, oy = 0;
    unit.get_Left(l), unit.get_Top(t), unit.get_Width(w), unit.get_Height(h);
    unit.get_XOrigin(ox), unit.get_YOrigin(oy);
    return RotatedBounds(l, t, w, h, angle, ox, oy);
  }
  const vx::VxUnit* background = nullptr;
  // The class test guards the cast to VxElement. If the nested unit is not found, the part's own
  // rectangle is used.
  if (kind == 29 && unit.ClassId() == vx::kClassElement)
    background = static_cast<const vx::VxElement&>(unit).UnitByName(u"BG0000");
  return CutToScreen(UnitRectOf(background != nullptr ? *background : unit), storedWidth, storedHeight);
}

}  // namespace kv::compiler
