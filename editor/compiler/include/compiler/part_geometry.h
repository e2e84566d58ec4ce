// The rectangle of a part in its page slot.
#pragma once
#include <cstdint>

#include "pictures/screen_capture.h"

namespace vx {
class VxUnit;
}

namespace kv::compiler {

// Left, top, width and height of the unit, each truncated to whole pixels (0 for values
// no screen holds).
PictureRect UnitRectOf(const vx::VxUnit& unit);

// The bounding box of a part rotated by `angle` degrees about (xOrigin, yOrigin), with
// (left, top) its corner and w = width + 1, h = height + 1; every value truncated. The
// corner turns about the origin, then by the quarter the angle lies in (b the angle
// reduced into it):
//   0 < a <= 90     left cx - h sin b        top cy                 w cos b + h sin b   w sin b + h cos b
//   90 < a <= 180   cx - (h cos b + w sin b)  cy - h sin b          h cos b + w sin b   h sin b + w cos b
//   180 < a <= 270  cx - w cos b             cy - (w sin b + h cos b)  h sin b + w cos b   w sin b + h cos b
//   270 < a <= 360  cx                       cy - w cos b           w sin b + h cos b   h sin b + w cos b
// Angles outside (0, 360] are taken modulo 360.
PictureRect RotatedBounds(double left, double top, double width, double height, double angle, double xOrigin,
                          double yOrigin);

// The part's rectangle cut to end before the screen's last stored column and row: when
// left + width reaches W - 1, width becomes W - 1 - left (W, H the stored size), and so
// for the height.
PictureRect CutToScreen(PictureRect rect, int storedWidth, int storedHeight);

// The rectangle of a part's page slot and pictures on a screen of the stored size: the
// bounds of a rotated part, else the part's own rectangle (that of the nested bar unit
// BG0000 for a tank graph, kind 29) cut to the screen.
PictureRect PartPictureRect(const vx::VxUnit& unit, int32_t kind, int storedWidth, int storedHeight);

}  // namespace kv::compiler
