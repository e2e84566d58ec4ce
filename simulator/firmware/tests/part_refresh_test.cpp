// The refresh pass: visibility and enable rules, hiding and showing, the look switch,
// the pass counters of the clock displays, alarm parts, state pictures from the stores,
// erasing from the background and the overlap marks.
#include "simulator/firmware/part_refresh.h"

#include <gtest/gtest.h>

#include <vector>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/runtime_support.h"

namespace {

// Adds nothing to PartTableTest but a suite name of its own. The tests work on global tables
// (part_table, page_part_count, the window settings, the display), so a new test has to set each
// entry and count it depends on.
class PartRefresh : public PartTableTest {};

TEST_F(PartRefresh, VisibilityAndEnableRules) {
  struct Case {
    const char* name;
    uint8_t bit_on, polarity;
    double bit;
    uint8_t level_on, level, current;
    int32_t result;
  };
  // The bit rule compares with exactly 1.0 or 0.0: 2.0 matches neither, so the part stays visible
  // with both polarities. The level rule is strict: a part of level 3 shows at user level 4 but
  // hides at user level 3. With both controls on, one that hides is enough.
  const Case cases[] = {
      {"no control", 0, 0, 1.0, 0, 0, 1, 1},
      {"bit 1 hides with polarity 0", 1, 0, 1.0, 0, 0, 1, 0},
      {"bit 0 shows with polarity 0", 1, 0, 0.0, 0, 0, 1, 1},
      {"bit 0 hides with polarity 1", 1, 1, 0.0, 0, 0, 1, 0},
      {"bit 1 shows with polarity 1", 1, 1, 1.0, 0, 0, 1, 1},
      {"a control value of 2.0 never hides (polarity 0)", 1, 0, 2.0, 0, 0, 1, 1},
      {"a control value of 2.0 never hides (polarity 1)", 1, 1, 2.0, 0, 0, 1, 1},
      {"level 3 at user level 4", 0, 0, 0.0, 1, 3, 4, 1},
      {"level 3 at user level 3", 0, 0, 0.0, 1, 3, 3, 0},
      {"level control off ignores the level", 0, 0, 0.0, 0, 7, 1, 1},
      {"both: the bit shows, the level hides", 1, 0, 0.0, 1, 5, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system_params.current_level = c.current;
    PartEntry& lamp = add_part(0, 14, 0, 0, 4, 4, 4);
    lamp.cfg_byte[3] = c.bit_on;
    lamp.cfg_byte[4] = c.polarity;
    lamp.value[8] = c.bit;
    lamp.cfg_byte[5] = c.level_on;
    lamp.cfg_byte[6] = c.level;
    EXPECT_EQ(part_is_visible(0), c.result);
    EXPECT_EQ(part_is_enabled(0), 1) << "a lamp takes no touch";
    // The button runs the same case through the enable rule. Its four settings lie in bytes 9 to
    // 12 and its bit in value[9], where the lamp's visibility uses bytes 3 to 6 and value[8], so
    // one result column serves both rules.
    PartEntry& button = add_part(1, 1, 0, 0, 4, 4, 4);
    button.cfg_byte[9] = c.bit_on;
    button.cfg_byte[10] = c.polarity;
    button.value[9] = c.bit;
    button.cfg_byte[11] = c.level_on;
    button.cfg_byte[12] = c.level;
    EXPECT_EQ(part_is_enabled(1), c.result);
  }
  // Kinds without the check, and the timer.
  PartEntry& clock = add_part(2, 20, 0, 0, 4, 4, 1);
  // These settings would hide a lamp. Kind 20 ignores them and stays visible.
  clock.cfg_byte[3] = 1;
  clock.value[8] = 1.0;
  EXPECT_EQ(part_is_visible(2), 1);
  PartEntry& timer = add_part(3, 81, 0, 0, 4, 4, 1);
  // Set beforehand so that the side effect can be seen: for kind 81 the visibility question also
  // clears the shown flag.
  timer.shown = 1;
  EXPECT_EQ(part_is_visible(3), 0);
  EXPECT_EQ(timer.shown, 0);
}

TEST_F(PartRefresh, HiddenPartsAreErasedOnceAndShownAgainWithPictureZero) {
  PartEntry& lamp = add_part(0, 14, 100, 50, 20, 10, 4);
  lamp.cfg_byte[3] = 1;  // hidden while its bit is 1
  lamp.value[2] = 1.0;   // the lamp's own bit: on, picture 0
  parts_refresh_screen();
  EXPECT_EQ(lamp.shown, 1);
  EXPECT_EQ(lamp.enabled_shown, 1);
  EXPECT_EQ(lamp.redraw, 0) << "the bit renderer drew the lamp";
  EXPECT_EQ(lcd_get_pixel(110, 55), 0x100) << "state picture 0";

  lamp.value[8] = 1.0;
  // The flag is cleared by hand before a pass, so its value afterwards tells about that pass alone
  // and not about an earlier drawing.
  lcd_back_dirty = 0;
  parts_refresh_screen();
  EXPECT_EQ(lamp.shown, 0);
  EXPECT_EQ(lcd_get_pixel(110, 55), background);
  EXPECT_EQ(lcd_get_pixel(99, 55), 0) << "only the part's rectangle";
  lcd_back_dirty = 0;
  parts_refresh_screen();
  EXPECT_EQ(lcd_back_dirty, 0) << "a hidden part is not touched again";

  // Showing again has to draw although the lamp's own value never changed. The pixel at (110, 55)
  // is the middle of the 20 x 10 part, and 0x100 there means state picture 0.
  lamp.value[8] = 0.0;
  parts_refresh_screen();
  EXPECT_EQ(lamp.shown, 1);
  EXPECT_EQ(lcd_get_pixel(110, 55), 0x100);
  lcd_back_dirty = 0;
  parts_refresh_screen();
  EXPECT_EQ(lcd_back_dirty, 0) << "an unchanged part is not drawn again";
}

TEST_F(PartRefresh, AReEnabledPartIsProcessedAgainInTheSamePass) {
  struct Case {
    uint8_t kind;
    double value;
    double last_after;  // last[2] after re-enabling
  };
  // Re-enabling makes the value look changed and the part is drawn again at once, so its
  // renderer records the value it drew.
  for (const Case c : {Case{12, 5.0, 5.0}, Case{6, 5.0, 5.0}, Case{1, 1.0, 1.0}}) {
    SCOPED_TRACE(int(c.kind));
    PartEntry& p = add_part(0, c.kind, 10, 10, 8, 8, 4);
    p.cfg_byte[9] = 1;  // disabled while the enable bit is 1
    p.value[9] = 1.0;
    p.value[2] = c.value;
    parts_refresh_screen();
    EXPECT_EQ(p.enabled, 0);
    EXPECT_EQ(p.enabled_shown, 0) << "the disabled look";
    p.value[9] = 0.0;
    // The recorded value is made equal to the current one, so a changed value cannot be the reason
    // for the drawing that follows. Only the switch from disabled to enabled is left to cause it.
    p.last[2] = c.value;
    lcd_back_dirty = 0;
    parts_refresh_screen();
    EXPECT_EQ(p.enabled, 1);
    EXPECT_EQ(p.enabled_shown, 1);
    EXPECT_EQ(p.last[2], c.last_after);
    EXPECT_EQ(lcd_back_dirty, 1) << "drawn in its enabled look";
  }
  // A button draws its picture 0 again instead.
  PartEntry& button = add_part(0, 2, 10, 10, 8, 8, 2);
  button.cfg_byte[9] = 1;
  button.value[9] = 1.0;
  parts_refresh_screen();
  button.value[9] = 0.0;
  lcd_back_dirty = 0;
  parts_refresh_screen();
  EXPECT_EQ(button.enabled_shown, 1);
  EXPECT_EQ(lcd_back_dirty, 1);
  EXPECT_EQ(button.redraw, 0);
}

TEST_F(PartRefresh, ClockDisplaysCountTheirPasses) {
  struct Case {
    const char* name;
    uint8_t kind;
    bool window;
    int every;
  };
  const Case cases[] = {{"time on a screen: every fourth pass", 20, false, 4},
                        {"date on a screen: every pass", 21, false, 1},
                        {"date in a window: every eleventh pass", 21, true, 11},
                        {"weekday in a window: every eleventh pass", 22, true, 11},
                        {"time in a window: every fourth pass", 20, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime_tables_reset();
    screen_table[2] = ScreenRecord{};
    screen_table[2].kind = 1;
    int32_t i = 0;
    if (c.window) {
      // The parts of a window follow those of the screen in the table. With one screen part at
      // index 0, the window's display has to stand at index 1.
      page_part_count[0] = 1;
      add_part(0, 14, 0, 0, 2, 2, 4);
      page_part_count[2] = 1;
      window_open = 1;
      current_window = 2;
      i = 1;
    }
    PartEntry& p = add_part(i, c.kind, 20, 20, 8, 8, 14);
    part_count = uint8_t(i + 1);
    page_part_count[0] = uint8_t(c.window ? 1 : 1);
    p.redraw = 0;
    p.last[2] = 0;
    std::vector<int> drawn;
    for (int pass = 1; pass <= 24; ++pass) {
      if (c.window) {
        parts_refresh_window();
      } else {
        parts_refresh_screen();
      }
      // A pass that leaves last[2] at 0 counts as a drawing pass. The distances between such
      // passes are compared, so it does not matter on which pass the first one falls.
      if (p.last[2] == 0) drawn.push_back(pass);
    }
    // Without two drawing passes the loop below would compare nothing and still succeed. 24 passes
    // are enough for the slowest display: any 24 in a row contain at least two that lie eleven
    // apart.
    ASSERT_GE(drawn.size(), 2u);
    for (size_t k = 1; k < drawn.size(); ++k) EXPECT_EQ(drawn[k] - drawn[k - 1], c.every);
  }
}

TEST_F(PartRefresh, AlarmPartsOnlyWithAlarmsAndTheWindowsOwnRules) {
  PartEntry& alarm = add_part(0, 32, 0, 100, 40, 20, 1);
  parts_refresh_screen();
  EXPECT_EQ(alarm.redraw, 1) << "no alarms configured: never handed to its renderer";
  // The flag alone opens the way to the renderer. The entry still carries its redraw request from
  // the skipped pass, so the next pass draws it and clears the request.
  bit_alarms.enabled = 1;
  parts_refresh_screen();
  EXPECT_EQ(alarm.redraw, 0);

  // In a window a multi-function key shows its picture only; a bar graph keeps the value
  // it was drawn with.
  screen_table[2] = ScreenRecord{};
  screen_table[2].kind = 1;
  page_part_count[0] = 1;
  window_open = 1;
  current_window = 2;
  page_part_count[2] = 2;
  PartEntry& key = add_part(1, 78, 10, 10, 8, 8, 2);
  PartEntry& bar = add_part(2, 28, 30, 10, 8, 8, 4);
  page_part_count[0] = 1;
  // Entry 0 belongs to the screen, entries 1 and 2 to window 2. The three counts have to agree
  // with this layout, because the window pass finds its parts through them.
  part_count = 3;
  bar.value[2] = 7;
  parts_refresh_window();
  EXPECT_EQ(key.redraw, 1);
  EXPECT_EQ(bar.last[2], 7.0);
  EXPECT_EQ(bar.redraw, 0);
}

TEST_F(PartRefresh, StateSizesByKind) {
  struct Case {
    uint8_t kind;
    uint32_t picture_size;
    uint8_t byte1, byte7;
    uint32_t state;
  };
  // The size of one state is the picture block divided by the number of states of the kind: 800 /
  // 4 = 200 for kind 14, 1400 / 14 = 100 for kind 22. Kinds 6, 15, 25 and 27 take the divisor from
  // byte 1 and kind 26 from byte 7, where 0 leaves the block undivided. Kinds 30, 31 and 80 ignore
  // the block and use width x height x 2 bytes, here 96.
  const Case cases[] = {
      {1, 800, 0, 0, 200},  {14, 800, 0, 0, 200}, {6, 900, 3, 0, 300},  {6, 900, 0, 0, 900},
      {15, 900, 0, 0, 900}, {25, 900, 9, 0, 100}, {27, 900, 2, 0, 450}, {16, 900, 0, 0, 300},
      {79, 900, 0, 0, 300}, {2, 900, 0, 0, 450},  {3, 900, 0, 0, 450},  {4, 900, 0, 0, 450},
      {7, 900, 0, 0, 450},  {78, 900, 0, 0, 450}, {22, 1400, 0, 0, 100}, {26, 900, 0, 0, 900},
      {26, 900, 0, 3, 300}, {30, 1, 0, 0, 8 * 6 * 2}, {31, 1, 0, 0, 8 * 6 * 2}, {80, 1, 0, 0, 8 * 6 * 2},
      {12, 900, 0, 0, 900}, {255, 900, 0, 0, 900},
  };
  for (const Case& c : cases) {
    PartEntry& p = part_table[0];
    // The whole entry is cleared for each case, so that a divisor from the case before cannot
    // change the result.
    p = PartEntry{};
    p.kind = c.kind;
    p.width = 8;
    p.height = 6;
    p.picture_size = c.picture_size;
    p.cfg_byte[1] = c.byte1;
    p.cfg_byte[7] = c.byte7;
    EXPECT_EQ(part_state_size(0), c.state) << "kind " << int(c.kind);
  }
}

TEST_F(PartRefresh, PicturesStayInsideTheirStoreAndTheDisplay) {
  PartEntry& p = add_part(0, 14, 40, 40, 10, 10, 4);
  part_draw_picture(0, 3);
  EXPECT_EQ(lcd_get_pixel(45, 45), 0x400) << "state 3";
  lcd_reset();
  part_draw_picture(0, 4);
  EXPECT_EQ(lcd_get_pixel(45, 45), 0) << "beyond the part's pictures";
  struct Bad {
    const char* name;
    uint32_t offset, size;
    uint16_t x, width, height;
  };
  // Each case breaks one quantity of an otherwise valid part. The loop holds no expectation on
  // pixels: a case passes when drawing and erasing both return without leaving their buffers.
  const Bad cases[] = {
      {"offset past the filled store", 0xFFFFFF, 800, 40, 10, 10},
      {"size past the filled store", 0, 0xFFFFFF, 40, 10, 10},
      {"size 0", 0, 0, 40, 10, 10},
      {"width and height 0xFFFF", 0, 800, 40, 0xFFFF, 0xFFFF},
      {"beyond the display", 0, 800, 600, 10, 10},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    lcd_reset();
    p.picture_offset = c.offset;
    p.picture_size = c.size;
    p.x = c.x;
    p.width = c.width;
    p.height = c.height;
    part_draw_picture(0, 0);
    part_erase(p.x, p.y, p.width, p.height, 0);
  }
  // The clamped rectangle of a 0xFFFF-sized part: the store's 100 cells are one row.
  lcd_reset();
  // The last bad case left x at 600, so the position and the picture block are put back first.
  // Only the size is wrong now.
  p.x = 40;
  p.picture_offset = 0;
  p.picture_size = 800;
  p.width = 0xFFFF;
  p.height = 0xFFFF;
  part_draw_picture(0, 0);
  EXPECT_EQ(lcd_get_pixel(41, 40), 0) << "a row of 480 cells needs more than the picture holds";
}

TEST_F(PartRefresh, WindowPartsEraseFromTheWindowsBackground) {
  screen_table[2] = ScreenRecord{};
  screen_table[2].kind = 1;
  screen_table[2].width = 200;
  screen_table[2].height = 100;  // centred at (140, 110)
  // Each background cell holds its own index, so a pixel on the display tells which cell it was
  // copied from. The largest index, 19999, fits into 16 bits.
  for (uint32_t i = 0; i < 200 * 100; ++i) background_picture[i] = uint16_t(i);
  page_part_count[0] = 0;
  page_part_count[2] = 1;
  window_open = 1;
  current_window = 2;
  part_count = 1;
  PartEntry& p = part_table[0];
  p = PartEntry{};
  p.x = 150;
  p.y = 120;
  p.width = 4;
  p.height = 2;
  // The second argument picks the axis, 0 for x and 1 for y. The window starts at (140, 110), so
  // the part at (150, 120) lies at 10 on both, and display pixel (151, 120) comes from row 10,
  // column 11: cell 2011.
  EXPECT_EQ(part_pos_in_window(0, 0, 2), 10);
  EXPECT_EQ(part_pos_in_window(0, 1, 2), 10);
  part_erase(p.x, p.y, p.width, p.height, 0);
  EXPECT_EQ(lcd_get_pixel(151, 120), 10 * 200 + 11);
  EXPECT_EQ(lcd_get_pixel(153, 121), 11 * 200 + 13);
}

TEST_F(PartRefresh, PartsInARectangleAreMarked) {
  add_part(0, 23, 0, 0, 10, 10, 1);
  add_part(1, 23, 10, 10, 10, 10, 1);
  add_part(2, 23, 50, 50, 10, 10, 1);
  for (int i = 0; i < 3; ++i) {
    part_table[i].redraw = 0;
    part_table[i].value[2] = 4;
    part_table[i].last[2] = 4;
  }
  // The rectangle ends at 5 + 5 = 10, exactly where part 1 begins, and that counts as an overlap.
  // Part 0 covers it completely but is named as the mover and left out. A marked part gets last[2]
  // = value[2] + 1, here 5, so that its value looks changed.
  parts_mark_in_rect(5, 5, 5, 5, 0);
  EXPECT_EQ(part_table[0].redraw, 0) << "the part that moved";
  EXPECT_EQ(part_table[1].redraw, 1) << "touching edges count";
  EXPECT_EQ(part_table[1].last[2], 5.0);
  EXPECT_EQ(part_table[2].redraw, 0);
}

}  // namespace
