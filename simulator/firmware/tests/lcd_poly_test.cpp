// Anti-aliased lines, polygon fill and needle styles.
#include "simulator/firmware/lcd_poly.h"

#include <gtest/gtest.h>

#include <cmath>

#include "simulator/firmware/lcd.h"
#include "simulator/firmware/tests/lcd_support.h"

namespace {

// Draws anti-aliased lines, polygons and needles into the shared back buffer, then reads it back
// as a set of lit points. The set is compared either with an exact list or with bounds such as a
// greatest distance from the needle. The set holds whatever has been drawn since the last reset,
// so the fixture clears the display around each test, and loops over drawing cases clear it again
// before each case. The arithmetic behind the polygon fill (edge crossings, the sorted crossing
// list, the search for a neighbour at another height) is called directly, without drawing.
const uint16_t white565 = 0xFFFF;

// The buffers are global, so the reset afterwards keeps drawings out of the tests that follow in
// the same process.
class LcdPolyTest : public ::testing::Test {
 protected:
  void SetUp() override { lcd_reset(); }
  void TearDown() override { lcd_reset(); }
};

TEST_F(LcdPolyTest, AxisAndDiagonalLinesDrawNoBlendedPixels) {
  struct {
    const char* name;
    int x0, y0, x1, y1;
    std::vector<lcd_point> points;
  } cases[] = {
      {"horizontal", 10, 10, 15, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}, {15, 10}}},
      {"vertical, drawn downwards", 10, 15, 10, 10, {{10, 10}, {10, 11}, {10, 12}, {10, 13}, {10, 14}, {10, 15}}},
      {"diagonal", 10, 10, 15, 15, {{10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}}},
      {"diagonal leftwards", 15, 10, 10, 15, {{15, 10}, {14, 11}, {13, 12}, {12, 13}, {11, 14}, {10, 15}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    lcd_reset();
    lcd_draw_aa_line(c.x0, c.y0, c.x1, c.y1, white565);
    // Comparing whole sets fails on a stray blended neighbour as well as on a gap. It also ignores
    // drawing order, so a line given from bottom to top needs no special case.
    EXPECT_EQ(lcd_lit_points(), lcd_points(c.points));
    for (auto p : c.points) EXPECT_EQ(lcd_get_pixel(uint32_t(p.first), uint32_t(p.second)), white565);
  }
}

TEST_F(LcdPolyTest, SlopedLineBlendsItsEdges) {
  lcd_draw_aa_line(10, 10, 30, 17, white565);
  EXPECT_EQ(lcd_get_pixel(10, 10), white565);
  EXPECT_EQ(lcd_get_pixel(30, 17), white565);
  int partial = 0;
  for (auto p : lcd_lit_points()) {
    uint16_t v = lcd_get_pixel(uint32_t(p.first), uint32_t(p.second));
    // A lit pixel that is not full white is a blend of line and background. At a slope of 7 in 20
    // the line passes between rows, so some must exist.
    if (v != white565) ++partial;
    EXPECT_GE(p.first, 10);
    EXPECT_LE(p.first, 30);
    EXPECT_GE(p.second, 10);
    // One row beyond the end point's y 17 is allowed, because a blended pair may reach into the
    // neighbouring row.
    EXPECT_LE(p.second, 18);
  }
  EXPECT_GT(partial, 0);
  // Far off-screen end points: only the visible part is walked and nothing breaks.
  lcd_draw_aa_line(-2000000000, 5, 2000000000, 9, white565);
  // The y difference here is 2^32 - 1, which does not fit in 32 bits. Returning at all is the
  // check, so no expectation follows.
  lcd_draw_aa_line(5, INT32_MIN, 9, INT32_MAX, white565);
}

TEST_F(LcdPolyTest, CrossingHelpers) {
  int32_t x = -1;
  // The exact crossing is 3 * 2 / 4 = 1.5, which becomes 2. Swapping the end points below must not
  // change that, while row 5 lies outside 0..4 and reports no crossing.
  EXPECT_EQ(poly_edge_crossing(2, &x, {0, 0}, {3, 4}), 1);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(poly_edge_crossing(5, &x, {0, 0}, {3, 4}), 0);
  EXPECT_EQ(poly_edge_crossing(2, &x, {3, 4}, {0, 0}), 1);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(poly_edge_crossing(2, &x, {0, 4}, {-3, 0}), 1);  // f < 0 rounds the other way
  EXPECT_EQ(x, -1);
  // Edges across the whole 32-bit plane: the products need more than 64 bits.
  struct { const char* name; int32_t y; PolyVertex a, b; int32_t x; } wide[] = {
      {"top end", INT32_MAX, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, INT32_MAX},
      {"middle", 0, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, 0},
      {"falling edge", 0, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, -1},
  };
  for (const auto& c : wide) {
    EXPECT_EQ(poly_edge_crossing(c.y, &x, c.a, c.b), 1) << c.name;
    EXPECT_EQ(x, c.x) << c.name;
  }

  PolyCrossings list{};
  // Thirteen values for a list that holds twelve. The repeated 5 must be kept twice, since each
  // edge contributes its own crossing.
  for (int v : {5, 1, 9, 5, 3, 7, 2, 8, 6, 4, 0, 11, 10}) poly_crossing_insert(&list, v);
  EXPECT_EQ(list.count, 12);  // the 13th is dropped
  for (int i = 1; i < list.count; ++i) EXPECT_LE(list.x[i - 1], list.x[i]);
  // The 13th value, 10, would sort in before 11. Finding 11 still last shows that a full list
  // drops the newcomer and does not push out its largest entry.
  EXPECT_EQ(list.x[11], 11);

  PolyVertex v[4] = {{0, 5}, {1, 5}, {2, 7}, {3, 5}};
  EXPECT_EQ(poly_prev_other_y(v, 1, 4, 5), 7);  // back from 1: vertex 0 (5), wrap to 3 (5), 2 (7)
  PolyVertex flat[3] = {{0, 5}, {1, 5}, {2, 5}};
  // With all vertices at one height the walk finds no other y. It must stop after one round and
  // hand back the height it was given.
  EXPECT_EQ(poly_prev_other_y(flat, 0, 3, 5), 5);
}

TEST_F(LcdPolyTest, PolygonFill) {
  // Two vertices enclose no area, so nothing may be lit.
  PolyVertex two[2] = {{10, 10}, {50, 50}};
  lcd_fill_polygon(2, two, 0xFFFFFF);
  EXPECT_TRUE(lcd_lit_points().empty());

  PolyVertex tri[3] = {{10, 10}, {40, 10}, {10, 40}};
  lcd_fill_polygon(3, tri, 0x0000FF);
  // The long side is x + y = 50. The loop stays at x + y <= 48, clear of the edge pixels, whose
  // exact coverage is left open; at y 37 only x 11 remains.
  for (int y = 11; y < 38; ++y) {
    for (int x = 11; x < 10 + (40 - y) - 1; ++x) EXPECT_EQ(lcd_get_pixel(uint32_t(x), uint32_t(y)), 0xF800) << x << "," << y;
  }
  EXPECT_EQ(lcd_get_pixel(35, 35), 0);
  // Lit points may pass the long side by one pixel at most: 50 + 1 = 51.
  for (auto p : lcd_lit_points()) EXPECT_LE(p.first + p.second, 51) << p.first << "," << p.second;

  // A polygon far beyond the display on every side fills it and finishes.
  lcd_reset();
  PolyVertex big[4] = {{-100000, -100000}, {100000, -100000}, {100000, 100000}, {-100000, 100000}};
  lcd_fill_polygon(4, big, 0xFFFFFF);
  // The helper reports x 1..479 and y 0..318, so a full display counts 479 * 319 points.
  EXPECT_EQ(lcd_lit_points().size(), size_t(479 * 319));

  // A vertex on the display between two far off it: only the directions of its edges
  // count, so the row through it is filled without an overflowing difference.
  lcd_reset();
  PolyVertex spike[3] = {{200, INT32_MIN}, {100, 100}, {300, INT32_MAX}};
  lcd_fill_polygon(3, spike, 0xFFFFFF);
  // The long edge from x 200 to x 300 crosses row 100 near x 250, so the filled span is about
  // 100..250: 150 is inside and 90 is left of it.
  EXPECT_EQ(lcd_get_pixel(150, 100), white565);
  EXPECT_EQ(lcd_get_pixel(90, 100), 0);
}

TEST_F(LcdPolyTest, NeedleResults) {
  struct {
    const char* name;
    double x0, y0, x1, y1;
    int style;
    // The result and the drawing are checked separately, because style 5 reports success yet
    // lights nothing.
    int result;
    bool draws;
  } cases[] = {
      {"plain", 200, 100, 240, 160, needle_plain, needle_ok, true},
      {"box", 200, 100, 240, 160, needle_box, needle_ok, true},
      {"band", 200, 100, 240, 160, needle_band, needle_ok, true},
      {"arrowhead", 200, 100, 240, 160, needle_arrowhead, needle_ok, true},
      {"arrow", 200, 100, 240, 160, needle_arrow, needle_ok, true},
      {"style 5 draws nothing", 200, 100, 240, 160, needle_none, needle_ok, false},
      {"x 480 accepted", 480, 100, 240, 160, needle_plain, needle_ok, true},
      {"x 480.5 refused", 480.5, 100, 240, 160, needle_plain, needle_err_outside, false},
      {"negative y refused", 200, -0.5, 240, 160, needle_plain, needle_err_outside, false},
      {"not a number refused", std::nan(""), 100, 240, 160, needle_plain, needle_err_outside, false},
      {"style 6", 200, 100, 240, 160, 6, needle_err_style, false},
      {"style -1", 200, 100, 240, 160, -1, needle_err_style, false},
      {"equal points", 240, 160, 240, 160, needle_plain, needle_err_same, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    lcd_reset();
    EXPECT_EQ(lcd_draw_styled_line(c.x0, c.y0, c.x1, c.y1, 7, c.style, 0xFFFFFF, 0), c.result);
    auto lit = lcd_lit_points();
    EXPECT_EQ(!lit.empty(), c.draws);
    // This also keeps the equal points case, whose length is 0, away from the division below.
    if (c.draws) {
      // Every needle stays near its segment and touches both ends' neighbourhood.
      double len = std::hypot(c.x1 - c.x0, c.y1 - c.y0);
      for (auto p : lit) {
        // The fraction along the needle at which the perpendicular from this point meets it.
        double t = ((p.first - c.x0) * (c.x1 - c.x0) + (p.second - c.y0) * (c.y1 - c.y0)) / (len * len);
        double px = c.x0 + t * (c.x1 - c.x0), py = c.y0 + t * (c.y1 - c.y0);
        // The allowance grows with the length to leave room for the heads: from (200, 100) to
        // (240, 160) the length is about 72, which allows about 23 pixels.
        EXPECT_LT(std::hypot(p.first - px, p.second - py), len / 4 + 5) << p.first << "," << p.second;
      }
    }
  }
}

TEST_F(LcdPolyTest, WiderStylesCoverMoreThanThePlainNeedle) {
  // Indexed by style number, which relies on the five drawing styles being numbered 0 to 4.
  size_t counts[5];
  for (int style = 0; style < 5; ++style) {
    lcd_reset();
    lcd_draw_styled_line(100, 60, 300, 200, 0, style, 0xFFFFFF, 0);
    counts[style] = lcd_lit_points().size();
  }
  EXPECT_GT(counts[needle_box], counts[needle_plain]);
  EXPECT_GT(counts[needle_band], counts[needle_box]);
  EXPECT_GT(counts[needle_arrowhead], counts[needle_plain]);
  EXPECT_GT(counts[needle_arrow], counts[needle_plain]);
}

}  // namespace
