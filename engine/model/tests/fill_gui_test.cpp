#include "engine/model/vx_fill.h"
#include "engine/model/vx_picture.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using kv::draw::Bitmap;
using kv::draw::Color;
using kv::draw::Device;
using kv::draw::Rgb;

constexpr std::int32_t kFront = 0x000000, kBack = 0xC86400;  // black to (0, 100, 200)
constexpr Color kPaper = Rgb(1, 2, 3);

VxFillSpec Spec(int pattern, double right, double bottom, double zoom = 1) {
  VxFillSpec s;
  s.pattern = pattern;
  s.frontColor = kFront;
  s.backColor = kBack;
  s.right = right;
  s.bottom = bottom;
  s.zoom = zoom;
  return s;
}

TEST(Fill, GradientBandCountsFollowThePixelSize) {
  struct Case {
    const char* name;
    VxFillSpec spec;
    int bands;
  };
  const Case cases[] = {
      {"left to right over 100", Spec(242, 100, 50), 100},
      {"top to bottom over 50", Spec(244, 100, 50), 50},
      {"both sides meet at the centre", Spec(243, 100, 50), 50},
      {"capped at 255", Spec(242, 1000, 10), 255},
      {"narrower than a pixel", Spec(242, 0.3, 10), 1},
      {"zoom counts", Spec(244, 10, 50, 2), 100},
      {"centre of a 100 x 40", Spec(241, 100, 40), 50},
      {"diagonal doubles", Spec(246, 100, 40), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GradientBandCount(c.spec), c.bands);
  }
  const VxFillSpec s = Spec(242, 100, 50);
  EXPECT_EQ(GradientBandColor(s, 0, 100), Rgb(0, 0, 0));
  EXPECT_EQ(GradientBandColor(s, 99, 100), Rgb(0, 99, 198));
}

TEST(Fill, GradientsPaintTheirBandShapes) {
  Bitmap bmp;
  bmp.Create(10, 10, kPaper);
  Device dc(bmp);
  FillPattern(dc, Spec(243, 10, 4), {}, {0, 0});
  // Both edges start at the front colour; the centre line is nearest the back colour.
  EXPECT_EQ(bmp.GetPixel(0, 1), Rgb(0, 0, 0));
  EXPECT_EQ(bmp.GetPixel(9, 1), Rgb(0, 0, 0));
  EXPECT_EQ(bmp.GetPixel(4, 1), GradientBandColor(Spec(243, 10, 4), 4, 5));
  EXPECT_EQ(bmp.GetPixel(5, 1), GradientBandColor(Spec(243, 10, 4), 4, 5));
  EXPECT_EQ(bmp.GetPixel(0, 5), kPaper);

  // Centre gradient: rectangular rings reach the corners, a circle leaves them.
  Bitmap rings, circle;
  rings.Create(20, 20, kPaper);
  circle.Create(20, 20, kPaper);
  {
    Device r(rings), c(circle);
    FillPattern(r, Spec(241, 20, 20), {}, {0, 0});
    VxFillSpec round = Spec(241, 20, 20);
    round.circle = true;
    FillPattern(c, round, {}, {0, 0});
  }
  EXPECT_EQ(rings.GetPixel(0, 0), Rgb(0, 0, 0));
  EXPECT_EQ(circle.GetPixel(0, 0), kPaper);
  EXPECT_EQ(circle.GetPixel(0, 10), Rgb(0, 0, 0));
  EXPECT_EQ(rings.GetPixel(10, 10), circle.GetPixel(10, 10));
  EXPECT_NE(rings.GetPixel(10, 10), Rgb(0, 0, 0));
}

