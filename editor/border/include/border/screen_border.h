// The border units of a page: four locked "rect" units (Id 100) that every sheet carries.
// "Lock1" greys out everything right of the page and "Lock2" everything below it; "Lock3"
// and "Lock4" are white lines of no thickness along the bottom and right edges. The page's
// own width and height are read back from them: Left of "Lock4" and Top of "Lock3".
// Sheet 0's border units also carry the project records in their Description and Hint.
//
// W and H are the page's width and height as the screen table keeps them (pixels plus one:
// 801 x 481 for an 800 x 480 panel).
#pragma once
#include <array>
#include <string_view>

namespace vx {
class VxDocument;
class VxSheet;
class VxUnit;
}  // namespace vx

namespace kv::view {

inline constexpr int kBorderUnitId = 100;
inline constexpr double kBorderExtent = 100000;  // how far the grey bands reach
inline constexpr int kBorderGrey = 0x828282;
inline constexpr int kBorderWhite = 0xFFFFFF;

struct BorderRect {
  std::u16string_view name;
  double left, top, width, height;
};

// The four border units of a W x H page, in the order "Lock1" .. "Lock4".
std::array<BorderRect, 4> ScreenBorderRects(double w, double h);

// Adds to the sheet the border units it lacks (looked up by name), each with its place,
// look, lock, Id 100, select mode 1, name and tool tip off, as one undo step. Units that
// exist are left where they are. The number of units added.
int AddScreenBorder(vx::VxDocument& document, vx::VxSheet& sheet, double w, double h);

// Fits a page to a new size as one undo step: the border units move to the new edges and
// every other unit keeps its relative place and proportion (left and width times
// newW / oldW, top and height times newH / oldH). An old size of zero or less moves only
// the border units, as no proportion can be taken from it.
void ResizeScreen(vx::VxDocument& document, vx::VxSheet& sheet, double newW, double newH, double oldW,
                  double oldH);

}  // namespace kv::view
