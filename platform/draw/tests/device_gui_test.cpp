// Pens, brushes, bitmaps and blits of the drawing device, checked pixel by pixel.
#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <random>
#include <vector>

#include "draw_support.h"
#include "platform/draw/draw.h"
#include "platform/draw/qt_access.h"

namespace kv::draw {
namespace {

using test::CountPixels;
using test::kBlack;
using test::kRed;
using test::kWhite;
using test::RowPattern;


// Create, IsNull, Bits and the device must agree about a refused size. A square of 30000 needs
// 2,700,000,000 bytes at three bytes a pixel, more than a 32-bit int can hold. 16384 by 8192 needs
// only 402,653,184 and is still refused, so the area limit is a rule of its own and not just a
// guard against overflow.
TEST(Bitmap, CreateRefusesBadSizes) {
  struct Case {
    const char* name;
    int w, h;
    bool ok;
  } cases[] = {
      {"one pixel", 1, 1, true},          {"zero width", 0, 10, false},
      {"negative height", 10, -1, false}, {"huge square", 30000, 30000, false},
      {"side over limit", 20000, 1, false}, {"area over limit", 16384, 8192, false},
  };
  for (const Case& c : cases) {
    Bitmap b;
    EXPECT_EQ(b.Create(c.w, c.h), c.ok) << c.name;
    EXPECT_EQ(b.IsNull(), !c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(b.Bits(), nullptr) << c.name;
      // A device can be constructed on a refused bitmap. It reports itself invalid, and its
      // drawing calls return false instead of writing through the null Bits pointer.
      Device dev(b);
      EXPECT_FALSE(dev.IsValid()) << c.name;
      EXPECT_FALSE(dev.FillRect({0, 0, 2, 2}, Brush::Solid(kRed))) << c.name;
      EXPECT_FALSE(dev.LineTo({3, 3})) << c.name;
    }
  }
}

TEST(Bitmap, PixelBytesAreBlueGreenRedInPaddedRows) {
  Bitmap b;
  ASSERT_TRUE(b.Create(3, 2, kBlack));
  EXPECT_EQ(b.Stride(), 12);  // 9 bytes padded to 12
  b.SetPixel(1, 1, Rgb(10, 20, 30));
  // Row 1 starts one stride in and column 1 three bytes further, so the pixel is at byte 12 + 3 =
  // 15. This holds only while rows are stored top to bottom.
  const std::uint8_t* p = b.Bits() + b.Stride() + 3;
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(b.GetPixel(1, 1), Rgb(10, 20, 30));
  b.SetPixel(-1, 0, kRed);  // ignored
  b.SetPixel(3, 0, kRed);
  // Column 3 is just past a width of 3. Reading there gives 0xFFFFFFFF, not whatever bytes lie in
  // the row's padding.
  EXPECT_EQ(b.GetPixel(3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(CountPixels(b, kRed), 0);
}

// LineTo paints its start and leaves out its end, whichever way it runs: 1 to 7 covers columns 1
// to 6, while 7 to 1 covers columns 7 down to 2. A line of no length therefore paints nothing, yet
// LineTo still returns true.
TEST(Pen, CosmeticLineLeavesOutItsLastPixel) {
  struct Case {
    const char* name;
    Point from, to;
    int row;
    std::string pattern;  // row `row`, columns 0..9
  } cases[] = {
      {"left to right", {1, 4}, {7, 4}, 4, ".######..."},
      {"right to left", {7, 4}, {1, 4}, 4, "..######.."},
      {"single point draws nothing", {3, 4}, {3, 4}, 4, ".........."},
  };
  for (const Case& c : cases) {
    Bitmap b;
    ASSERT_TRUE(b.Create(10, 10));
    Device dev(b);
    // The pen is given width 0 and the line still comes out one pixel thick.
    dev.SelectPen(Pen::Cosmetic(PenStyle::Solid, 0, kBlack));
    dev.MoveTo(c.from);
    ASSERT_TRUE(dev.LineTo(c.to));
    EXPECT_EQ(RowPattern(b, c.row, 0, 10, kBlack), c.pattern) << c.name;
    // RowPattern sees only one row, so the count over the whole bitmap shows that nothing was
    // painted above or below it.
    EXPECT_EQ(CountPixels(b, kBlack), int(std::count(c.pattern.begin(), c.pattern.end(), '#')))
        << c.name;
  }
}

TEST(Pen, FarAwayCoordinatesAreCutToTheBitmap) {
  Bitmap b;
  ASSERT_TRUE(b.Create(10, 10));
  Device dev(b);
  dev.SelectPen(Pen::Cosmetic(PenStyle::Solid, 1, kBlack));
  // The line is 4,000,000,000 long, which does not fit in a 32-bit int. A difference of the two
  // ends taken in int would overflow before the line could be cut to the ten columns.
  dev.MoveTo({-2000000000, 5});
  ASSERT_TRUE(dev.LineTo({2000000000, 5}));
  EXPECT_EQ(RowPattern(b, 5, 0, 10, kBlack), "##########");
  EXPECT_EQ(CountPixels(b, kBlack), 10);
}

TEST(Pen, DiagonalCosmeticLineIsOnePixelPerStep) {
  Bitmap b;
  ASSERT_TRUE(b.Create(10, 10));
  Device dev(b);
  dev.SelectPen(Pen::Cosmetic(PenStyle::Solid, 1, kBlack));
  dev.MoveTo({0, 0});
  dev.LineTo({5, 5});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.GetPixel(i, i), kBlack) << i;
  // Steps 0 to 4 are painted and (5, 5) is left out as the last pixel. A total of 5 also rules out
  // extra pixels beside the diagonal.
  EXPECT_EQ(CountPixels(b, kBlack), 5);
}

// Runs of equal pixels along a row, as alternating on/off lengths starting with "on".
std::vector<int> Runs(const Bitmap& b, int y, int x0, int x1, Color ink) {
  std::vector<int> runs;
  bool on = true;
  int n = 0;
  for (int x = x0; x < x1; ++x) {
    // True while the pixel continues the current run, be it ink or gap. If the row starts without
    // ink, a length of 0 is pushed first, so ink lengths stay at the even places: "..##" gives 0,
    // 2, 2.
    if ((b.GetPixel(x, y) == ink) == on) {
      ++n;
    } else {
      runs.push_back(n);
      on = !on;
      n = 1;
    }
  }
  // The last run is still open when the loop ends, so it is pushed here. An empty range gives a
  // single 0.
  runs.push_back(n);
  return runs;
}

// Dash lengths are pixels along the line and are not multiplied by the pen's width: 27 stays 27 at
// width 3. With an odd count the list goes on through the on/off alternation, so {5, 3, 2} paints
// 5, skips 3, paints 2, then skips 5, paints 3 and skips 2. Flat caps are needed here, since other
// caps would lengthen each dash.
TEST(Pen, GeometricDashesAreInPixels) {
  struct Case {
    const char* name;
    int width;
    std::vector<int> dashes;
    std::vector<int> runs;  // first runs along the centre row from x = 0
  } cases[] = {
      {"dash-dot at width 3", 3, {27, 18, 9, 18}, {27, 18, 9, 18, 27, 18}},
      {"odd count swaps on the second pass", 1, {5, 3, 2}, {5, 3, 2, 5, 3, 2}},
      {"one-pixel user dots", 1, {1, 1}, {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Bitmap b;
    ASSERT_TRUE(b.Create(200, 9));
    Device dev(b);
    dev.SetBkMode(BackgroundMode::Transparent);
    dev.SelectPen(Pen::Geometric(c.width, kBlack, LineCap::Flat, LineJoin::Miter, c.dashes));
    dev.MoveTo({0, 4});
    ASSERT_TRUE(dev.LineTo({200, 4}));
    std::vector<int> runs = Runs(b, 4, 0, 200, kBlack);
    // The line holds more runs than are listed, so the rest are cut off. Had it held fewer, resize
    // would add zeros and the comparison would fail.
    runs.resize(c.runs.size());
    EXPECT_EQ(runs, c.runs) << c.name;
    // The width covers rows 3..5 for width 3, row 4 alone for width 1.
    const int half = c.width / 2;
    EXPECT_EQ(b.GetPixel(0, 4 - half), kBlack) << c.name;
    EXPECT_EQ(b.GetPixel(0, 4 - half - 1), kWhite) << c.name;
    EXPECT_EQ(b.GetPixel(0, 4 + half + 1), kWhite) << c.name;
  }
}

TEST(Pen, OpaqueBackgroundFillsDashGaps) {
  Bitmap b;
  ASSERT_TRUE(b.Create(40, 5));
  Device dev(b);
  dev.SetBkMode(BackgroundMode::Opaque);
  dev.SetBkColor(kRed);
  dev.SelectPen(Pen::Geometric(1, kBlack, LineCap::Flat, LineJoin::Miter, {4, 4}));
  dev.MoveTo({0, 2});
  dev.LineTo({40, 2});
  // Each row is read once per colour. The two patterns complement each other, so in these 16
  // columns each pixel is either dash or background and none keeps the bitmap's white.
  EXPECT_EQ(RowPattern(b, 2, 0, 16, kBlack), "####....####....");
  EXPECT_EQ(RowPattern(b, 2, 0, 16, kRed), "....####....####");
}

// The line starts at x = 10, so ink in columns 0 to 9 can come only from the cap. Half of width 6
// is 3, which gives columns 7, 8 and 9. The round cap reaches as far as the square one because row
// 10 runs along the line's centre.
TEST(Pen, CapsAndNullPen) {
  struct Case {
    const char* name;
    Pen pen;
    int blackLeftOfStart;  // black pixels in columns 0..9 of the centre row
  } cases[] = {
      {"flat cap stops at the end", Pen::Geometric(6, kBlack, LineCap::Flat, LineJoin::Miter), 0},
      {"square cap reaches half the width", Pen::Geometric(6, kBlack, LineCap::Square, LineJoin::Miter), 3},
      {"round cap reaches half the width", Pen::Geometric(6, kBlack, LineCap::Round, LineJoin::Round), 3},
      {"null pen draws nothing", Pen::Null(), 0},
  };
  for (const Case& c : cases) {
    Bitmap b;
    ASSERT_TRUE(b.Create(40, 20));
    Device dev(b);
    dev.SelectPen(c.pen);
    dev.MoveTo({10, 10});
    dev.LineTo({30, 10});
    const std::string left = RowPattern(b, 10, 0, 10, kBlack);
    EXPECT_EQ(int(std::count(left.begin(), left.end(), '#')), c.blackLeftOfStart) << c.name;
    // The flat cap also leaves 0 black pixels on the left, so that count can't tell a null pen
    // from a flat one. The whole bitmap is checked instead.
    if (c.pen.style == PenStyle::Null) {
      EXPECT_EQ(CountPixels(b, kBlack), 0) << c.name;
    }
  }
}

TEST(Brush, SolidFillExcludesRightAndBottom) {
  Bitmap b;
  ASSERT_TRUE(b.Create(10, 10));
  Device dev(b);
  ASSERT_TRUE(dev.FillRect({2, 3, 6, 5}, Brush::Solid(kRed)));
  // Columns 2 to 5 and rows 3 to 4 make 4 * 2 = 8 pixels.
  EXPECT_EQ(CountPixels(b, kRed), 8);
  EXPECT_EQ(RowPattern(b, 3, 0, 10, kRed), "..####....");
  EXPECT_EQ(RowPattern(b, 5, 0, 10, kRed), "..........");
  // Both calls report success though they paint nothing. An inverted rectangle is not turned
  // round, and a null brush is not an error, so false stays reserved for real refusals.
  EXPECT_TRUE(dev.FillRect({6, 3, 2, 5}, Brush::Solid(kBlack)));  // inverted: nothing
  EXPECT_TRUE(dev.FillRect({0, 0, 5, 5}, Brush::NullBrush()));
  EXPECT_EQ(CountPixels(b, kBlack), 0);
  EXPECT_EQ(CountPixels(b, kRed), 8);
}

// The origin shifts the pattern modulo its 8 columns, and negative values wrap upwards: 11 gives
// column 3 and -2 gives column 6. The y part of the origin can't show here because the eight rows
// are equal.
TEST(Brush, PatternTakesColoursAndFollowsItsOrigin) {
  // A vertical line in column 0 of the pattern: bit 7 set in every row.
  std::array<std::uint8_t, 8> rows;
  rows.fill(0x80);
  struct Case {
    const char* name;
    Point origin;
    int firstLineColumn;
  } cases[] = {{"origin 0", {0, 0}, 0}, {"origin 3", {3, 0}, 3}, {"origin 11 wraps", {11, 5}, 3},
               {"negative origin", {-2, 0}, 6}};
  for (const Case& c : cases) {
    Bitmap b;
    ASSERT_TRUE(b.Create(16, 4));
    Device dev(b);
    dev.SetTextColor(kRed);     // 0 bits
    dev.SetBkColor(kBlack);     // 1 bits
    dev.SetBrushOrigin(c.origin);
    ASSERT_TRUE(dev.FillRect({0, 0, 16, 4}, Brush::Pattern(rows)));
    std::string want(16, '.');
    // The pattern repeats after 8 columns, so 16 columns hold the line twice; with origin 3 it
    // stands in columns 3 and 11.
    want[c.firstLineColumn] = want[c.firstLineColumn + 8] = '#';
    EXPECT_EQ(RowPattern(b, 2, 0, 16, kBlack), want) << c.name;
    // Two lines of 4 pixels are black, which leaves 64 - 8 = 56 in the text colour.
    EXPECT_EQ(CountPixels(b, kRed), 16 * 4 - 8) << c.name;
  }
}

TEST(Brush, PatternStaysOnPixelsWhenTheViewportMoves) {
  std::array<std::uint8_t, 8> rows;
  rows.fill(0x80);
  Bitmap b;
  ASSERT_TRUE(b.Create(16, 2));
  Device dev(b);
  dev.SetTextColor(kWhite);
  dev.SetBkColor(kBlack);
  dev.SetViewportOrigin({3, 0});
  // The viewport moves the rectangle to columns 3 to 15, but the pattern stays tied to the bitmap,
  // with lines at columns 0 and 8. Column 0 is outside the fill, so only 8 shows. A pattern that
  // moved along would give 3 and 11.
  dev.FillRect({0, 0, 13, 2}, Brush::Pattern(rows));
  EXPECT_EQ(RowPattern(b, 0, 0, 16, kBlack), "........#.......");
}

// Whether the centre of pixel (x, y) lies exactly on the segment a-b (integer corners).
bool CentreOnEdge(int x, int y, Point a, Point b) {
  // Doubling all coordinates turns the centre x + 0.5 into the whole number 2x + 1, so the test is
  // exact and needs no tolerance.
  const long long cx = 2LL * x + 1, cy = 2LL * y + 1;
  const long long ax = 2LL * a.x, ay = 2LL * a.y, bx = 2LL * b.x, by = 2LL * b.y;
  // The cross product is zero only if the centre is on the infinite line through a and b. For
  // pixel (1, 1) and the segment (0, 0) to (4, 4) both sides are 8 * 3 = 24.
  if ((bx - ax) * (cy - ay) != (by - ay) * (cx - ax)) return false;
  // The centre is on the line by now; the two ranges limit that to the part between the corners.
  return std::min(ax, bx) <= cx && cx <= std::max(ax, bx) && std::min(ay, by) <= cy && cy <= std::max(ay, by);
}

TEST(Fill, RectanglesWriteThePaintersPixels) {
  // Solid and pattern fills of pseudo-random rectangles (some reaching out of the bitmap),
  // brush origins, viewports and clips: the pixels the painter's fillRect of the same brush
  // writes into the same image.
  unsigned seed = 99;
  // Unsigned arithmetic wraps without undefined behaviour, so each run draws the same numbers and
  // a failing round can be repeated. The result is in 0 to n - 1, and n must not be 0.
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  // A U-shaped clip of three rectangles, for the device and for the painter.
  const Rect parts[3] = {{3, 2, 30, 10}, {3, 10, 12, 28}, {20, 10, 30, 28}};
  // The region starts as the first part, so joining that part again in the loop changes nothing.
  // The Qt region starts empty and needs all three. QRect takes a width and height where Rect
  // takes its right and bottom edges.
  Region uShape = Region::FromRect(parts[0]);
  QRegion qtShape;
  for (const Rect& part : parts) {
    uShape.Combine(uShape, Region::FromRect(part), CombineMode::Or);
    qtShape += QRect(part.left, part.top, part.Width(), part.Height());
  }
  for (int round = 0; round < 200; ++round) {
    std::array<std::uint8_t, 8> rows{};
    for (std::uint8_t& r : rows) r = static_cast<std::uint8_t>(next(256));
    const Brush brush = round % 4 == 0 ? Brush::Solid(Rgb(next(256), 7, 200)) : Brush::Pattern(rows);
    const Color text = Rgb(10, next(256), 30), bk = Rgb(next(256), 200, 90);
    // Braces make the calls to next run from left to right. As ordinary function arguments their
    // order would be up to the compiler, and the rounds could differ from one build to another.
    const Point origin{next(20) - 10, next(20) - 10}, viewport{next(7) - 3, next(7) - 3};
    // Corners start between -4 and 35 and sides are 0 to 29 long, so on a 32 by 32 bitmap there
    // are rectangles that are cut, lie wholly outside or are empty.
    const int l = next(40) - 4, t = next(40) - 4;
    const Rect r{l, t, l + next(30), t + next(30)};
    const bool clipped = round % 3 == 1;
    Bitmap viaDevice;
    ASSERT_TRUE(viaDevice.Create(32, 32, Rgb(1, 2, 3)));
    // copy() gives the painter pixels of its own. Without it both fills might land in one buffer
    // and the comparison could not fail. Both start from the same colour, so pixels that neither
    // fill touches agree.
    QImage expected = QtImage(viaDevice).copy();
    {
      Device dev(viaDevice);
      dev.SetTextColor(text);
      dev.SetBkColor(bk);
      dev.SetBrushOrigin(origin);
      dev.SetViewportOrigin(viewport);
      if (clipped) dev.SelectClipRegion(&uShape);
      ASSERT_TRUE(dev.FillRect(r, brush));
    }
    {
      // The painter lives in its own block, so it has finished with the image before the pixels
      // are read below.
      QPainter p(&expected);
      QBrush qb(QColor(RedOf(brush.color), GreenOf(brush.color), BlueOf(brush.color)));
      if (brush.kind == Brush::Kind::Pattern) {
        QImage tex(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) {
            // Bit 7 is the leftmost pixel: x = 0 shifts by 7. A 1 bit takes the background colour
            // and a 0 bit the text colour, which is how the device reads a pattern.
            const Color c = (rows[y] >> (7 - x)) & 1 ? bk : text;
            tex.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
          }
        qb = QBrush(tex);
      }
      if (clipped) p.setClipRegion(qtShape);
      p.setBrushOrigin(origin.x, origin.y);
      // Only the rectangle is moved by the viewport. The clip and the brush origin are handed to
      // the painter as they are, because the device too counts both in bitmap pixels.
      p.fillRect(QRect(r.left + viewport.x, r.top + viewport.y, r.Width(), r.Height()), qb);
    }
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(QtImage(viaDevice).pixel(x, y), expected.pixel(x, y)) << "round " << round << " pixel " << x << ","
                                                                         << y;
  }
}

TEST(Figures, FillThePixelsOfTheSamePolygon) {
  // Pseudo-random polygons of three to six corners, some crossing themselves, in both fill
  // modes: FillFigures paints what Polygon paints with the null pen, apart from pixels whose
  // centre lies exactly on an edge (there each fill takes its own side).
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    const FillMode mode = round % 2 ? FillMode::Winding : FillMode::Alternate;
    std::vector<Point> corners(static_cast<std::size_t>(3 + next(4)));
    for (Point& p : corners) p = {next(36) - 2, next(36) - 2};  // a little beyond the bitmap too
    Bitmap viaPolygon, viaFigures;
    ASSERT_TRUE(viaPolygon.Create(32, 32));
    ASSERT_TRUE(viaFigures.Create(32, 32));
    Device a(viaPolygon), b(viaFigures);
    a.SetPolyFillMode(mode);
    b.SetPolyFillMode(mode);
    a.SelectPen(Pen::Null());
    a.SelectBrush(Brush::Solid(kRed));
    a.Polygon(corners.data(), static_cast<int>(corners.size()));
    std::vector<PointF> f;
    // The corners keep their whole-number values as doubles, so CentreOnEdge can judge both fills
    // by the same integer corners.
    for (Point p : corners) f.push_back({double(p.x), double(p.y)});
    ColoredFigures figures;
    figures.overlapping = round % 3 == 0;  // both ways of filling give the same pixels
    figures.Add(f.data(), static_cast<int>(f.size()), kRed);
    ASSERT_TRUE(b.FillFigures(figures));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Only pixels on which the two fills disagree are looked at further, and each of those
        // must be excused by an edge through its centre.
        if (viaPolygon.GetPixel(x, y) == viaFigures.GetPixel(x, y)) continue;
        bool onEdge = false;
        // The modulus closes the polygon: with five corners the last edge runs from corner 4 back
        // to corner 0.
        for (std::size_t i = 0; i < corners.size(); ++i)
          onEdge = onEdge || CentreOnEdge(x, y, corners[i], corners[(i + 1) % corners.size()]);
        EXPECT_TRUE(onEdge) << "round " << round << " pixel " << x << "," << y;
      }
    ++compared;
  }
  EXPECT_EQ(compared, 300);
}

TEST(Figures, BothWaysOfFillingGiveTheSamePixels) {
  // Pseudo-random sets of one to three figures with fractional corners (convex and not,
  // some crossing themselves), in both fill modes, with and without a clip and a viewport:
  // the fill told the figures tile and the fill told they overlap paint the same pixels.
  unsigned seed = 777;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  const Color colours[3] = {kRed, kBlack, Rgb(0, 0, 200)};
  // A U-shaped clip: two runs on its lower rows.
  const Point u[8] = {{3, 2}, {30, 2}, {30, 28}, {20, 28}, {20, 10}, {12, 10}, {12, 28}, {3, 28}};
  const Region clip = Region::FromPolygon(u, 8, FillMode::Alternate);
  for (int round = 0; round < 300; ++round) {
    ColoredFigures figures;
    const int count = 1 + next(3);
    for (int k = 0; k < count; ++k) {
      std::vector<PointF> corners(static_cast<std::size_t>(3 + next(4)));
      // Corners fall on quarter pixels from -3 to 34.25. Quarters are exact in binary, so a
      // difference between the two fills can't come from rounding the input.
      for (PointF& p : corners) p = {next(150) / 4.0 - 3, next(150) / 4.0 - 3};
      figures.Add(corners.data(), static_cast<int>(corners.size()), colours[k]);
    }
    Bitmap results[2];
    for (int way = 0; way < 2; ++way) {
      ASSERT_TRUE(results[way].Create(32, 32));
      Device dev(results[way]);
      dev.SetPolyFillMode(round % 2 ? FillMode::Winding : FillMode::Alternate);
      // The fill mode, clip and viewport depend on the round modulo 2, 3 and 5. These share no
      // factor, so 30 rounds in a row go through all their combinations.
      if (round % 3 == 1) dev.SelectClipRegion(&clip);
      if (round % 5 == 2) dev.SetViewportOrigin({-2, 3});
      // The same figures object is filled both times and only this flag changes, so any differing
      // pixel is due to the way of filling.
      figures.overlapping = way == 1;
      ASSERT_TRUE(dev.FillFigures(figures));
    }
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(results[0].GetPixel(x, y), results[1].GetPixel(x, y)) << "round " << round << " pixel " << x << ","
                                                                          << y;
  }
}

TEST(Figures, KeptFiguresPaintWhatTheFillPaints) {
  // Pseudo-random figure sets kept within a region and painted from there onto a device with
  // its own clip give the pixels of FillFigures clipped to both; the pixels under the figures
  // that neither clip lets through stay as they were.
  unsigned seed = 4242;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  const Color colours[3] = {kRed, kBlack, Rgb(0, 0, 200)};
  const Point u[8] = {{3, 2}, {30, 2}, {30, 28}, {20, 28}, {20, 10}, {12, 10}, {12, 28}, {3, 28}};
  const Region uShape = Region::FromPolygon(u, 8, FillMode::Alternate);
  const Region band = Region::FromRect({0, 6, 32, 20});
  for (int round = 0; round < 300; ++round) {
    ColoredFigures figures;
    figures.overlapping = round % 2 == 0;
    const int count = 1 + next(3);
    for (int k = 0; k < count; ++k) {
      std::vector<PointF> corners(static_cast<std::size_t>(3 + next(4)));
      for (PointF& p : corners) p = {next(150) / 4.0 - 3, next(150) / 4.0 - 3};
      if (next(3) == 0) {
        // An upright rectangle: rows that repeat the one above.
        const PointF a = corners[0], b = corners[1];
        // The second corner may lie left of the first or above it, so the rectangle can run either
        // way round, and it has no area if the two share an x or a y.
        corners = {a, {b.x, a.y}, b, {a.x, b.y}};
      }
      figures.Add(corners.data(), static_cast<int>(corners.size()), colours[k]);
    }
    // The kept region, device clip and viewport go by the round modulo 3, 4 and 5, so 60 rounds in
    // a row pair each choice with each other one.
    const Region* within = round % 3 == 0 ? nullptr : &uShape;
    const Region* deviceClip = round % 4 < 2 ? nullptr : &band;
    const Point viewport = round % 5 == 2 ? Point{-2, 3} : Point{};
    const FillMode mode = round % 7 < 3 ? FillMode::Winding : FillMode::Alternate;
    Bitmap direct, fromKept;
    ASSERT_TRUE(direct.Create(32, 32, Rgb(9, 9, 9)));
    ASSERT_TRUE(fromKept.Create(32, 32, Rgb(9, 9, 9)));
    Device a(direct), b(fromKept);
    for (Device* d : {&a, &b}) {
      d->SetPolyFillMode(mode);
      d->SetViewportOrigin(viewport);
    }
    Region both;
    if (within && deviceClip) both.Combine(*within, *deviceClip, CombineMode::And);
    // The direct fill needs one clip that equals both limits together: their intersection if there
    // are two, the single one if there is one, and null if there is neither.
    const Region* clip = within && deviceClip ? &both : within ? within : deviceClip;
    a.SelectClipRegion(clip);
    ASSERT_TRUE(a.FillFigures(figures));
    KeptFigures kept;
    ASSERT_TRUE(b.KeepFigures(figures, within, kept, 1 << 20));
    // The device clip is selected after keeping, so it takes effect only in PaintKept, while
    // `within` already limited what was kept. Selecting it earlier would no longer show that kept
    // figures obey a clip chosen later.
    b.SelectClipRegion(deviceClip);
    ASSERT_TRUE(b.PaintKept(kept));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(direct.GetPixel(x, y), fromKept.GetPixel(x, y)) << "round " << round << " pixel " << x << "," << y;
  }
}

TEST(Figures, KeptFiguresHoldOnlyForTheDeviceTheyWereKeptFor) {
  const PointF square[4] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  ColoredFigures figures;
  figures.Add(square, 4, kRed);
  Bitmap b;
  ASSERT_TRUE(b.Create(16, 16));
  KeptFigures kept;
  {
    Device dev(b);
    ASSERT_TRUE(dev.KeepFigures(figures, nullptr, kept, 1 << 20));
    EXPECT_EQ(CountPixels(b, kWhite), 16 * 16) << "keeping paints nothing";
    // The square's box is 10 by 10, so 100 pixels; a limit of 99 is one too few.
    EXPECT_FALSE(dev.KeepFigures(figures, nullptr, kept, 99)) << "the box holds more pixels than allowed";
    // Kept once more, so that the cases below do not depend on what the refused call left in
    // `kept`.
    ASSERT_TRUE(dev.KeepFigures(figures, nullptr, kept, 1 << 20));
  }
  struct Case {
    const char* name;
    int width;
    Point viewport;
    FillMode mode;
    bool paints;
  };
  // Each case after the first changes one setting. A mismatch must return false and leave the
  // target alone, even where the picture would be the same, as with the fill mode of a plain
  // square. The keeping device set neither viewport nor fill mode, so the first case also fixes
  // the defaults as (0, 0) and Alternate.
  const Case cases[] = {
      {"the same device", 16, {0, 0}, FillMode::Alternate, true},
      {"another width", 17, {0, 0}, FillMode::Alternate, false},
      {"another viewport", 16, {1, 0}, FillMode::Alternate, false},
      {"another fill mode", 16, {0, 0}, FillMode::Winding, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap target;
    ASSERT_TRUE(target.Create(c.width, 16));
    Device dev(target);
    dev.SetViewportOrigin(c.viewport);
    dev.SetPolyFillMode(c.mode);
    EXPECT_EQ(dev.PaintKept(kept), c.paints);
    EXPECT_EQ(CountPixels(target, kRed), c.paints ? 100 : 0);
  }
}

TEST(Figures, NeighboursShareNoPixelAndLaterOnesPaintOver) {
  // A 20 x 20 square cut into four triangles meeting at its centre: each pixel of the square
  // goes to exactly one of them.
  const PointF c{10, 10};
  // The first corner is repeated at the end so that corners[i + 1] also closes the fourth
  // triangle.
  const PointF corners[5] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
  const Color colours[4] = {Rgb(10, 0, 0), Rgb(20, 0, 0), Rgb(30, 0, 0), Rgb(40, 0, 0)};
  int total = 0;
  Bitmap all;
  ASSERT_TRUE(all.Create(24, 24));
  Device together(all);
  ColoredFigures four;
  for (int i = 0; i < 4; ++i) {
    const PointF tri[3] = {corners[i], corners[i + 1], c};
    four.Add(tri, 3, colours[i]);
    Bitmap alone;
    ASSERT_TRUE(alone.Create(24, 24));
    Device one(alone);
    ColoredFigures single;
    single.Add(tri, 3, colours[i]);
    one.FillFigures(single);
    total += CountPixels(alone, colours[i]);
  }
  together.FillFigures(four);
  // The two checks need each other. A sum of 400 alone could hide a gap made up for by an overlap;
  // exactly 400 pixels painted in the joint picture rules out the gap, and so the overlap too.
  EXPECT_EQ(total, 400);
  EXPECT_EQ(CountPixels(all, kWhite), 24 * 24 - 400);

  // A second figure over the first, both clipped and moved by the viewport, whether the
  // fill is told the figures overlap or not.
  for (bool overlapping : {true, false}) {
    SCOPED_TRACE(overlapping ? "overlapping" : "tiling");
    Bitmap b;
    ASSERT_TRUE(b.Create(10, 4));
    Device dev(b);
    dev.SetViewportOrigin({2, 0});
    // The clip is in bitmap pixels and does not move with the viewport. The wide figure goes to
    // columns 2 to 9 and is cut to 2 to 5; a clip that moved along would let columns 6 and 7
    // through.
    const Region clip = Region::FromRect({0, 0, 6, 4});
    dev.SelectClipRegion(&clip);
    ColoredFigures two;
    two.overlapping = overlapping;
    const PointF wide[4] = {{0, 0}, {8, 0}, {8, 4}, {0, 4}}, narrow[4] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    two.Add(wide, 4, kRed);
    two.Add(narrow, 4, kBlack);
    ASSERT_TRUE(dev.FillFigures(two));
    EXPECT_EQ(RowPattern(b, 0, 0, 10, kRed), "..####....");
    // The narrow figure moves from columns 1 and 2 to 3 and 4. It covers red there because it was
    // added later, even when the fill was told that nothing overlaps.
    EXPECT_EQ(RowPattern(b, 1, 0, 10, kBlack), "...##.....");
    EXPECT_EQ(RowPattern(b, 1, 0, 10, kRed), "..#..#....");
    EXPECT_EQ(RowPattern(b, 3, 0, 10, kRed), "..####....");
  }

  // Rows that repeat the one above keep their own pixels between the spans.
  Bitmap gaps;
  ASSERT_TRUE(gaps.Create(10, 4));
  // This pixel lies in the gap between the two figures and differs from the one above it. Copying
  // the whole of row 1 down to row 2 would turn it white.
  gaps.SetPixel(5, 2, kBlack);
  Device gd(gaps);
  ColoredFigures sides;
  sides.overlapping = false;
  const PointF left[4] = {{1, 0}, {3, 0}, {3, 4}, {1, 4}}, right[4] = {{7, 0}, {9, 0}, {9, 4}, {7, 4}};
  sides.Add(left, 4, kRed);
  sides.Add(right, 4, kRed);
  ASSERT_TRUE(gd.FillFigures(sides));
  EXPECT_EQ(RowPattern(gaps, 2, 0, 10, kRed), ".##....##.");
  EXPECT_EQ(gaps.GetPixel(5, 2), kBlack);
  EXPECT_EQ(gaps.GetPixel(5, 1), kWhite);
}

TEST(Blit, StretchTwoByTwoToFourByFour) {
  Bitmap src;
  ASSERT_TRUE(src.Create(2, 2));
  const Color c[4] = {kRed, Rgb(0, 255, 0), Rgb(0, 0, 255), kBlack};
  for (int i = 0; i < 4; ++i) src.SetPixel(i % 2, i / 2, c[i]);
  Bitmap dst;
  ASSERT_TRUE(dst.Create(6, 6));
  Device dev(dst);
  ASSERT_TRUE(dev.StretchBlt({1, 1, 5, 5}, &src, {0, 0, 2, 2}));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      // Each source pixel becomes a 2 by 2 block, counted from the target's corner (1, 1). Pixel
      // (3, 2) gives (1 / 2) * 2 + 2 / 2 = 1, the green one. The border outside must stay white.
      const Color want = inside ? c[((y - 1) / 2) * 2 + (x - 1) / 2] : kWhite;
      EXPECT_EQ(dst.GetPixel(x, y), want) << x << "," << y;
    }
}

// Each colour byte is combined by itself. For red, source 0x0F and destination 0x3C give 0x0C with
// and, 0x3F with or, and 0x33 with xor.
TEST(Blit, RasterOpsCombineBytes) {
  struct Case {
    const char* name;
    RasterOp op;
    Color want;
  } cases[] = {
      {"copy", RasterOp::SrcCopy, Rgb(0x0F, 0xF0, 0x33)},
      {"and", RasterOp::SrcAnd, Rgb(0x0C, 0x30, 0x22)},
      {"or", RasterOp::SrcPaint, Rgb(0x3F, 0xF0, 0x77)},
      {"xor", RasterOp::SrcInvert, Rgb(0x33, 0xC0, 0x55)},
  };
  for (const Case& c : cases) {
    Bitmap src, dst;
    ASSERT_TRUE(src.Create(1, 1, Rgb(0x0F, 0xF0, 0x33)));
    ASSERT_TRUE(dst.Create(1, 1, Rgb(0x3C, 0x30, 0x66)));
    Device dev(dst);
    ASSERT_TRUE(dev.BitBlt({0, 0}, &src, {0, 0, 1, 1}, c.op)) << c.name;
    EXPECT_EQ(dst.GetPixel(0, 0), c.want) << c.name;
  }
}

TEST(Blit, BadArgumentsAreRefused) {
  Bitmap src, dst, null;
  ASSERT_TRUE(src.Create(4, 4));
  ASSERT_TRUE(dst.Create(4, 4, kBlack));
  Device dev(dst);
  // The last two rows test the arithmetic on edges: INT32_MIN to INT32_MAX is 4,294,967,295 wide,
  // too much for an int, and the other is only 4 wide but ends at the largest int. All three
  // stretching calls must refuse the same arguments.
  struct Case {
    const char* name;
    const Bitmap* src;
    Rect dst, srcRect;
  } cases[] = {
      {"null source", nullptr, {0, 0, 2, 2}, {0, 0, 2, 2}},
      {"empty source bitmap", &null, {0, 0, 2, 2}, {0, 0, 2, 2}},
      {"zero destination width", &src, {0, 0, 0, 2}, {0, 0, 2, 2}},
      {"negative source height", &src, {0, 0, 2, 2}, {0, 2, 2, 0}},
      {"source beyond the bitmap", &src, {0, 0, 2, 2}, {3, 3, 6, 6}},
      {"destination wider than the int range", &src, {INT32_MIN, 0, INT32_MAX, 2}, {0, 0, 2, 2}},
      {"destination far outside", &src, {INT32_MAX - 4, 0, INT32_MAX, 2}, {0, 0, 2, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(dev.StretchBlt(c.dst, c.src, c.srcRect)) << c.name;
    EXPECT_FALSE(dev.AlphaBlend(c.dst, c.src, c.srcRect, 128)) << c.name;
    EXPECT_FALSE(dev.TransparentStretch(c.dst, c.src, c.srcRect, kWhite)) << c.name;
  }
  // The alpha is a value from 0 to 255, so 256 is refused and not wrapped to 0.
  EXPECT_FALSE(dev.AlphaBlend({0, 0, 2, 2}, &src, {0, 0, 2, 2}, 256));
  // The source is white on a black destination, so a refused stretch or blend that had painted
  // inside the bitmap would show up here.
  EXPECT_EQ(CountPixels(dst, kBlack), 16);
  // A destination partly outside the bitmap is cut, not refused.
  EXPECT_TRUE(dev.StretchBlt({-2, -2, 2, 2}, &src, {0, 0, 4, 4}));
  // The 4 by 4 copy starts at (-2, -2), which leaves only its lower right quarter, 2 * 2 pixels,
  // inside.
  EXPECT_EQ(CountPixels(dst, kWhite), 4);
}

TEST(Blit, CopyOntoItselfReadsTheOriginal) {
  Bitmap b;
  ASSERT_TRUE(b.Create(4, 1, kWhite));
  b.SetPixel(0, 0, kRed);
  Device dev(b);
  // Source and target overlap by two pixels. A copy from left to right in place would read the red
  // it had just written and give "####"; reading the row as it was gives red in columns 0 and 1
  // only.
  ASSERT_TRUE(dev.StretchBlt({1, 0, 4, 1}, &b, {0, 0, 3, 1}));
  EXPECT_EQ(RowPattern(b, 0, 0, 4, kRed), "##..");
}

TEST(Blit, AlphaBlendAndKeyColour) {
  Bitmap src, dst;
  ASSERT_TRUE(src.Create(2, 1, kWhite));
  src.SetPixel(1, 0, kRed);
  ASSERT_TRUE(dst.Create(2, 1, kBlack));
  Device dev(dst);
  ASSERT_TRUE(dev.AlphaBlend({0, 0, 2, 1}, &src, {0, 0, 2, 1}, 128));
  // On black, 255 * 128 / 255 = 128 for each white byte.
  EXPECT_EQ(dst.GetPixel(0, 0), Rgb(128, 128, 128));
  EXPECT_EQ(dst.GetPixel(1, 0), Rgb(128, 0, 0));

  // This resets the bitmap while `dev` is still attached to it. The device must go on to paint the
  // new pixels, which the red pixel below confirms.
  ASSERT_TRUE(dst.Create(2, 1, kBlack));
  ASSERT_TRUE(dev.TransparentStretch({0, 0, 2, 1}, &src, {0, 0, 2, 1}, kWhite));
  EXPECT_EQ(dst.GetPixel(0, 0), kBlack);  // keyed: left alone
  EXPECT_EQ(dst.GetPixel(1, 0), kRed);
}

TEST(Blend, BitmapsBlendPerByteWithRounding) {
  // At 50 percent, (100 * 50 + 201 * 50) / 100 = 150.5, which becomes 151; cutting off the
  // fraction would give 150. Percentages above 100 are held at 100, so they don't overshoot the
  // other bitmap's value.
  struct Case {
    const char* name;
    int percent;
    int want;  // target 100, other 201
  } cases[] = {{"none of other", 0, 100}, {"half rounds up", 50, 151},
               {"all of other", 100, 201}, {"above 100 counts as 100", 150, 201}};
  for (const Case& c : cases) {
    Bitmap t, o;
    ASSERT_TRUE(t.Create(3, 2, Rgb(100, 100, 100)));
    ASSERT_TRUE(o.Create(3, 2, Rgb(201, 201, 201)));
    ASSERT_TRUE(BlendBitmaps(t, o, c.percent)) << c.name;
    // The last pixel of the last row is read, so a blend that ignored the row padding or stopped
    // early would be noticed.
    EXPECT_EQ(t.GetPixel(2, 1), Rgb(c.want, c.want, c.want)) << c.name;
  }
  Bitmap small, big, null;
  ASSERT_TRUE(small.Create(1, 1));
  ASSERT_TRUE(big.Create(2, 2));
  // The sizes need not match, but the order of arguments counts: an `other` larger than the target
  // is refused, a smaller one is accepted.
  EXPECT_FALSE(BlendBitmaps(small, big, 50));
  EXPECT_FALSE(BlendBitmaps(null, small, 50));
  EXPECT_TRUE(BlendBitmaps(big, small, 50));
}

TEST(AntiAlias, SmoothModeBlendsEdges) {
  for (bool aa : {false, true}) {
    Bitmap b;
    ASSERT_TRUE(b.Create(20, 20));
    Device dev(b);
    dev.SetAntiAlias(aa);
    dev.SelectPen(Pen::Geometric(3, kBlack, LineCap::Flat, LineJoin::Miter));
    dev.MoveTo({0, 0});
    dev.LineTo({20, 13});
    // What is neither pure black nor pure white is a blended edge. The line slopes 13 down over 20
    // across, so its edges cut through pixels; a level line on pixel borders could leave none even
    // in smooth mode.
    const int partial = b.Width() * b.Height() - CountPixels(b, kBlack) - CountPixels(b, kWhite);
    if (aa) {
      EXPECT_GT(partial, 0);
    }
    else
      EXPECT_EQ(partial, 0);
  }
}

TEST(Blit, HalftoneAveragesWhenShrinking) {
  // A 4x1 source of black, white, black, white shrunk to 2x1.
  Bitmap src;
  ASSERT_TRUE(src.Create(4, 1, kWhite));
  src.SetPixel(0, 0, kBlack);
  src.SetPixel(2, 0, kBlack);
  struct Case {
    const char* name;
    StretchMode mode;
    // Each target pixel covers one black and one white source pixel. The nearest mode must take
    // the black one for both, while halftone gives 255 / 2 = 127.5, rounded to 128. The target
    // starts red, so a pixel left unpainted fails either way.
    Color want;
  } cases[] = {{"nearest", StretchMode::ColorOnColor, kBlack},
               {"halftone", StretchMode::Halftone, Rgb(128, 128, 128)}};
  for (const Case& c : cases) {
    Bitmap dst;
    ASSERT_TRUE(dst.Create(2, 1, kRed));
    Device dev(dst);
    dev.SetStretchMode(c.mode);
    ASSERT_TRUE(dev.StretchBlt({0, 0, 2, 1}, &src, {0, 0, 4, 1})) << c.name;
    EXPECT_EQ(dst.GetPixel(0, 0), c.want) << c.name;
    EXPECT_EQ(dst.GetPixel(1, 0), c.want) << c.name;
  }
}

TEST(Pen, NotRopInvertsAndASecondStrokeRestores) {
  for (const Pen& pen : {Pen::Cosmetic(PenStyle::Solid, 1, kBlack),
                         Pen::Geometric(3, kBlack, LineCap::Flat, LineJoin::Miter)}) {
    Bitmap b;
    ASSERT_TRUE(b.Create(10, 10, kRed));
    Device dev(b);
    dev.SelectPen(pen);
    dev.SetLineRop(LineRop::Not);
    dev.MoveTo({0, 5});
    dev.LineTo({8, 5});
    // Not flips the pixels below and ignores the pen's black: red (255, 0, 0) becomes (0, 255,
    // 255).
    EXPECT_EQ(b.GetPixel(3, 5), Rgb(0, 255, 255)) << pen.width;
    dev.MoveTo({0, 5});
    dev.LineTo({8, 5});
    // The second stroke restores all 100 pixels only if both strokes cover the same ones and flip
    // each an odd number of times.
    EXPECT_EQ(CountPixels(b, kRed), 100) << pen.width;
  }
}

// A one-pixel stroke under a clip paints, inside the clip, what the same stroke without one
// paints there, and nothing outside it: straight and curved figures, every dash style, both
// background modes, the inverting line mode, a clip of many rectangles with a hole.
TEST(Pen, OnePixelStrokesAreClippedPixelByPixel) {
  constexpr int kSide = 120;
  std::mt19937 random(24);
  // Both bounds are included, so points lie from -60 to 180 around a bitmap of 120, and many
  // strokes enter or leave it. The engine's numbers are fixed by its seed, but how the
  // distribution maps them is left to the standard library, so the figures can differ between
  // platforms.
  auto coordinate = [&] { return std::uniform_int_distribution<int>(-60, kSide + 60)(random); };
  Region clip;
  clip.Combine(Region::FromRect({10, 5, 70, 50}), Region::FromRect({40, 30, 115, 110}), CombineMode::Or);
  clip.Combine(clip, Region::FromRect({0, 80, 30, 118}), CombineMode::Or);
  // The hole lies wholly inside the second rectangle, so a stroke may meet two separate clip runs
  // on one row.
  clip.Combine(clip, Region::FromRect({50, 50, 80, 70}), CombineMode::Diff);
  const PenStyle styles[] = {PenStyle::Solid, PenStyle::Dash,       PenStyle::Dot,
                             PenStyle::DashDot, PenStyle::DashDotDot, PenStyle::User};
  for (int round = 0; round < 120; ++round) {
    Pen pen = Pen::Cosmetic(styles[round % 6], 1, Rgb(10, 20, 200));
    // A user style has no lengths of its own and needs a list. Three entries also exercise an odd
    // count, and the first varies from 1 to 5.
    if (pen.style == PenStyle::User) pen.dashes = {1 + round % 5, 2, 7};
    const bool opaque = round % 3 == 0, invert = round % 4 == 1, curved = round % 2 == 1;
    std::vector<Point> points;
    std::vector<std::uint8_t> kinds;
    for (int i = 0; i < 7; ++i) {
      points.push_back({coordinate(), coordinate()});
      // When curved, points 1 to 3 form the curve and 4 to 6 end straight lines. For a straight
      // round the kinds are filled in but not used, since Polyline takes the points alone.
      kinds.push_back(i == 0 ? 6 : curved && i <= 3 ? 4 : 2);  // a curve, then straight lines
    }
    // Each call starts from a fresh bitmap and device with the same settings, so the clip is the
    // only thing that differs between the two pictures.
    auto stroke = [&](const Region* within) {
      Bitmap b;
      b.Create(kSide, kSide, Rgb(200, 190, 20));
      Device dev(b);
      dev.SelectPen(pen);
      dev.SetBkMode(opaque ? BackgroundMode::Opaque : BackgroundMode::Transparent);
      dev.SetBkColor(Rgb(0, 150, 0));
      dev.SetLineRop(invert ? LineRop::Not : LineRop::CopyPen);
      dev.SelectClipRegion(within);
      if (curved) {
        EXPECT_TRUE(dev.PolyDraw(points.data(), kinds.data(), static_cast<int>(points.size())));
      }
      else
        EXPECT_TRUE(dev.Polyline(points.data(), static_cast<int>(points.size())));
      return b;
    };
    const Bitmap whole = stroke(nullptr), clipped = stroke(&clip);
    Bitmap untouched;
    untouched.Create(kSide, kSide, Rgb(200, 190, 20));
    // Mismatches are counted, so a broken round gives one message and not up to 14,400.
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        wrong += clipped.GetPixel(x, y) != (clip.Contains({x, y}) ? whole : untouched).GetPixel(x, y);
    EXPECT_EQ(wrong, 0) << "round " << round;
  }
}

TEST(Brush, PatBltUsesTheSelectedBrush) {
  Bitmap b;
  ASSERT_TRUE(b.Create(8, 8));
  Device dev(b);
  dev.SelectBrush(Brush::Solid(kBlack));
  ASSERT_TRUE(dev.PatBlt({0, 3, 8, 8}));
  // Rows 3 to 7 are covered across all 8 columns: 5 * 8 = 40.
  EXPECT_EQ(CountPixels(b, kBlack), 40);
}

}  // namespace
}  // namespace kv::draw