TEST(Fill, BrushesAnchorAtTheSheetOriginAndTilesRepeat) {
  // A vertical line every 8 pixels: the set bit takes the back colour.
  VxPatternEntry lines;
  lines.kind = VxPatternEntry::Kind::Brush;
  lines.rows.fill(0x80);
  int painted = 0;
  VxPatternEntry tile;
  tile.kind = VxPatternEntry::Kind::Tile;
  tile.tileBounds = {10, 10, 14, 13};
  tile.paintTile = [&painted](Device& d) {
    ++painted;
    d.SetPixel({10, 10}, Rgb(255, 0, 0));
  };
  const std::vector<VxPatternEntry> table = {VxPatternEntry{}, lines, lines, tile};

  Bitmap bmp;
  bmp.Create(24, 12, kPaper);
  Device dc(bmp);
  VxFillSpec a = Spec(2, 5, 4), b = Spec(2, 16, 4);
  b.left = 5;
  FillPattern(dc, a, table, {0, 0});
  FillPattern(dc, b, table, {0, 0});
  const Color back = Rgb(0, 100, 200);
  EXPECT_EQ(bmp.GetPixel(0, 2), back);
  EXPECT_EQ(bmp.GetPixel(8, 2), back);  // continues across the common edge at x = 5
  EXPECT_EQ(bmp.GetPixel(5, 2), Rgb(0, 0, 0));
  EXPECT_EQ(bmp.GetPixel(17, 2), kPaper);

  // Tiles of 4 x 3 laid from the sheet origin: columns 0, 4, 8 and rows 3, 6, 9 meet 0..10 x 5..11.
  VxFillSpec t = Spec(3, 10, 11);
  t.top = 5;
  FillPattern(dc, t, table, {0, 0});
  EXPECT_EQ(painted, 3 * 3);
  EXPECT_EQ(bmp.GetPixel(4, 6), Rgb(255, 0, 0));
  EXPECT_EQ(bmp.GetPixel(8, 9), Rgb(255, 0, 0));

  // Codes without an entry, 0 and the picture codes draw nothing.
  Bitmap none;
  none.Create(4, 4, kPaper);
  Device nd(none);
  for (int code : {0, 4, 200, 254, 255}) FillPattern(nd, Spec(code, 4, 4), table, {0, 0});
  EXPECT_EQ(none.GetPixel(1, 1), kPaper);
}

TEST(Fill, UnitFillsAreClippedToTheRegionAndHatchedWhenSelected) {
  VxPatternEntry solid;
  solid.kind = VxPatternEntry::Kind::Brush;
  solid.rows.fill(0xFF);  // every bit takes the back colour
  VxPatternEntry vertical;
  vertical.kind = VxPatternEntry::Kind::Brush;
  vertical.rows.fill(0x7F);  // one column in the front colour
  const std::vector<VxPatternEntry> table = {VxPatternEntry{}, solid, vertical};
  const kv::draw::Region triangle = [] {
    const kv::draw::Point pts[] = {{0, 0}, {8, 0}, {0, 8}};
    return kv::draw::Region::FromPolygon(pts, 3, kv::draw::FillMode::Alternate);
  }();
  struct Case {
    const char* name;
    bool hasRegion, hasParent;
    VxSelectionHatch hatch;
    Color inside, outside, hatchColumn;
  };
  const Color back = Rgb(0, 100, 200);
  const Case cases[] = {
      {"clipped to the region", true, true, {}, back, kPaper, back},
      {"no region on a sheet child paints nothing", false, true, {}, kPaper, kPaper, kPaper},
      {"no region and no parent paints unclipped", false, false, {}, back, back, back},
      {"selected in run mode is hatched", true, true, {true, 2, 0xFF0000}, back, kPaper, Rgb(0, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bmp;
    bmp.Create(10, 10, kPaper);
    Device dc(bmp);
    FillUnit(dc, Spec(1, 8, 8), c.hasRegion ? &triangle : nullptr, c.hasParent, nullptr, nullptr,
             table, {0, 0}, c.hatch);
    EXPECT_EQ(bmp.GetPixel(1, 1), c.inside);
    EXPECT_EQ(bmp.GetPixel(6, 6), c.outside);
    EXPECT_EQ(bmp.GetPixel(0, 2), c.hatchColumn);
    kv::draw::Region clip;
    EXPECT_FALSE(dc.ClipRegion(clip));
  }
  // Pictures are drawn after the fill, in the same clip.
  Bitmap red;
  red.Create(2, 2, Rgb(255, 0, 0));
  VxPicture picture(red);
  VxPictureOwner owner;
  owner.pattern = 254;
  owner.right = owner.bottom = 8;
  Bitmap bmp;
  bmp.Create(10, 10, kPaper);
  Device dc(bmp);
  FillUnit(dc, Spec(254, 8, 8), &triangle, true, &picture, &owner, table, {0, 0});
  EXPECT_EQ(bmp.GetPixel(1, 1), Rgb(255, 0, 0));
  EXPECT_EQ(bmp.GetPixel(6, 6), kPaper);
  EXPECT_EQ(ContrastColor(Rgb(255, 0, 0)), Rgb(204, 0, 0));
  EXPECT_EQ(ContrastColor(Rgb(0, 0, 0)), Rgb(51, 51, 51));
}

}  // namespace
}  // namespace vx
