// Lines, rectangles, circles, discs, gradient frames and pen styles: exact point sets.
#include "simulator/firmware/lcd_draw.h"

#include <gtest/gtest.h>

#include "simulator/firmware/lcd.h"
#include "simulator/firmware/tests/lcd_support.h"

namespace {

const uint32_t white = 0xFFFFFF;

// Pixels and the pen position are global, so the display is reset on both sides of each test.
class LcdDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { lcd_reset(); }
  void TearDown() override { lcd_reset(); }
};

// The shape is a plain function pointer, so a case's lambda can't capture anything; it can use
// only constants and globals such as white.
struct ShapeCase {
  const char* name;
  void (*draw)();
  std::vector<lcd_point> points;
};

TEST_F(LcdDrawTest, ExactPointSets) {
  // The points follow the drawing path for the reader's sake, but are compared as sets, so order
  // and repeated pixels don't count. Direction does matter to a line: from (10, 0) to (14, 1)
  // column 12 is on row 0, while the reverse puts it on row 1. Discs are not symmetric either:
  // radius 1 around (20, 20) covers rows 19 and 20 but not 21. The line from far off screen is
  // expected from column 1 because lcd_lit_points never reports column 0.
  const ShapeCase cases[] = {
      {"zero-length line is one point", [] { lcd_draw_line(10, 10, 10, 10, white, 0); }, {{10, 10}}},
      {"diagonal steps in x", [] { lcd_draw_line(1, 1, 4, 4, white, 0); }, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"shallow line steps y after the third point",
       [] { lcd_draw_line(10, 0, 14, 1, white, 0); },
       {{10, 0}, {11, 0}, {12, 0}, {13, 1}, {14, 1}}},
      {"reversed shallow line",
       [] { lcd_draw_line(14, 1, 10, 0, white, 0); },
       {{14, 1}, {13, 1}, {12, 1}, {11, 0}, {10, 0}}},
      {"steep line", [] { lcd_draw_line(5, 5, 6, 9, white, 0); }, {{5, 5}, {5, 6}, {5, 7}, {6, 8}, {6, 9}}},
      {"line from far off screen keeps its slope",
       [] { lcd_draw_line(-2000000000, -1000000000, 2, 1, white, 0); },
       {{1, 0}, {2, 1}}},
      {"line wholly off screen", [] { lcd_draw_line(-50, -5, -1, 300, white, 0); }, {}},
      {"rectangle outline",
       [] { lcd_draw_rect(10, 10, 12, 12, white, 0); },
       {{10, 10}, {11, 10}, {12, 10}, {12, 11}, {12, 12}, {11, 12}, {10, 12}, {10, 11}}},
      {"fill with y0 > y1 draws nothing", [] { lcd_fill_rect(10, 12, 12, 10, white, 0); }, {}},
      {"fill with x0 > x1 draws each row",
       [] { lcd_fill_rect(12, 10, 11, 11, white, 0); },
       {{11, 10}, {12, 10}, {11, 11}, {12, 11}}},
      {"circle radius 0", [] { lcd_draw_circle(20, 20, 0, white, 0); }, {{20, 20}}},
      {"circle radius 1", [] { lcd_draw_circle(20, 20, 1, white, 0); }, {{20, 21}, {21, 20}, {19, 20}, {20, 19}}},
      {"circle radius 3",
       [] { lcd_draw_circle(20, 20, 3, white, 0); },
       {{20, 23}, {21, 23}, {22, 22}, {23, 21}, {23, 20}, {23, 19}, {22, 18}, {21, 17}, {20, 17}, {19, 17},
        {18, 18}, {17, 19}, {17, 20}, {17, 21}, {18, 22}, {19, 23}}},
      {"disc radius 0", [] { lcd_fill_circle(20, 20, 0, white, 0); }, {}},
      {"disc radius 1", [] { lcd_fill_circle(20, 20, 1, white, 0); }, {{20, 19}, {20, 20}}},
      {"disc radius 2",
       [] { lcd_fill_circle(20, 20, 2, white, 0); },
       {{19, 19}, {19, 20}, {20, 18}, {20, 19}, {20, 20}, {20, 21}, {21, 19}, {21, 20}}},
      {"huge circle is refused", [] { lcd_draw_circle(20, 20, 2000000000, white, 0); }, {}},
      {"pen width 2 is one-pixel dabs", [] { lcd_move_to(10, 10); lcd_line_to(10, 12, 0, 2, white, 0); },
       {{10, 10}, {10, 11}}},
      {"pen width 3 on a vertical line is 3x3 dabs",
       [] { lcd_move_to(10, 10); lcd_line_to(10, 11, 0, 3, white, 0); },
       {{9, 9}, {10, 9}, {11, 9}, {9, 10}, {10, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}}},
      {"pen width 0 draws nothing", [] { lcd_move_to(10, 10); lcd_line_to(200, 12, 0, 0, white, 0); }, {}},
      {"dashed pen width 0 draws nothing", [] { lcd_move_to(10, 10); lcd_line_to(10, 200, 1, 0, white, 0); }, {}},
      {"pen style 2 draws nothing", [] { lcd_move_to(10, 10); lcd_line_to(20, 20, 2, 1, white, 0); }, {}},
      {"shade side other values draw nothing", [] { lcd_draw_shade_side(10, 10, 5, 5, white, 5, 0); }, {}},
      {"frame right of INT32_MAX - 10 lights nothing",
       [] { lcd_draw_shaded_frame(INT32_MAX - 10, 100, 50, 50, 4, 4, white, 0); }, {}},
      {"side from y INT32_MIN + 5 draws nothing",
       [] { lcd_draw_shade_side(100, INT32_MIN + 5, 4, 100, white, lcd_side_left, 0); }, {}},
      {"bottom side from x INT32_MIN + 5 draws nothing",
       [] { lcd_draw_shade_side(INT32_MIN + 5, 100, 20, 10, white, lcd_side_bottom, 0); }, {}},
      {"frame below INT32_MAX - 10 lights nothing",
       [] { lcd_draw_shaded_frame(100, INT32_MAX - 10, 50, 50, 4, 4, white, 0); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, points of the case before would be counted in this one.
    lcd_reset();
    c.draw();
    EXPECT_EQ(lcd_lit_points(), lcd_points(c.points));
  }
}

TEST_F(LcdDrawTest, PenMovesWhateverTheStyleDrew) {
  lcd_move_to(3, 4);
  EXPECT_EQ(pen_x, 3);
  // Style 2 draws nothing, yet the pen must still end at the target, or the next segment would
  // start in the wrong place.
  lcd_line_to(30, 40, 2, 1, white, 0);
  EXPECT_EQ(pen_x, 30);
  EXPECT_EQ(pen_y, 40);
  lcd_line_to(35, 40, 0, 1, white, 0);
  // Columns 30 to 35 inclusive make six points. Any pixel left by the style 2 call would raise the
  // count.
  EXPECT_EQ(lcd_lit_points().size(), 6u);
}

TEST_F(LcdDrawTest, ThickAndDashedLinesOfSlopedPen) {
  // A sloped thick line is about 200 / width dabs whatever its length; a dashed one leaves
  // gaps of two widths, so it lights fewer points and has holes along the way.
  lcd_draw_thick_line(10, 100, 410, 100, white, 1, 0);
  auto solid = lcd_lit_points();
  lcd_reset();
  lcd_draw_dashed_line(10, 100, 410, 100, white, 1, 0);
  auto dashed = lcd_lit_points();
  // At width 1 a dab is one pixel, and 400 columns walked in steps of 2 give 200 of them.
  EXPECT_EQ(solid.size(), 200u);
  // Width 1 over 400 columns: step 400 / 50 x 1 / 4 = 2. Dabs at 10 and 12; 12 passes the
  // dash start 10 by more than a width, so a gap of two widths follows and 16 starts the
  // next dash, which again ends after one dab: 10, then every fourth column from 12 on.
  std::set<lcd_point> expected = {{10, 100}};
  // The last column added is 408, so the set holds 100 points besides the first dab at 10.
  for (int x = 12; x < 410; x += 4) expected.insert({x, 100});
  EXPECT_EQ(dashed, expected);
}

TEST_F(LcdDrawTest, ShadedFrameGradient) {
  // Thickness 1: one line per side in the full colour.
  lcd_draw_shaded_frame(100, 100, 10, 10, 1, 1, 0x0000FF, 0);
  // The rectangle reaches from 100 to 100 + 10 inclusive, so its sides lie one pixel outside, at
  // 99 and 111. The colour 0x0000FF reads back as 0xF800, which is full red in RGB565.
  EXPECT_EQ(lcd_get_pixel(105, 99), 0xF800);   // top line
  EXPECT_EQ(lcd_get_pixel(105, 111), 0xF800);  // bottom line
  EXPECT_EQ(lcd_get_pixel(99, 105), 0xF800);   // left
  EXPECT_EQ(lcd_get_pixel(111, 105), 0xF800);  // right
  EXPECT_EQ(lcd_get_pixel(105, 105), 0);       // inside untouched
  lcd_reset();
  // Thickness 4: the line next to the rectangle has mask 63, the outermost the full colour.
  lcd_draw_shade_side(100, 100, 10, 4, 0xFFFFFF, lcd_side_bottom, 0);
  // Masking each 0xFF channel with 63 leaves 0x3F. The gradient grows brighter away from the
  // rectangle, from row 101 to row 104.
  EXPECT_EQ(lcd_get_pixel(105, 101), colour_to_rgb565(0x3F3F3F));
  EXPECT_EQ(lcd_get_pixel(105, 104), 0xFFFF);
  // Row 100 is the rectangle's own edge, so the side has to begin one row further out.
  EXPECT_EQ(lcd_get_pixel(105, 100), 0);
}

TEST_F(LcdDrawTest, FrontTwinsDrawOnlyTheFrontBuffer) {
  lcd_draw_line_front(10, 10, 20, 10, white, 0);
  lcd_fill_rect_front(10, 20, 20, 30, white, 0);
  lcd_draw_shaded_frame_front(50, 50, 10, 10, 2, 2, white, 0);
  // lcd_get_pixel doesn't see what the front twins draw, so the back buffer must be both unmarked
  // and empty here.
  EXPECT_EQ(lcd_back_dirty, 0);
  EXPECT_TRUE(lcd_lit_points().empty());
  // The front buffer is stored column by column, starting at x = 1, with y counted back from 318.
  // Point (10, 10) is therefore at 9 x 320 + 308 = 3188. The same layout explains why column 0 and
  // row 319 have no place in it.
  EXPECT_EQ(lcd_front_buffer[9 * lcd_rows + (318 - 10)], 0xFFFF);
}

TEST_F(LcdDrawTest, HugeCoordinatesFinish) {
  // Whole-range shapes must clip, not walk four billion steps.
  lcd_fill_rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, white, 0);
  // The fill covers every point that lcd_lit_points can report: columns 1 to 479 and rows 0 to
  // 318.
  EXPECT_EQ(lcd_lit_points().size(), size_t(479 * 319));
  // The calls from here on have no expectation about pixels; the test passes when they return.
  // Their distances can exceed 32 bits: INT32_MIN to INT32_MAX is 4294967295, so a plain int32_t
  // difference would overflow.
  lcd_draw_shaded_frame(0, 0, 10, 10, INT32_MAX, INT32_MAX, white, 0);
  lcd_fill_circle(240, 160, INT32_MAX, white, 0);
  lcd_draw_thick_line(10, INT32_MIN, 10, INT32_MAX, white, 3, 0);
  lcd_draw_dashed_line(INT32_MIN, 0, INT32_MAX, 5, white, 100000, 0);
}

}  // namespace
