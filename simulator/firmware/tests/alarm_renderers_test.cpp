// The alarm table, the history alarm table and the alarm bar, and the text cell their
// columns are drawn with.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/tests/runtime_support.h"

namespace {

// Draws the alarm parts into the panel's frame buffer and checks them by reading pixels back, next
// to direct checks of the functions that choose the first row and break lines. Each test fills the
// global alarm lists and a part entry by hand, calls the renderer for part 0, and looks at the
// ink, the redraw request and the part's counters. The lists outlive a test, so they are emptied
// before each one.
class AlarmRenderers : public PartTableTest {
 protected:
  void SetUp() override {
    PartTableTest::SetUp();
    active_alarms = {};
    alarm_history = {};
  }
  static void entry(AlarmEntry& e, int n) {
    // The remainder keeps the day and second at two digits, so each stamp has the same length
    // whatever n is.
    std::snprintf(e.message, sizeof e.message, "M%d", n);
    std::snprintf(e.date, sizeof e.date, "24/05/%02d", n % 100);
    std::snprintf(e.time, sizeof e.time, "14:05:%02d", n % 100);
  }
  // Rows of ink inside x0 .. x1 (exclusive), ink being any colour but `blank`: the
  // smallest and largest y, or -1, -1.
  static std::pair<int, int> ink_rows(int x0, int x1, uint16_t blank = 0x100, int y0 = 10, int y1 = 110) {
    int top = -1, bottom = -1;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (lcd_get_pixel(uint32_t(x), uint32_t(y)) == blank) continue;
        // Set at the first row with ink and left alone afterwards, while bottom follows each later
        // row with ink.
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
    return {top, bottom};
  }
};

TEST_F(AlarmRenderers, ACellWrapsItsTextIntoCentredLines) {
  lcd_reset();
  const std::string thirty(30, 'H');
  draw_text_in_cell(100, 100, 80, 80, thirty.c_str(), 1, 1, 0xFFFF, 0);
  // Taken far from the cell after the reset, so ink is judged against the real background instead
  // of the default 0x100.
  const uint16_t blank = lcd_get_pixel(5, 5);
  // One glyph drawn at y 100 gives the ink rows within a line.
  lcd_draw_text(300, 100, 1, 1, 0xFFFF, reinterpret_cast<const uint8_t*>("H"), 0);
  // The reference glyph stands at x 300, just outside the columns measured for the cell, so the
  // two do not mix.
  const auto glyph = ink_rows(300, 310, blank, 0, 320);
  const auto rows = ink_rows(100, 300, blank, 0, 320);
  // Three lines of 16 pixels, (80 - 48) / 2 = 16 pixels above them.
  EXPECT_EQ(rows.first, 116 + glyph.first - 100);
  // The third line starts two lines of 16 pixels below the first, hence the 32.
  EXPECT_EQ(rows.second, 116 + 32 + glyph.second - 100);
  EXPECT_LT(ink_rows(180, 300, blank).first, 0) << "ten glyphs of 8 pixels a line stay inside the cell";

  for (const auto& bad : {std::array<int, 4>{0, 80, 1, 1}, {80, 0, 1, 1}, {80, 80, 0, 1}, {80, 80, 1, 0}}) {
    lcd_reset();
    draw_text_in_cell(100, 100, bad[0], bad[1], "ABC", bad[2], bad[3], 0xFFFF, 0);
    EXPECT_LT(ink_rows(0, 480, blank).first, 0);
  }
}

TEST_F(AlarmRenderers, ALineNeverSplitsADoubleBytePair) {
  const uint8_t pair_at_end[] = {'A', 'B', 0xB0, 0xA1, 'C'};
  // Three bytes would end between 0xB0 and 0xA1, so the line stops after "AB".
  EXPECT_EQ(cell_line_bytes(pair_at_end, 5, 3, false), 2) << "the pair moves to the next line";
  EXPECT_EQ(cell_line_bytes(pair_at_end, 5, 4, false), 4) << "a whole pair inside the line";
  EXPECT_EQ(cell_line_bytes(pair_at_end + 2, 3, 3, true), 3);
  const std::string long_line(300, 'x');
  // A line of 150 is asked for, yet the result stops at 99 bytes.
  EXPECT_EQ(cell_line_bytes(reinterpret_cast<const uint8_t*>(long_line.data()), 300, 150, false), 99);
}

TEST_F(AlarmRenderers, TheAlarmTableScrollsThroughTheActiveAlarms) {
  active_alarms.count = 8;
  double offset = 2;
  EXPECT_EQ(alarm_table_first(8, &offset), 2);
  offset = 20;
  EXPECT_EQ(alarm_table_first(8, &offset), 7);
  EXPECT_EQ(offset, 7) << "an offset past the list becomes the last entry";
  offset = 3;
  // With no entries the last index would be -1, so the empty list must give 0.
  EXPECT_EQ(alarm_table_first(0, &offset), 0);

  for (int n = 0; n < 8; ++n) entry(active_alarms.entries[n], n);
  PartEntry& p = test_part_add(0, 32, 10, 10, 300, 100, 1);
  p.cfg_byte[0] = p.cfg_byte[1] = 1;
  p.cfg_byte[7] = 5;
  p.cfg_int[0] = 0xFFFF;
  // These four repeat the part's x, y, width and height as the frame of the table.
  p.cfg_int[10] = 10, p.cfg_int[11] = 10, p.cfg_int[12] = 300, p.cfg_int[13] = 100;
  p.value[1] = 2;
  render_alarm_table(0);
  EXPECT_EQ(p.redraw, 0);
  EXPECT_EQ(lcd_get_pixel(300, 105), 0x100) << "the frame picture under the rows";
  // Columns at 0.22 W and 0.44 W + 1: text in each of them.
  EXPECT_GE(ink_rows(10, 76).first, 10);
  EXPECT_GE(ink_rows(77, 142).first, 10);
  EXPECT_GE(ink_rows(143, 310).first, 10);

  p.redraw = 0;
  p.cfg_byte[7] = 0;  // no rows: nothing to divide by
  p.redraw = 1;
  render_alarm_table(0);
  EXPECT_EQ(p.redraw, 0);
}

TEST_F(AlarmRenderers, TheHistoryAlarmTableOrdersAndHeadsItsRows) {
  struct Case {
    const char* name;
    int count, rows;
    double offset;
    bool oldest_first;
    int first;
  };
  // Newest first starts at count - 1 plus the offset: 11 - 3 = 8. An offset of -30 stops at 4,
  // where five rows still reach entry 0. Oldest first starts at count - rows, 12 - 5 = 7, or at 0
  // when the list is shorter.
  const Case cases[] = {{"newest first, 3 entries", 3, 5, 0, false, 2},
                        {"newest first, scrolled back", 12, 5, -3, false, 8},
                        {"newest first, scrolled past the start", 12, 5, -30, false, 4},
                        {"oldest first, 12 entries", 12, 5, 0, true, 7},
                        {"oldest first, fewer than the rows", 3, 5, 0, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(history_alarm_first(c.count, c.rows, c.offset, c.oldest_first), c.first);
  }

  PartEntry& p = test_part_add(0, 34, 10, 10, 300, 100, 1);
  p.cfg_byte[7] = 5;
  p.cfg_int[0] = 0xFFFF;
  // The table frame starts at y 30 while the part starts at y 10, which leaves 20 pixels above it
  // for the header.
  p.cfg_int[10] = 10, p.cfg_int[11] = 30, p.cfg_int[12] = 300, p.cfg_int[13] = 100;
  render_history_alarm(0);
  EXPECT_EQ(p.redraw, 1) << "an empty history keeps the request";

  alarm_history.count = 3;
  for (int n = 0; n < 3; ++n) entry(alarm_history.entries[n], n);
  render_history_alarm(0);
  EXPECT_EQ(p.redraw, 0);
  EXPECT_GE(ink_rows(254, 320).first, 10) << "the header at x + width - 56";
  EXPECT_LT(ink_rows(254, 320).first, 30);
  EXPECT_LT(ink_rows(10, 13).first, 0) << "the columns start 3 pixels right";
}

TEST_F(AlarmRenderers, TheAlarmBarStepsAtItsSpeed) {
  PartEntry& p = test_part_add(0, 33, 100, 10, 100, 20, 1);
  p.cfg_int[0] = 0xFFFF;
  p.cfg_int[10] = 100, p.cfg_int[11] = 10, p.cfg_int[12] = 100, p.cfg_int[13] = 20;
  // Speed times passes is 10 in both cases: value[0] counts the passes, and value[1] moves one
  // step when enough have gone by.
  for (const auto& [speed, passes] : {std::pair<int, int>{5, 2}, {1, 10}}) {
    SCOPED_TRACE(speed);
    p.cfg_byte[0] = uint8_t(speed);
    p.value[0] = p.value[1] = 0;
    // Runs one pass fewer than a step needs, so the next call must be the one that moves the bar.
    for (int n = 1; n < passes; ++n) render_alarm_bar(0);
    EXPECT_EQ(p.value[1], 0) << "not yet drawn";
    render_alarm_bar(0);
    EXPECT_EQ(p.value[1], 1);
    EXPECT_EQ(p.value[0], 0);
  }
  EXPECT_EQ(lcd_get_pixel(150, 20), 0x100) << "no alarm: the empty bar";

  // "AB" and a blank: 24 pixels that leave the bar on the left after 16 steps.
  active_alarms.count = 1;
  std::strcpy(active_alarms.entries[0].message, "AB");
  // At speed 10 every pass is a step, so starting from step 15 a single call reaches the last one.
  p.cfg_byte[0] = 10;
  p.value[1] = 15;
  render_alarm_bar(0);
  EXPECT_EQ(p.value[1], 16);
  render_alarm_bar(0);
  EXPECT_EQ(p.value[1], 1) << "restarted at the right edge";
}

}  // namespace
