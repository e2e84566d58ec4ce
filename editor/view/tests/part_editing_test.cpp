// The rules of part insertion and editing: the box of a rotated part, the static text's
// font sizes, the drawing tools and the sheets' pages.
#include "view/part_editing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kv {
namespace {

// Expected corners come from turning the part's top-left corner about the centre, then stepping
// back by the box's extent on that side. At 90 degrees the corner (100, 50) lands on (130, 40);
// the turned part is 20 wide, so left is 130 - 20 = 110 and top stays 40.
TEST(RotatedPartBox, CornerOfTheBoxAroundTheTurnedPart) {
  // A 40 x 20 part at (100, 50) turned about its centre (120, 60).
  struct Case {
    const char* name;
    double angle;
    double left, top;
  };
  const double x = 100, y = 50, ox = 120, oy = 60, w = 40, h = 20;
  auto x1 = [&](double deg) {
    const double r = deg * 3.14159265359 / 180;
    return ox + (x - ox) * std::cos(r) - (y - oy) * std::sin(r);
  };
  auto y1 = [&](double deg) {
    const double r = deg * 3.14159265359 / 180;
    return oy + (x - ox) * std::sin(r) + (y - oy) * std::cos(r);
  };
  // The subtracted side changes with the quadrant, because a different corner of the part becomes
  // the leftmost or topmost one. Angles below 0 or from 360 up must give the same box as their
  // equivalent within one turn.
  for (const Case& c : {Case{"unrotated", 0, x, y}, Case{"90", 90, x1(90) - h, y1(90)},
                        Case{"180", 180, x1(180) - w, y1(180) - h}, Case{"minus 90 is 270", -90, x1(270), y1(270) - w},
                        Case{"450 is 90", 450, x1(90) - h, y1(90)}, Case{"360 is unrotated", 360, x, y}}) {
    const PartBox box = RotatedPartBox(x, y, ox, oy, w, h, c.angle);
    EXPECT_NEAR(box.left, c.left, 1e-6) << c.name;
    EXPECT_NEAR(box.top, c.top, 1e-6) << c.name;
    EXPECT_EQ(box.width, w) << c.name;  // the unrotated size
    EXPECT_EQ(box.height, h) << c.name;
  }
  // The quadrant formulas agree at their borders.
  const PartBox a = RotatedPartBox(x, y, ox, oy, w, h, 90.0);
  // A millionth of a degree moves the corner by less than 1e-6, so a difference above 1e-3 would
  // mean a jump between neighbouring formulas.
  const PartBox b = RotatedPartBox(x, y, ox, oy, w, h, 90.000001);
  EXPECT_NEAR(a.left, b.left, 1e-3);
  EXPECT_NEAR(a.top, b.top, 1e-3);
}

TEST(FontSizeFromIndex, ListAndFallback) {
  const int sizes[] = {7, 8, 9, 10, 12, 14, 16, 19, 20, 21, 24, 29, 32, 35, 48, 56, 64, 80, 96, 112, 128};
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(FontSizeFromIndex(i), sizes[i]) << i;
  // An index just below, just past or far beyond the list gives 24, the same size as index 10.
  for (int i : {-1, 21, 1000}) EXPECT_EQ(FontSizeFromIndex(i), 24) << i;
}

TEST(ShapeTools, ClassesPrefixesAndCommands) {
  // A set makes the comparison independent of the order in which the tools are listed.
  std::set<int> commands;
  for (const ShapeTool& t : ShapeTools()) {
    EXPECT_EQ(t.prefix.size(), 2u) << t.kind;
    commands.insert(t.command);
  }
  EXPECT_EQ(commands, (std::set<int>{15001, 15002, 15003, 15004, 15005, 15006, 15007, 15008, 15009}));
  // The assertion ends the test on null, before the lookups below dereference the result.
  ASSERT_NE(FindShapeTool(50), nullptr);
  EXPECT_EQ(FindShapeTool(50)->engineClass, u"Rect");
  EXPECT_TRUE(FindShapeTool(54)->closed);
  EXPECT_FALSE(FindShapeTool(61)->closed);
  EXPECT_EQ(FindShapeTool(61)->param, 8);
  // Kinds have gaps: 56 lies between 54 and 61 yet yields null, so callers need a null check.
  EXPECT_EQ(FindShapeTool(56), nullptr);
}

TEST(PartSheets, KindsWithAndWithoutSheet) {
  for (int32_t id : {100, 2000, 0, -3, 1000, 3000, 4999}) EXPECT_TRUE(IsNoPartUnit(id)) << id;
  // 999 and 5000 sit just outside the 1000 and 4999 checked above, pinning both borders.
  for (int32_t id : {1, 81, 999, 5000}) EXPECT_FALSE(IsNoPartUnit(id)) << id;
  for (int32_t kind : {8, 11, 18, 35, 49, 62, 69, 83, 1001}) EXPECT_EQ(FindPartSheet(kind), nullptr) << kind;
  const PartSheet* bit = FindPartSheet(1);
  ASSERT_NE(bit, nullptr);
  EXPECT_EQ(bit->title, "位按钮");
  // The page count is asserted first because back() on an empty list is undefined.
  ASSERT_EQ(bit->pages.size(), 4u);
  EXPECT_EQ(bit->pages.back().dialog, kVisibilityPageDialog);
  EXPECT_EQ(FindPartSheet(29)->title, "罐体图");
  EXPECT_EQ(FindPartSheet(31)->afterOk, AfterOk::kTrendGraphLook);
  EXPECT_EQ(FindPartSheet(78)->afterOk, AfterOk::kReplaceFromBuffer);
  const PartSheet* recipe = FindSettingsSheet(74);
  ASSERT_NE(recipe, nullptr);
  EXPECT_EQ(recipe->title, "配方");
  EXPECT_EQ(recipe->pages[1].caption, "数据项");
  EXPECT_EQ(FindSettingsSheet(71), nullptr);
}

}  // namespace
}  // namespace kv
