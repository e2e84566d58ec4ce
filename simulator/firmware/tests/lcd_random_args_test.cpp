// Every drawing primitive called with random and extreme arguments: each call returns,
// nothing is written outside the frame buffers, and no arithmetic overflows (the
// sanitizer build of this test is what watches the last two).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/lcd_part.h"
#include "simulator/firmware/lcd_poly.h"
#include "simulator/firmware/lcd_text.h"

namespace {

// Coordinates and sizes: mostly near the display, often at the ends of the 32-bit range.
class Arguments {
 public:
  // A quarter of the values come from the edge table, a quarter from the full 32-bit range, and
  // half lie in -360..839, so that many calls really reach the display.
  int32_t any() {
    static const int32_t edges[] = {INT32_MIN, INT32_MIN + 1, INT32_MIN + 5, -65536, -481, -1, 0, 1, 2,
                                    318,       319,           320,           479,    480,  481, 65535, 65536,
                                    INT32_MAX - 10, INT32_MAX - 1, INT32_MAX};
    switch (pick(4)) {
      case 0: return edges[pick(sizeof edges / sizeof edges[0])];
      case 1: return int32_t(random_());
      default: return int32_t(pick(1200)) - 360;
    }
  }
  // Pen widths and text factors: small mostly, now and then extreme.
  int32_t factor() { return pick(8) == 0 ? any() : int32_t(pick(12)) - 2; }
  uint32_t colour() { return uint32_t(random_()); }
  double real() {
    // A third of the values come from this table, with NaN and infinity among them. The rest run
    // from -10.0 to 489.9 in tenths, just past both ends of the accepted x range 0..480.
    static const double edges[] = {-1e300, -1.0, 0.0, 0.5, 240.0, 480.0, 320.0, 1e300,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()};
    return pick(3) == 0 ? edges[pick(sizeof edges / sizeof edges[0])] : double(pick(5000)) / 10.0 - 10.0;
  }
  // Gives 0..n - 1. n must not be 0, as the remainder would then be undefined.
  uint32_t pick(uint32_t n) { return uint32_t(random_() % n); }

