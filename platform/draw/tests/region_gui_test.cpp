// Paths, their flattening, regions with both fill modes, combining, hit tests and clipping.
#include <gtest/gtest.h>

#include <cmath>

#include "draw_support.h"
#include "platform/draw/draw.h"

namespace kv::draw {
namespace {

using test::CountPixels;
using test::kBlack;
using test::kRed;
using test::kWhite;
using test::RowPattern;


// A five-pointed star drawn in one stroke: its centre pentagon is crossed twice.
std::vector<Point> Star() {
  std::vector<Point> pts;
  for (int i = 0; i < 5; ++i) {
    // Each step turns 144 degrees, so the stroke skips one tip each time and the edges cross. The
    // start at -90 degrees puts the first point at the top, (50, 10), since y grows downwards; the
    // second is (74, 82).
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    pts.push_back({static_cast<int>(std::lround(50 + 40 * std::cos(a))),
                   static_cast<int>(std::lround(50 + 40 * std::sin(a)))});
  }
  return pts;
}

TEST(Path, AppendChecksPointKinds) {
  const PointF pts[7] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  struct Case {
    const char* name;
    // The kinds are 6 for a move, 2 for a line and 4 for a Bezier point, with 1 added to close the
    // figure.
    std::vector<std::uint8_t> kinds;
    bool ok;
  } cases[] = {
      {"move, line, line-and-close", {6, 2, 3}, true},
      {"move, one Bezier closed", {6, 4, 4, 5}, true},
      {"two figures", {6, 2, 6, 2, 4, 4, 4}, true},
      {"starts with a line", {2, 2, 2}, false},
      {"Bezier cut short", {6, 4, 4}, false},
      {"close bit inside a Bezier", {6, 5, 4, 4}, false},
      {"unknown kind", {6, 8}, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    Path p;
    EXPECT_EQ(p.Append(pts, c.kinds.data(), int(c.kinds.size())), c.ok) << c.name;
    // A refused call must add nothing, not even the valid points before the bad kind, so the path
    // stays empty.
    EXPECT_EQ(p.Points().size(), c.ok ? c.kinds.size() : 0u) << c.name;
  }
  Path p;
  EXPECT_FALSE(p.Append(static_cast<const PointF*>(nullptr), nullptr, 3));
  const PointF bad[2] = {{0, 0}, {std::nan(""), 1}};
  const std::uint8_t line[2] = {kPtMoveTo, kPtLineTo};
  EXPECT_FALSE(p.Append(bad, line, 2));
  p.MoveTo({0, 0});
  p.LineTo({INFINITY, 0});
  // The move is kept and the line to infinity is dropped, which leaves one point.
  EXPECT_EQ(p.Points().size(), 1u);
}

TEST(Path, FlattenKeepsEndsAndStaysNearTheCurve) {
  Path p;
  p.MoveTo({0, 0});
  p.BezierTo({0, 100}, {100, 100}, {100, 0});
  p.CloseFigure();
  p.Flatten();
  const auto& pts = p.Points();
  const auto& kinds = p.Kinds();
  ASSERT_GT(pts.size(), 8u);
  EXPECT_EQ(kinds.front(), kPtMoveTo);
  EXPECT_EQ(pts.back(), (PointF{100, 0}));
  EXPECT_EQ(kinds.back(), kPtLineTo | kPtCloseFigure);
  // Flattening must leave no Bezier kinds behind; the close bit is masked off because the last
  // point carries it.
  for (size_t i = 1; i < kinds.size(); ++i) EXPECT_EQ(kinds[i] & ~kPtCloseFigure, kPtLineTo);
  // The curve's peak is at t = 0.5: y = 75.
  double maxY = 0;
  for (const PointF& q : pts) maxY = std::max(maxY, q.y);
  // Each of the two middle control points weighs 3/8 at t = 0.5, so y = 37.5 + 37.5; the highest
  // flattened point may miss this by no more than 0.3.
  EXPECT_NEAR(maxY, 75, 0.3);
}

TEST(Region, StarFillModes) {
  const std::vector<Point> star = Star();
  const Region alt = Region::FromPolygon(star.data(), 5, FillMode::Alternate);
  const Region win = Region::FromPolygon(star.data(), 5, FillMode::Winding);
  const Point centre{50, 50}, tip{50, 14}, outside{5, 5};
  // The outline winds twice round the centre: an even count is outside for Alternate, while any
  // non-zero count is inside for Winding. Round the tip it winds once, so both modes hold it.
  EXPECT_FALSE(alt.Contains(centre));
  EXPECT_TRUE(win.Contains(centre));
  EXPECT_TRUE(alt.Contains(tip));
  EXPECT_TRUE(win.Contains(tip));
  EXPECT_FALSE(win.Contains(outside));
  Region hole;
  // Taking the Alternate region from the Winding one leaves just the part wound twice, the centre
  // pentagon.
  EXPECT_TRUE(hole.Combine(win, alt, CombineMode::Diff));
  EXPECT_TRUE(hole.Contains(centre));
  EXPECT_FALSE(hole.Contains(tip));
}

TEST(Region, PolygonRegionHoldsThePixelsTheFillPaints) {
  const std::vector<Point> star = Star();
  for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
    Bitmap b;
    ASSERT_TRUE(b.Create(100, 100));
    Device dev(b);
    // A pen would paint the outline as well, and its pixels could lie outside the region; the
    // comparison needs the fill alone.
    dev.SelectPen(Pen::Null());
    dev.SelectBrush(Brush::Solid(kBlack));
    dev.SetPolyFillMode(mode);
    ASSERT_TRUE(dev.Polygon(star.data(), 5));
    const Region r = Region::FromPolygon(star.data(), 5, mode);
    int mismatches = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) mismatches += r.Contains({x, y}) != (b.GetPixel(x, y) == kBlack);
    EXPECT_EQ(mismatches, 0) << int(mode);
  }
}

TEST(Region, RectangleEdgesAndCombine) {
  const Region a = Region::FromRect({0, 0, 10, 10});
  const Region b = Region::FromRect({5, 5, 15, 15});
  // Right and bottom edges are exclusive: the rectangle holds x from 0 to 9, so (9, 9) is in and
  // (10, 9) is out.
  EXPECT_TRUE(a.Contains({0, 0}));
  EXPECT_TRUE(a.Contains({9, 9}));
  EXPECT_FALSE(a.Contains({10, 9}));
  EXPECT_TRUE(Region::FromRect({3, 3, 3, 8}).IsEmpty());
  // Reversed corners are not swapped into order; they give an empty region.
  EXPECT_TRUE(Region::FromRect({8, 8, 3, 3}).IsEmpty());
  // The two 10 by 10 squares share a 5 by 5 corner: or is 100 + 100 - 25 = 175, xor 200 - 2 * 25 =
  // 150, diff 100 - 25 = 75. Copy takes the first region alone.
  struct Case {
    const char* name;
    CombineMode op;
    int area;
    Rect bounds;
  } cases[] = {
      {"and", CombineMode::And, 25, {5, 5, 10, 10}},
      {"or", CombineMode::Or, 175, {0, 0, 15, 15}},
      {"xor", CombineMode::Xor, 150, {0, 0, 15, 15}},
      {"diff", CombineMode::Diff, 75, {0, 0, 10, 10}},
      {"copy", CombineMode::Copy, 100, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    Region r;
    EXPECT_TRUE(r.Combine(a, b, c.op)) << c.name;
    int area = 0;
    // The sum equals the area only when the region's rectangles do not overlap, so this checks
    // that too.
    for (const Rect& q : r.Rects()) area += q.Width() * q.Height();
    EXPECT_EQ(area, c.area) << c.name;
    EXPECT_EQ(r.Bounds(), c.bounds) << c.name;
  }
  // The two rectangles are disjoint, and an empty result is reported as false.
  Region none;
  EXPECT_FALSE(none.Combine(Region::FromRect({0, 0, 2, 2}), Region::FromRect({5, 5, 6, 6}),
                            CombineMode::And));
  Region moved = a;
  moved.Offset(5, 5);
  EXPECT_TRUE(moved == b);
  EXPECT_FALSE(moved == a);
}

TEST(Region, DegenerateAndHugeInput) {
  const Point line[2] = {{0, 0}, {10, 10}};
  EXPECT_TRUE(Region::FromPolygon(line, 2, FillMode::Alternate).IsEmpty());
  EXPECT_TRUE(Region::FromPolygon(nullptr, 5, FillMode::Alternate).IsEmpty());
  EXPECT_TRUE(Region::FromPath(Path(), FillMode::Winding).IsEmpty());
  // All points lie on y = 5, so the polygon closes but encloses nothing.
  const Point flat[4] = {{0, 5}, {10, 5}, {20, 5}, {0, 5}};
  EXPECT_TRUE(Region::FromPolygon(flat, 4, FillMode::Winding).IsEmpty());
  // Too large to rasterise: still a correct region.
  const Point huge[4] = {{-1000000, -1000000}, {1000000, -1000000}, {1000000, 1000000},
                         {-1000000, 1000000}};
  const Region big = Region::FromPolygon(huge, 4, FillMode::Alternate);
  EXPECT_TRUE(big.Contains({0, 0}));
  EXPECT_TRUE(big.Contains({999000, -999000}));
  EXPECT_FALSE(big.Contains({1000001, 0}));
}

TEST(Region, BezierPathRegion) {
  Path p;
  // A circle of radius 20 about (30, 30) from four Bezier quarters.
  const double k = 20 * 0.5523;
  // k is about 11.05, the handle length with which a cubic Bezier closely follows a quarter circle
  // of radius 20.
  p.MoveTo({50, 30});
  p.BezierTo({50, 30 + k}, {30 + k, 50}, {30, 50});
  p.BezierTo({30 - k, 50}, {10, 30 + k}, {10, 30});
  p.BezierTo({10, 30 - k}, {30 - k, 10}, {30, 10});
  p.BezierTo({30 + k, 10}, {50, 30 - k}, {50, 30});
  p.CloseFigure();
  const Region r = Region::FromPath(p, FillMode::Alternate);
  EXPECT_TRUE(r.Contains({30, 30}));
  EXPECT_TRUE(r.Contains({30, 11}));
  EXPECT_FALSE(r.Contains({14, 14}));  // outside the circle, inside its box
  const Rect b = r.Bounds();
  EXPECT_NEAR(b.left, 10, 1);
  EXPECT_NEAR(b.right, 50, 1);
}

// Each case draws over the whole 10 by 10 bitmap. Sixteen red pixels within bounds equal to the 4
// by 4 clip mean that nothing leaked out and nothing inside was missed.
TEST(Clip, DrawingStaysInsideTheRegion) {
  const Region clip = Region::FromRect({2, 2, 6, 6});
  struct Case {
    const char* name;
    void (*draw)(Device&);
  } cases[] = {
      {"fill", [](Device& d) { d.FillRect({0, 0, 10, 10}, Brush::Solid(kRed)); }},
      {"geometric line",
       [](Device& d) {
         // Width 20 about y = 4 reaches from -6 to 14, past both edges of the bitmap.
         d.SelectPen(Pen::Geometric(20, kRed, LineCap::Flat, LineJoin::Miter));
         d.MoveTo({0, 4});
         d.LineTo({10, 4});
       }},
      {"one-pixel lines",
       [](Device& d) {
         d.SelectPen(Pen::Cosmetic(PenStyle::Solid, 1, kRed));
         for (int y = 0; y < 10; ++y) {
           d.MoveTo({0, y});
           d.LineTo({10, y});
         }
       }},
      {"blit",
       [](Device& d) {
         Bitmap src;
         src.Create(10, 10, kRed);
         d.StretchBlt({0, 0, 10, 10}, &src, {0, 0, 10, 10});
       }},
      {"pixels",
       [](Device& d) {
         for (int y = 0; y < 10; ++y)
           for (int x = 0; x < 10; ++x) d.SetPixel({x, y}, kRed);
       }},
  };
  for (const Case& c : cases) {
    Bitmap b;
    ASSERT_TRUE(b.Create(10, 10));
    Device dev(b);
    dev.SelectClipRegion(&clip);
    c.draw(dev);
    EXPECT_EQ(CountPixels(b, kRed), 16) << c.name;
    EXPECT_EQ(test::InkBounds(b, kWhite), (Rect{2, 2, 6, 6})) << c.name;
  }
}

TEST(Clip, ClipRegionIsReportedAndRemoved) {
  Bitmap b;
  ASSERT_TRUE(b.Create(10, 10));
  Device dev(b);
  Region out;
  EXPECT_FALSE(dev.ClipRegion(out));
  const Region clip = Region::FromRect({1, 1, 3, 3});
  dev.SelectClipRegion(&clip);
  ASSERT_TRUE(dev.ClipRegion(out));
  EXPECT_TRUE(out == clip);
  dev.SelectClipRegion(nullptr);
  EXPECT_FALSE(dev.ClipRegion(out));
  // The full count of 100 shows that drawing is free again, beyond what ClipRegion reports.
  dev.FillRect({0, 0, 10, 10}, Brush::Solid(kRed));
  EXPECT_EQ(CountPixels(b, kRed), 100);
}

TEST(Paths, PolyDrawAndFillPathFollowKinds) {
  Bitmap b;
  ASSERT_TRUE(b.Create(20, 20));
  Device dev(b);
  dev.SelectPen(Pen::Cosmetic(PenStyle::Solid, 1, kBlack));
  // Two figures: a closed triangle outline and a separate horizontal line.
  const Point pts[5] = {{2, 2}, {10, 2}, {2, 10}, {12, 15}, {18, 15}};
  const std::uint8_t kinds[5] = {kPtMoveTo, kPtLineTo, kPtLineTo | kPtCloseFigure, kPtMoveTo,
                                 kPtLineTo};
  ASSERT_TRUE(dev.PolyDraw(pts, kinds, 5));
  // The next segment starts on (10, 2), so that pixel is drawn.
  EXPECT_EQ(RowPattern(b, 2, 0, 12, kBlack), "..#########.");
  EXPECT_EQ(b.GetPixel(2, 6), kBlack);  // the closing edge back to (2, 2)
  // A cosmetic line leaves out its last point, so x runs from 12 to 17 and 18 stays blank.
  EXPECT_EQ(RowPattern(b, 15, 10, 20, kBlack), "..######..");
  const std::uint8_t bad[2] = {kPtLineTo, kPtLineTo};
  EXPECT_FALSE(dev.PolyDraw(pts, bad, 2));
  EXPECT_FALSE(dev.PolyDraw(nullptr, kinds, 5));

  Path square;
  square.MoveTo({4, 4});
  for (PointF q : {PointF{8, 4}, PointF{8, 8}, PointF{4, 8}}) square.LineTo(q);
  square.CloseFigure();
  Bitmap f;
  ASSERT_TRUE(f.Create(12, 12));
  Device fd(f);
  fd.SelectBrush(Brush::Solid(kRed));
  ASSERT_TRUE(fd.FillPath(square));
  // The fill covers x and y from 4 to 7, 4 * 4 = 16 pixels; the right and bottom sides are
  // exclusive, as with rectangles.
  EXPECT_EQ(CountPixels(f, kRed), 16);
  EXPECT_EQ(test::InkBounds(f, kWhite), (Rect{4, 4, 8, 8}));
}

TEST(Paths, ViewportOriginMovesDrawingButNotTheClip) {
  Bitmap b;
  ASSERT_TRUE(b.Create(10, 10));
  Device dev(b);
  dev.SetViewportOrigin({3, 2});
  dev.FillRect({0, 0, 2, 2}, Brush::Solid(kRed));
  EXPECT_EQ(test::InkBounds(b, kWhite), (Rect{3, 2, 5, 4}));
  const Region clip = Region::FromRect({0, 0, 4, 10});
  dev.SelectClipRegion(&clip);
  // The origin moves this to x 3 to 8, y 6 to 7, of which the clip's right edge at 4 leaves x = 3.
  // A clip moved along with the origin would let four pixels through.
  dev.FillRect({0, 4, 5, 5}, Brush::Solid(kBlack));
  EXPECT_EQ(RowPattern(b, 6, 0, 10, kBlack), "...#......");
}

}  // namespace
}  // namespace kv::draw