 private:
  // The fixed seed makes a failing round repeatable with the same build. C++ leaves the evaluation
  // order of function arguments open, so another compiler may hand the same numbers to different
  // parameters.
  std::mt19937 random_{20260101};
};

// The lookup function takes no test state, so the test passes it the current part through this
// global.
lcd_part_info random_part;
// Part 7 alone exists. For other numbers the output is left untouched and the callers have to cope
// with a failed lookup.
bool part_lookup(int32_t part, lcd_part_info* out) {
  if (part != 7) return false;
  *out = random_part;
  return true;
}

TEST(LcdRandomArguments, EveryPrimitiveReturnsAndStaysInItsBuffers) {
  Arguments a;
  // The part holds pointers to these two locals, so the lookup has to be removed before the test
  // returns.
  uint8_t scroll = 0;
  uint8_t right_scroll = 0;
  lcd_set_part_lookup(part_lookup);
  // A pattern with half of its bits set, so that double-byte glyphs have pixels to draw; a blank
  // font would skip that work.
  std::memset(gbk_font, 0x5A, sizeof gbk_font);
  // Mixes single-byte glyphs, two double-byte characters and 0x1A, which ends a plain string but
  // is an ordinary byte without a glyph for the clipped one.
  const uint8_t text[] = "Ab9+ \xB0\xA1\xC4\xE3{}|\x1A tail";
  // Longer than a display row, so that runs can pass the right edge while still reading valid
  // cells.
  std::vector<uint16_t> cells(700);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint16_t(i * 977);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    lcd_reset();
    portrait_mode = uint8_t(a.pick(3));
    lcd_direct_mode = int32_t(a.pick(2));
    // Half of the owners fall in 0..599, on both sides of the step from 250 to 251 where portrait
    // drawing stops being turned.
    const int32_t owner = a.pick(2) ? int32_t(a.pick(600)) : a.any();
    // Rebuilt each round. The second scroll pointer is null about half the time, while the first
    // is always set.
    random_part = {uint16_t(a.any()), uint16_t(a.any()), uint16_t(a.any()), uint16_t(a.any()),
                   uint8_t(a.pick(20)), uint8_t(a.any()), uint8_t(a.pick(2)), uint8_t(a.any()),
                   uint8_t(a.pick(2)), uint8_t(a.pick(4)), &scroll, a.pick(2) ? &right_scroll : nullptr};
    // Any byte value, so the stored index often lies far beyond the end of the text.
    scroll = uint8_t(a.any());
    right_scroll = uint8_t(a.any());

    lcd_put_pixel(uint32_t(a.any()), uint32_t(a.any()), a.colour(), owner);
    lcd_put_pixel_front(uint32_t(a.any()), uint32_t(a.any()), a.colour(), owner);
    (void)lcd_get_pixel(uint32_t(a.any()), uint32_t(a.any()));
    // The count stays below the array size, because the source cells are really read; position and
    // row may be anything.
    lcd_put_row(a.any(), uint32_t(a.any()), cells.data(), a.pick(uint32_t(cells.size())), owner);
    lcd_put_row_front(a.any(), uint32_t(a.any()), cells.data(), a.pick(uint32_t(cells.size())), owner);
    lcd_fill_row(a.any(), a.any(), uint32_t(a.any()), uint16_t(a.colour()), owner);
    lcd_fill_row_front(a.any(), a.any(), uint32_t(a.any()), uint16_t(a.colour()), owner);

    lcd_draw_line(a.any(), a.any(), a.any(), a.any(), a.colour(), owner);
    lcd_draw_line_front(a.any(), a.any(), a.any(), a.any(), a.colour(), owner);
    lcd_fill_rect(a.any(), a.any(), a.any(), a.any(), a.colour(), owner);
    lcd_fill_rect_front(a.any(), a.any(), a.any(), a.any(), a.colour(), owner);
    lcd_draw_rect(a.any(), a.any(), a.any(), a.any(), a.colour(), owner);
    lcd_draw_circle(a.any(), a.any(), a.any(), a.colour(), owner);
    lcd_fill_circle(a.any(), a.any(), a.any(), a.colour(), owner);
    lcd_draw_shaded_frame(a.any(), a.any(), a.any(), a.any(), a.any(), a.any(), a.colour(), owner);
    lcd_draw_shaded_frame_front(a.any(), a.any(), a.any(), a.any(), a.any(), a.any(), a.colour(), owner);
    lcd_draw_shade_side(a.any(), a.any(), a.any(), a.any(), a.colour(), int32_t(a.pick(6)), owner);
    lcd_draw_shade_side_front(a.any(), a.any(), a.any(), a.any(), a.colour(), int32_t(a.pick(6)), owner);
    lcd_move_to(a.any(), a.any());
    lcd_line_to(a.any(), a.any(), int32_t(a.pick(3)), a.factor(), a.colour(), owner);
    lcd_draw_thick_line(a.any(), a.any(), a.any(), a.any(), a.colour(), a.factor(), owner);
    lcd_draw_dashed_line(a.any(), a.any(), a.any(), a.any(), a.colour(), a.factor(), owner);

    lcd_draw_aa_line(a.any(), a.any(), a.any(), a.any(), uint16_t(a.colour()));
    PolyVertex polygon[8];
    // All eight vertices are set even when fewer are passed. The count below is 0..8, which
    // includes polygons too small to fill.
    for (PolyVertex& v : polygon) v = {a.any(), a.any()};
    lcd_fill_polygon(int32_t(a.pick(9)), polygon, a.colour());
    (void)lcd_draw_styled_line(a.real(), a.real(), a.real(), a.real(), owner, int32_t(a.pick(7)) - 1, a.colour(), 0);

    const uint8_t ch = uint8_t(a.pick(256));
    lcd_draw_ascii_char(a.any(), a.any(), a.factor(), a.factor(), a.colour(), ch, owner);
    lcd_draw_ascii_char_front(a.any(), a.any(), a.factor(), a.factor(), a.colour(), ch, owner);
    // Lead bytes 0x81..0xFE and trail bytes 0x40..0xFE span the range of the font, including trail
    // 0x7F, which forms no pair.
    lcd_draw_gbk_char(a.any(), a.any(), a.factor(), a.factor(), a.colour(), uint8_t(0x81 + a.pick(126)),
                      uint8_t(0x40 + a.pick(191)), owner);
    lcd_draw_gbk_char_front(a.any(), a.any(), a.factor(), a.factor(), a.colour(), 0xB0, 0xA1, owner);
    lcd_draw_text(a.any(), a.any(), a.factor(), a.factor(), a.colour(), text, owner);
    lcd_draw_text_front(a.any(), a.any(), a.factor(), a.factor(), a.colour(), text, owner);
    lcd_draw_text_clipped(a.any(), a.any(), a.any(), a.any(), 0, a.factor(), a.factor(), a.colour(), text, 0, owner);
    // The direction is -1, 0 or 1, so one value is neither of the usual two. The length is at most
    // the string without its terminator.
    const MovingTextState moving{int32_t(a.pick(3)) - 1, a.colour(), text, int32_t(a.pick(sizeof text))};
    // Part 7 is the one the lookup knows; with another number these calls would end before
    // drawing.
    text_scroll_by_pixel(a.any(), a.any(), a.factor(), a.factor(), 7, &moving);
    text_scroll_left(a.any(), a.any(), a.factor(), a.factor(), 7, &moving);
    text_scroll_right(a.any(), a.any(), a.factor(), a.factor(), 7, &moving);

    const char digits[] = "-12.5:AZ/ 7";
    lcd_draw_big_digit(a.any(), a.any(), uint8_t(a.pick(128)), a.colour(), a.colour(), a.any(), int32_t(a.pick(2)),
                       owner);
    // The length is 0..11, and the string has 11 characters, so the reader never passes its end.
    lcd_draw_number_string(a.any(), a.any(), a.colour(), a.colour(), a.any(), digits, int32_t(a.pick(12)),
                           a.pick(2) ? 7 : a.any(), 0, int32_t(a.pick(2)));
    lcd_draw_big_text(a.any(), a.any(), a.colour(), a.colour(), a.any(), digits, int32_t(a.pick(12)), owner, 0,
                      int32_t(a.pick(2)));
    // The value travels through this global and not as an argument, so it has to be set before the
    // call. It may be NaN, infinite or 1e300.
    number_value = a.real();
    draw_number_value(a.any(), a.any(), a.colour(), a.colour(), a.any(), a.pick(2) ? 7 : a.any(), a.any(),
                      int32_t(a.pick(3)), 0, int32_t(a.pick(2)), int32_t(a.pick(2)));
    (void)part_text_x(7);
    (void)part_text_y(7);
  }
  // Stepping right keeps its position between calls. That position, the lookup and the font are
  // shared with other tests, so all are put back.
  text_scroll_right_reset();
  lcd_set_part_lookup(nullptr);
  std::memset(gbk_font, 0, sizeof gbk_font);
  lcd_reset();
}

}  // namespace
