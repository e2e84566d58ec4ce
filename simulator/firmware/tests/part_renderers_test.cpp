// The renderers of the part kinds on entries of the part table: the pictures they choose,
// the texts and numbers they format, the geometry they draw and what they record for the
// next pass; bad values and tables that hold less than the settings claim.
#include "simulator/firmware/part_renderers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <set>
#include <string>

#include "platform/rt_kernel.h"
#include "simulator/firmware/history_control.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/lcd_part.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/png_support.h"
#include "simulator/firmware/tests/runtime_support.h"

namespace {

// Stands for a lost value. NaN is unequal even to itself, so tests that check whether it was
// recorded compare bytes with memcmp instead of using EXPECT_EQ on the numbers.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// The colour of state picture s of test_part_add.
uint16_t state_colour(int s) { return uint16_t(0x100 * (s + 1)); }

// The edges are inclusive, and the start values let the first pixel found set all four. A default
// Box therefore equals the result of a search that found nothing. Comparing count as well tells a
// filled shape from a hollow one with the same edges: 150..180 by 130..140 filled is 31 x 11
// pixels.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int count = 0;
  bool operator==(const Box&) const = default;
};

// The box of the display pixels in x, y, w x h that `test` picks.
template <typename Test>
Box pixels_where(int x, int y, int w, int h, Test test) {
  // Both edges come from the same scan as the count. The test receives the raw 16-bit cell, so
  // colours given as 0xRRGGBB must be converted before they are compared.
  Box b;
  for (int py = y; py < y + h; ++py) {
    for (int px = x; px < x + w; ++px) {
      if (!test(lcd_get_pixel(uint32_t(px), uint32_t(py)))) continue;
      b.x0 = std::min(b.x0, px);
      b.y0 = std::min(b.y0, py);
      b.x1 = std::max(b.x1, px);
      b.y1 = std::max(b.y1, py);
      ++b.count;
    }
  }
  return b;
}

// Without a rectangle the whole display is searched. Pass one when another part may show the same
// colour.
Box pixels_of(uint16_t colour, int x = 0, int y = 0, int w = lcd_columns, int h = lcd_rows) {
  return pixels_where(x, y, w, h, [colour](uint16_t v) { return v == colour; });
}

// Runs renderers directly on table entries, without the checks of the refresh pass. The lock-mark
// setting starts off and the blink clock at its start, so a test that needs the other look has to
// switch it on itself.
class Renderers : public PartTableTest {
 protected:
  void SetUp() override {
    PartTableTest::SetUp();
    system_params.part_option = 0;
    blink_clock_reset();
    part_lookup_install();
  }
  void TearDown() override {
    // The lookup is global and is taken out before the base fixture cleans up, so it does not stay
    // installed for tests of other suites.
    lcd_set_part_lookup(nullptr);
    PartTableTest::TearDown();
  }
  // An empty table, store and display for the next case.
  static void fresh() {
    // Tests that loop over cases call this first. Otherwise pixels of the case before could pass
    // for the current drawing, and the picture store would fill up from case to case.
    lcd_reset();
    runtime_tables_reset();
    screen_pictures_filled = 0;
  }
  // The colour at the middle of the part: which state picture shows.
  static uint16_t shown(const PartEntry& p) { return lcd_get_pixel(p.x + p.width / 2u, p.y + p.height / 2u); }
  // number_text is shared by the renderers and holds the text formatted last, so it has to be read
  // right after the call under test.
  static std::string text() { return std::string(number_text); }
};

// ---- lamps and buttons ----

TEST_F(Renderers, BitLampBlinksAndFollowsItsBit) {
  PartEntry& lamp = add_part(0, 14, 10, 10, 20, 10, 4);
  // With the bit at 0 the lamp alternates between pictures 3 (phase 0) and 2 (phase 1). The test
  // flips blink_phase itself, and four steps meet each phase twice.
  lamp.cfg_byte[7] = 1;  // blink while the bit is 0
  lamp.value[2] = 0;
  for (int step = 0; step < 4; ++step) {
    render_bit(0);
    EXPECT_EQ(shown(lamp), state_colour(blink_phase == 0 ? 3 : 2)) << "step " << step;
    blink_phase ^= 1;
  }
  EXPECT_EQ(lamp.last[2], 0.0);

  // On without blinking: picture 0 once, then nothing until the bit changes.
  lamp.value[2] = 1;
  render_bit(0);
  EXPECT_EQ(shown(lamp), state_colour(0));
  EXPECT_EQ(lamp.redraw, 0);
  lcd_back_dirty = 0;
  render_bit(0);
  EXPECT_EQ(lcd_back_dirty, 0) << "unchanged: not drawn again";

  // A value that is neither state draws nothing and keeps the redraw request.
  PartEntry& other = add_part(1, 14, 40, 10, 20, 10, 4);
  // The renderer knows exactly 0 and 1. Keeping the redraw request on any other value means that
  // the part is drawn as soon as a proper value arrives.
  other.value[2] = 2;
  lcd_back_dirty = 0;
  render_bit(1);
  EXPECT_EQ(lcd_back_dirty, 0);
  EXPECT_EQ(other.redraw, 1);
  other.value[2] = nan_value;
  render_bit(1);
  EXPECT_EQ(other.redraw, 1) << "a lost value is neither state";

  // A two-picture button has no picture 2: its off state leaves the next part's
  // pictures, which follow in the store, off the screen.
  PartEntry& button = add_part(2, 3, 70, 10, 20, 10, 2);
  add_part(3, 14, 100, 10, 20, 10, 4);
  button.value[2] = 0;
  // Picture 0 is put on the display by hand first. The off state would need picture 2 of a
  // two-picture block, so the renderer draws nothing, picture 0 stays, and the redraw request is
  // cleared all the same.
  part_draw_picture(2, 0);
  render_bit(2);
  EXPECT_EQ(shown(button), state_colour(0));
  EXPECT_EQ(button.redraw, 0);
}

TEST_F(Renderers, DisabledPartsShowTheLockMarkWhenTheSettingIsOn) {
  PartEntry& button = add_part(0, 1, 100, 50, 60, 40, 4);
  button.enabled = 0;
  button.value[2] = 1;
  render_bit(0);
  EXPECT_EQ(pixels_of(0x001F).count, 0) << "the setting is off";
  system_params.part_option = 1;
  // The request is raised again by hand, because the value has not changed since the first call
  // and the new setting alone does not count as a change.
  button.redraw = 1;
  render_bit(0);
  const Box mark = pixels_of(0x001F);
  // The mark is 16 x 20 pixels. In the 60 x 40 button at (100, 50) it starts 16 to the right and
  // 10 down: 116..131 by 60..79.
  EXPECT_EQ(mark.x0, 116);
  EXPECT_EQ(mark.x1, 131);
  EXPECT_EQ(mark.y0, 60);
  EXPECT_EQ(mark.y1, 79);
  EXPECT_EQ(button.enabled_shown, 0);
  // The pass draws it as the disabled look too.
  lcd_reset();
  // This one goes through the whole pass instead of a direct renderer call. The equal pixel count
  // shows that the same mark is drawn for another kind of part.
  PartEntry& multi = add_part(1, 6, 100, 150, 60, 40, 2);
  multi.cfg_byte[9] = 1;  // disabled while the enable bit is 1
  multi.value[9] = 1;
  parts_refresh_screen();
  EXPECT_EQ(pixels_of(0x001F, 100, 150, 60, 40).count, mark.count);
  // Partly off the display: what lies outside is dropped.
  PartEntry& edge = add_part(2, 1, 470, 315, 10, 5, 4);
  edge.enabled = 0;
  lock_mark_draw(2);
}

TEST_F(Renderers, MultiStateLampShowsTheStateOfItsValue) {
  struct Case {
    double value;
    int states, picture;
  };
  // The value is cut to a whole number and kept within the states: 7 of 4 states shows picture 3,
  // 0.5 shows picture 0. NaN falls to the first state and infinity to the last. With 0 states the
  // lamp shows picture 0.
  const Case cases[] = {{7, 4, 3}, {-1, 4, 0}, {0.5, 4, 0}, {2, 4, 2}, {nan_value, 4, 0}, {infinity, 4, 3},
                        {5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    fresh();
    // Even the case with 0 states gets one picture in the store, since picture 0 is what it must
    // show.
    PartEntry& lamp = add_part(0, 15, 10, 10, 8, 8, c.states == 0 ? 1 : c.states);
    lamp.cfg_byte[1] = uint8_t(c.states);
    lamp.value[2] = c.value;
    render_multistate(0);
    EXPECT_EQ(shown(lamp), state_colour(c.picture));
  }
}

// ---- numbers ----

TEST_F(Renderers, NumericDisplaysFormatTheirValues) {
  struct Case {
    const char* name;
    uint8_t type, base, digits, decimals, fill;
    double value;
    const char* text;
  };
  // Fill 0 adds nothing, 1 adds zeros and 2 adds blanks up to the digit count, which is a minimum:
  // 0xABCDEF keeps its six digits in a field of four. Hexadecimal stops negative values at 0 and
  // infinity at 10^18, which is de0b6b3a7640000. Decimals divide an integer (1234 with two gives
  // 12.34), but only set the places of a float. The minus sign comes on top of the zero-filled
  // digits: -00042.
  const Case cases[] = {
      {"hexadecimal, zero fill", 0, 1, 4, 0, 1, 255, "00ff"},
      {"hexadecimal, negative", 0, 1, 4, 0, 1, -5, "0000"},
      {"hexadecimal, longer than its digits", 1, 1, 4, 0, 1, 0xABCDEF, "abcdef"},
      {"hexadecimal, blank fill", 0, 1, 4, 0, 2, 10, "   a"},
      {"hexadecimal, no fill", 0, 1, 4, 0, 0, 10, "a"},
      {"octal", 0, 2, 3, 0, 1, 8, "010"},
      {"hexadecimal, lost value", 0, 1, 2, 0, 1, nan_value, "00"},
      {"hexadecimal, infinite", 0, 1, 2, 0, 0, infinity, "de0b6b3a7640000"},
      {"signed in base 1 is decimal", 2, 1, 4, 0, 0, 1234, "1234"},
      {"BCD in base 2 is decimal", 4, 2, 4, 0, 0, 17, "17"},
      {"two decimals", 0, 0, 4, 2, 0, 1234, "12.34"},
      {"a float is not divided", 6, 0, 4, 2, 0, 12.5, "12.50"},
      {"decimal zero fill", 2, 0, 5, 0, 1, -42, "-00042"},
      {"a lost float", 6, 0, 4, 1, 0, nan_value, "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartEntry& p = add_part(0, 16, 10, 10, 200, 40, 3);
    p.cfg_byte[0] = c.type;
    p.cfg_byte[1] = c.base;
    p.cfg_byte[2] = 16;
    p.cfg_byte[15] = c.digits;
    p.cfg_byte[16] = c.decimals;
    p.cfg_byte[18] = c.fill;
    p.value[2] = c.value;
    render_numeric(0);
    EXPECT_EQ(text(), c.text);
    // Compared byte by byte, because two of the cases record NaN, which would not equal itself.
    EXPECT_EQ(std::memcmp(&p.last[2], &c.value, sizeof c.value), 0) << "the value drawn is recorded";
  }
}

TEST_F(Renderers, NumericDisplaysTakeTheirLookFromTheLimits) {
  const uint32_t normal = 0xFFFFFF, high = 0x0000FF, low = 0xFF0000;
  struct Case {
    uint8_t kind;
    double value;
    int picture;
    uint32_t colour;
  };
  // Both limits belong to their alarm side: 10 already shows the low look and 20 the high one.
  // Kind 12 has the same limits set and keeps the normal look at 25.
  const Case cases[] = {{16, 10, 2, low},    {16, 9, 2, low},    {16, 15, 0, normal}, {16, 20, 1, high},
                        {16, 25, 1, high},   {12, 10, 0, normal}, {12, 25, 0, normal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.value));
    fresh();
    PartEntry& p = add_part(0, c.kind, 10, 10, 200, 40, 3);
    p.cfg_byte[2] = 16;
    p.cfg_byte[15] = 4;
    // The factor 2 tells the two readings apart. A register value of 10 is shown as 20, which
    // would be the high limit, yet the low look has to appear.
    p.cfg_byte[19] = 1;  // scaled by 2: the limits still see the register's value
    p.cfg_int[9] = 2;
    p.cfg_byte[20] = 1;
    p.cfg_int[5] = 10;
    p.cfg_int[6] = 20;
    p.cfg_int[0] = int32_t(normal);
    p.cfg_int[1] = int32_t(high);
    p.cfg_int[3] = int32_t(low);
    p.value[2] = c.value;
    render_numeric(0);
    EXPECT_EQ(text(), std::to_string(int(c.value) * 2));
    EXPECT_EQ(lcd_get_pixel(11, 11), state_colour(c.picture));
    EXPECT_GT(pixels_of(colour_to_rgb565(c.colour), 10, 10, 200, 40).count, 0);
  }
  // Limits from their addresses; a source without a meaning takes the constants.
  PartEntry& p = part_table[0];
  // Goes on with the entry of the last case, so the constants 10 and 20 are still set. Source 1
  // reads low 30 and high 40 from value[3] and value[4], which makes 25 low. Source 7 falls back
  // to the constants, and the same 25 is high.
  p.kind = 16;
  p.cfg_byte[21] = 1;
  p.value[3] = 30;
  p.value[4] = 40;
  p.value[2] = 25;
  render_numeric(0);
  EXPECT_EQ(lcd_get_pixel(11, 11), state_colour(2));
  p.cfg_byte[21] = 7;
  render_numeric(0);
  EXPECT_EQ(lcd_get_pixel(11, 11), state_colour(1));
}

TEST_F(Renderers, APasswordEntryShowsStarsWhateverItsValue) {
  // Returns the whole back buffer, so two calls are equal only if every cell is. Each call starts
  // from an empty display and store, which leaves the arguments as the sole difference.
  auto frame_of = [](double value, uint8_t password) {
    fresh();
    PartEntry& p = test_part_add(0, 12, 10, 10, 200, 40, 1);
    p.cfg_byte[2] = 16;
    p.cfg_byte[15] = 4;
    p.cfg_byte[22] = password;
    p.cfg_int[0] = 0xFFFFFF;
    p.value[2] = value;
    render_numeric(0);
    return std::vector<uint16_t>(lcd_back_buffer, lcd_back_buffer + lcd_cells);
  };
  EXPECT_EQ(frame_of(1234, 1), frame_of(9876, 1));
  EXPECT_NE(frame_of(1234, 1), frame_of(1234, 0));
  // The counter-check: without the password setting the two values do give different frames, so
  // the equality above is not due to a renderer that draws nothing.
  EXPECT_NE(frame_of(1234, 0), frame_of(9876, 0));
}

// ---- texts ----

TEST_F(Renderers, AsciiDisplaysSwapBytesAndDropTheOddLastOne) {
  auto frame_of = [](const char* data, uint8_t count, uint8_t swap) {
    fresh();
    PartEntry& p = test_part_add(0, 17, 10, 10, 200, 40, 1);
    p.cfg_byte[2] = 32;
    p.cfg_byte[15] = count;
    p.cfg_byte[16] = swap;
    p.cfg_int[0] = 0xFFFFFF;
    // Copies the characters without a closing zero byte, as a register block may hold them. The
    // count in byte 15 and the array's length then have to end the text.
    std::memcpy(p.ascii_data, data, std::strlen(data));
    render_ascii(0);
    EXPECT_EQ(std::memcmp(p.ascii_shown, p.ascii_data, sizeof p.ascii_data), 0);
    return std::vector<uint16_t>(lcd_back_buffer, lcd_back_buffer + lcd_cells);
  };
  // Swapping works on pairs: AB becomes BA and CD becomes DC, while the E has no partner and is
  // dropped. The result has to match a plain BADC of four characters, cell for cell.
  EXPECT_EQ(frame_of("ABCDE", 5, 1), frame_of("BADC", 4, 0));
  EXPECT_NE(frame_of("ABCDE", 5, 0), frame_of("BADC", 4, 0));
  // 64 characters without a zero byte: 63 are drawn, nothing past the entry is read.
  const std::string full(64, 'W');
  frame_of(full.c_str(), 64, 0);
  // An entry that shows no monitored text draws nothing.
  lcd_reset();
  PartEntry& entry = add_part(0, 13, 10, 10, 200, 40, 1);
  entry.cfg_byte[15] = 4;
  entry.ascii_data[0] = 'A';
  lcd_back_dirty = 0;
  render_ascii(0);
  EXPECT_EQ(lcd_back_dirty, 0);
}

// A message display of `records` messages at x 100, 200 wide, its frame picture followed
// by the message table in its picture block.
PartEntry& message_part(int32_t i, uint16_t y, int records) {
  // Builds the block as frame picture first, message table directly behind it. The table gets as
  // many bytes as the frame, 200 x 40 x 2 = 16000, which is room for 150 whole records of 106
  // bytes. It extends the store right after the part is added, so no other part may be added in
  // between.
  const uint16_t w = 200, h = 40;
  PartEntry& p = test_part_add(i, 7, 100, y, w, h, 1);
  const uint32_t frame = p.picture_size;
  p.picture_size = 2 * frame;
  std::memset(reinterpret_cast<uint8_t*>(screen_part_pictures) + p.picture_offset + frame, 0, frame);
  screen_pictures_filled += frame;
  p.cfg_byte[1] = uint8_t(records);
  p.cfg_byte[9] = 0;
  p.cfg_byte[10] = 0;
  p.cfg_byte[11] = 0;
  // aux[3] is the x at which the text is drawn. It starts at the part's left edge and moves with
  // the message.
  p.aux[3] = p.x;
  return p;
}

void set_message(const PartEntry& p, int m, uint8_t height, uint8_t movement, uint8_t speed, const std::string& text) {
  // A record is 106 bytes: height, three colour bytes, movement, speed and 100 bytes of text. The
  // table starts at half the block because message_part doubled the size. The colour is set to
  // white, which is why the tests look for 0xFFFF pixels.
  uint8_t* r = reinterpret_cast<uint8_t*>(screen_part_pictures) + p.picture_offset + p.picture_size / 2 + 106 * m;
  r[0] = height;
  r[1] = 0xFF;
  r[2] = 0xFF;
  r[3] = 0xFF;
  r[4] = movement;
  r[5] = speed;
  std::memset(r + 6, 0, 100);
  // A text of 100 characters fills the field and leaves no zero byte behind it. Anything longer is
  // cut, so that it does not run into the next record.
  std::memcpy(r + 6, text.data(), std::min<size_t>(text.size(), 100));
}

TEST_F(Renderers, MessagesMoveBySpeedAndHeight) {
  struct Case {
    const char* name;
    uint8_t height, speed;
    int passes_per_step;
    double step;
  };
  // A message moves on every (10 - speed)th pass: each pass at 9, every fifth at 5, every tenth at
  // 0. The letter height sets the distance, 8 pixels at height 16 and 32 at height 128.
  const Case cases[] = {{"speed 9: every pass", 16, 9, 1, 8},
                        {"speed 0: every tenth pass", 16, 0, 10, 8},
                        {"speed 5: every fifth pass", 16, 5, 5, 8},
                        {"height 128: 32 pixels a step", 128, 9, 1, 32},
                        {"a speed past 9 counts as 9", 16, 200, 1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    PartEntry& p = message_part(0, 10, 1);
    set_message(p, 0, c.height, 1, c.speed, "AB");
    // Three full rounds are run, so a counter that works once but is not restarted would be
    // noticed. Movement 1 goes to the right, so the position grows by the step and stands still in
    // between.
    for (int pass = 1; pass <= 3 * c.passes_per_step; ++pass) {
      const double before = p.aux[3];
      render_message(0);
      EXPECT_EQ(p.aux[3] - before, pass % c.passes_per_step == 0 ? c.step : 0.0) << "pass " << pass;
    }
  }
}

TEST_F(Renderers, MessagesReadOnlyTheRecordsTheirBlockHolds) {
  PartEntry& p = message_part(0, 10, 3);  // claims three messages
  set_message(p, 0, 16, 0, 9, "HELLO");
  // The block holds records 0 .. 149: record 1 is there, and empty.
  p.value[2] = 1;
  render_message(0);
  EXPECT_EQ(pixels_of(0xFFFF, 100, 10, 200, 40).count, 0) << "record 1 is empty";
  p.value[2] = 0;
  render_message(0);
  EXPECT_GT(pixels_of(0xFFFF, 100, 10, 200, 40).count, 0);
  // A table cut short by the filled store: the frame alone.
  lcd_reset();
  p.cfg_byte[1] = 200;
  p.value[2] = 199;
  // Leaves room for ten records behind the frame while the part claims 200 and asks for number
  // 199. The renderer has to go by what the store is filled with, not by the count in the
  // settings.
  screen_pictures_filled = p.picture_offset + p.picture_size / 2 + 106 * 10;
  for (int pass = 0; pass < 10; ++pass) render_message(0);  // a missing record moves at speed 0
  EXPECT_EQ(shown(p), state_colour(0));
  EXPECT_EQ(pixels_of(0xFFFF).count, 0);
  // A text of 100 characters without its zero byte, wider than the part, still: cut to
  // the part.
  screen_pictures_filled = p.picture_offset + p.picture_size;
  p.value[2] = 0;
  set_message(p, 0, 16, 0, 9, std::string(100, 'X'));
  render_message(0);
  const Box text = pixels_of(0xFFFF);
  EXPECT_GE(text.x0, 100);
  EXPECT_LE(text.x1, 300);
}

TEST_F(Renderers, LongRightMovingMessagesKeepTheirOwnPlace) {
  PartEntry& a = message_part(0, 10, 1);
  PartEntry& b = message_part(1, 60, 1);
  const std::string long_text(40, 'M');
  set_message(a, 0, 16, 1, 9, long_text);
  set_message(b, 0, 16, 1, 9, long_text);
  render_message(0);
  // cfg_byte[11] holds the place reached in a text that is wider than its part. 40 wide letters do
  // not fit into 200 pixels, so the first call already changes it.
  const uint8_t after_one = a.cfg_byte[11];
  EXPECT_NE(after_one, 0);
  render_message(0);
  render_message(0);
  render_message(1);
  // The first part has been drawn three times by now and the second once. The second shows the
  // value the first had after one call, so the place is kept per entry and not in a common
  // variable.
  EXPECT_EQ(b.cfg_byte[11], after_one) << "the second message starts where the first one did";
  EXPECT_NE(a.cfg_byte[11], after_one);
}

// ---- small helpers ----

TEST(RendererHelpers, LimitZonesBcdAndPowers) {
  struct Zone {
    double value, high, low;
    int32_t zone;
  };
  // The zones run upwards: 0 below the low limit, 1 at it, 2 between, 3 at the high limit, 4 above
  // it. Swapped limits and NaN both end in zone 1.
  const Zone zones[] = {{5, 20, 10, 0},  {10, 20, 10, 1}, {15, 20, 10, 2},       {20, 20, 10, 3},
                        {25, 20, 10, 4}, {15, 10, 20, 1}, {nan_value, 20, 10, 1}};
  for (const Zone& z : zones) EXPECT_EQ(limit_zone(z.value, z.high, z.low), z.zone) << z.value;
  // The first two bytes are the lower four digits and the last two the upper four: 98 76 and 54 32
  // give 54329876.
  EXPECT_EQ(bcd32_to_uint(0x98, 0x76, 0x54, 0x32), 54329876u);
  EXPECT_EQ(bcd32_to_uint(0x00, 0x01, 0x00, 0x00), 1u);
  EXPECT_EQ(max3(1, 7, 3), 7);
  EXPECT_EQ(max3(-5, -9, -6), -5);
  EXPECT_EQ(max3(2, 2, 9), 9);
  EXPECT_DOUBLE_EQ(div_pow10(1234, 2), 12.34);
  EXPECT_DOUBLE_EQ(div_pow10(5, 10), 5e-10);
  EXPECT_EQ(div_pow10(1234, 0), 1234);
  // Powers from 0 to 10 are covered by the cases above. Past that the value comes back undivided.
  EXPECT_EQ(div_pow10(1234, 11), 1234);
  // The second argument is the answer for NaN. Values too large for 32 bits stop at its ends, and
  // fractions are cut towards zero, so -2.9 gives -2 and not -3.
  EXPECT_EQ(value_whole(nan_value, 7), 7);
  EXPECT_EQ(value_whole(1e300, 0), INT32_MAX);
  EXPECT_EQ(value_whole(-infinity, 0), INT32_MIN);
  EXPECT_EQ(value_whole(-2.9, 0), -2);
}

TEST_F(Renderers, ThePartLookupAnswersFromThePartTable) {
  PartEntry& p = add_part(0, 12, 10, 20, 30, 40, 1);
  p.cfg_byte[2] = 32;
  p.cfg_byte[7] = 1;
  p.cfg_byte[15] = 6;
  p.cfg_byte[17] = 2;
  p.cfg_byte[22] = 1;
  lcd_part_info info{};
  // Has to hold before the fields are read, as a failed lookup need not fill them.
  ASSERT_TRUE(lcd_part(0, &info));
  EXPECT_EQ(info.x, 10);
  EXPECT_EQ(info.y, 20);
  EXPECT_EQ(info.width, 30);
  EXPECT_EQ(info.height, 40);
  EXPECT_EQ(info.kind, 12);
  EXPECT_EQ(info.font_code, 32);
  EXPECT_EQ(info.second_style, 1);
  EXPECT_EQ(info.digit_count, 6);
  EXPECT_EQ(info.alignment, 2);
  EXPECT_EQ(info.password, 1);
  // The address is compared, not the value: text drawing gets a pointer into the entry itself, so
  // a change made through it is kept in the table.
  EXPECT_EQ(info.scroll_index, &p.cfg_byte[10]);
  EXPECT_FALSE(lcd_part(1, &info)) << "past the parts in use";
  // A window's parts are known while it is open.
  part_count = 100;
  EXPECT_TRUE(lcd_part(99, &info));
  EXPECT_FALSE(lcd_part(100, &info));
  EXPECT_FALSE(lcd_part(250, &info));
  EXPECT_FALSE(lcd_part(-1, &info));
}

// ---- clocks and pictures ----

class ClockRenderers : public Renderers {
 protected:
  void SetUp() override {
    Renderers::SetUp();
    // The expected texts are UTC. Without the fixed zone the hours, and near midnight the date and
    // weekday, would depend on the machine. tzset makes the C library take over the changed
    // variable.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // Restarts the virtual clock at the given second. Time does not run on by itself in between, so
  // a test may render several times and still see the same moment.
  static void at(std::time_t wall) { rt_kernel_configure(rt_clock_virtual, wall); }
  const std::time_t thursday_0905 = 1709802303;  // 2024-03-07 09:05:03
  const std::time_t sunday = 1710072000;         // 2024-03-10
  const std::time_t wednesday = 1709726400;      // 2024-03-06
};

TEST_F(ClockRenderers, TimeAndDateDisplaysFormatTheClock) {
  at(thursday_0905);
  struct Case {
    uint8_t kind, format;
    const char* text;
  };
  // An unknown format, 2 for the time or 9 for the date, gives an empty text. The background
  // picture is drawn all the same, which the loop checks separately from the characters.
  const Case cases[] = {{20, 1, "09:05:03"}, {20, 0, "09:05"},    {20, 2, ""},         {21, 5, "24.03.07"},
                        {21, 0, "07/03/24"}, {21, 1, "03/07/24"}, {21, 8, "24-03-07"}, {21, 9, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " format " + std::to_string(c.format));
    fresh();
    PartEntry& p = add_part(0, c.kind, 10, 10, 200, 40, 1);
    p.cfg_byte[0] = c.format;
    p.cfg_byte[2] = 16;
    p.cfg_int[0] = 0xFFFFFF;
    c.kind == 20 ? render_time(0) : render_date(0);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(lcd_get_pixel(11, 11), state_colour(0));
    EXPECT_EQ(pixels_of(0xFFFF).count > 0, c.text[0] != 0) << "characters drawn";
  }
}

TEST_F(ClockRenderers, WeekdaysShowTheirPictureAndBlink) {
  at(sunday);
  PartEntry& p = add_part(0, 22, 10, 10, 8, 8, 14);
  // Each weekday owns two pictures, counted from Sunday: day d shows 2d, and 2d + 1 in the second
  // blink phase. Sunday has 0 and 1, Wednesday as day 3 has 6 and 7.
  render_weekday(0);
  EXPECT_EQ(shown(p), state_colour(0));
  p.cfg_byte[7] = 1;
  blink_phase = 1;
  render_weekday(0);
  EXPECT_EQ(shown(p), state_colour(1));
  at(wednesday);
  p.cfg_byte[3] = 1;
  for (int phase : {0, 1, 0}) {
    blink_phase = uint8_t(phase);
    render_weekday(0);
    EXPECT_EQ(shown(p), state_colour(6 + phase));
  }
}

TEST_F(Renderers, GifsRunTheirFramesAndHoldOnTheirBit) {
  PartEntry& gif = add_part(0, 25, 10, 10, 8, 8, 4);
  gif.cfg_byte[1] = 4;
  // The first call shows frame 0 and each further call the next one, back to 0 after the fourth.
  // After this loop the next frame would be 2.
  for (int frame : {0, 1, 2, 3, 0, 1}) {
    render_gif(0);
    EXPECT_EQ(shown(gif), state_colour(frame));
  }
  gif.cfg_byte[13] = 1;  // bit control, stop by the bit, run level 1
  gif.cfg_byte[9] = 1;
  gif.cfg_byte[10] = 1;
  // The run level is 1, so a bit of 0 holds the picture at frame 0. The hidden counter goes on
  // through 2, 3 and 0 in the three passes, which is why the next running frame is 1.
  gif.value[2] = 0;
  for (int pass = 0; pass < 3; ++pass) {
    render_gif(0);
    EXPECT_EQ(shown(gif), state_colour(0));
  }
  gif.value[2] = 1;
  render_gif(0);
  EXPECT_EQ(shown(gif), state_colour(1)) << "the counter ran on while it held";
  // Losing value[1] shows frame 0, although the bit still says run and frame 2 would be next.
  gif.value[1] = nan_value;
  render_gif(0);
  EXPECT_EQ(shown(gif), state_colour(0));
}

TEST_F(Renderers, PictureDisplaysCycleAndFollowTheirValue) {
  PartEntry& cycle = add_part(0, 26, 10, 10, 8, 8, 3);
  cycle.cfg_byte[1] = 2;
  cycle.cfg_byte[7] = 3;
  cycle.cfg_byte[8] = 5;
  // Without a redraw request the first passes draw nothing, so the cycle counter alone decides
  // when a picture changes.
  cycle.redraw = 0;
  int changes = 0;
  uint16_t before = shown(cycle);
  for (int pass = 1; pass <= 18; ++pass) {
    render_picture(0);
    if (shown(cycle) != before) {
      // The setting of 5 means a change on every sixth pass, so 18 passes bring changes at 6, 12
      // and 18. Counting them as well catches a picture that never changes.
      EXPECT_EQ(pass % 6, 0) << "pass " << pass;
      ++changes;
      before = shown(cycle);
    }
  }
  EXPECT_EQ(changes, 3);

  struct Case {
    double value;
    int pictures, picture;
  };
  // By value, the number is kept within the pictures: 9 of three shows the last, -1 and NaN the
  // first. With a single picture a value of 2 still shows picture 0.
  for (const Case& c : {Case{9, 3, 2}, Case{-1, 3, 0}, Case{1, 3, 1}, Case{2, 1, 0}, Case{nan_value, 3, 0}}) {
    SCOPED_TRACE(c.value);
    fresh();
    PartEntry& p = add_part(0, 26, 10, 10, 8, 8, c.pictures);
    p.cfg_byte[1] = 1;
    p.cfg_byte[7] = uint8_t(c.pictures);
    p.value[2] = c.value;
    render_picture(0);
    EXPECT_EQ(shown(p), state_colour(c.picture));
    EXPECT_EQ(p.redraw, 0);
  }
}

// ---- geometry ----

TEST_F(Renderers, MeterNeedlesPointAlongTheDial) {
  const uint32_t needle = 0x00FF00;
  // Pivot (200, 150) drawn one row lower, needle 50 long.
  auto needle_box = [&](double value, int dial, int low, int high) {
    fresh();
    PartEntry& p = test_part_add(0, 19, 120, 80, 160, 100, 1);
    p.cfg_byte[2] = uint8_t(dial);
    p.cfg_int[0] = low;
    p.cfg_int[1] = high;
    p.cfg_int[6] = 200;
    p.cfg_int[7] = 150;
    p.cfg_int[8] = 50;
    p.cfg_int[9] = int32_t(needle);
    p.value[2] = value;
    render_meter(0);
    EXPECT_EQ(lcd_get_pixel(121, 81), state_colour(0)) << "the dial";
    // Everything that does not have the dial's colour counts as needle, so the box also covers
    // edge pixels whatever colour they have.
    return pixels_where(120, 80, 160, 100, [](uint16_t v) { return v != state_colour(0); });
  };
  // Dial 0 sweeps from left over the top to right. With pivot x 200 and length 50 the tip of value
  // 0 is at x 150, that of value 100 near x 250, and value 50 points up to y 151 - 50 = 101.
  const Box left = needle_box(0, 0, 0, 100);
  EXPECT_EQ(left.x0, 150);
  EXPECT_GE(left.x1, 199);
  EXPECT_LE(left.x1, 201);
  EXPECT_GE(left.y0, 150);
  EXPECT_LE(left.y1, 152);
  const Box up = needle_box(50, 0, 0, 100);
  EXPECT_EQ(up.y0, 101);
  EXPECT_GE(up.y1, 150);
  EXPECT_GE(up.x0, 198);
  EXPECT_LE(up.x1, 201);
  const Box right = needle_box(100, 0, 0, 100);
  EXPECT_GE(right.x1, 249);
  EXPECT_LE(right.x0, 201);
  EXPECT_GE(right.y0, 149);
  EXPECT_EQ(needle_box(150, 0, 0, 100), right) << "past the maximum: at the end";
  EXPECT_EQ(needle_box(-20, 0, 0, 100), left) << "below the minimum: at the start";
  EXPECT_EQ(needle_box(nan_value, 0, 0, 100), left) << "a lost value: at the start";
  // Equal limits give no share of the range to turn into an angle, so no needle is drawn, but the
  // dial still is.
  EXPECT_EQ(needle_box(50, 0, 0, 0).count, 0) << "an empty range: the dial alone";
  EXPECT_EQ(needle_box(50, 4, 0, 100).count, 0) << "a dial without needle geometry";
  const Box top = needle_box(0, 1, 0, 100);  // full circle from the top
  EXPECT_EQ(top.y0, 101);
}

TEST_F(Renderers, DynamicShapesTakeTheirRectangleFromTheirWords) {
  const uint32_t fill = 0x0000FF;  // red
  const uint16_t fill565 = colour_to_rgb565(fill);
  auto shape = [&](uint8_t kind, uint8_t by_position, uint8_t by_size) -> PartEntry& {
    fresh();
    PartEntry& p = test_part_add(0, kind, 100, 100, 0, 0, 0);
    p.cfg_byte[1] = by_position;
    p.cfg_byte[2] = by_size;
    p.cfg_byte[7] = 1;
    p.cfg_int[0] = int32_t(fill);
    // The size is set after the entry is added with 0 x 0, so no pictures go into the store for
    // it. cfg_int[5] to [8] keep the home rectangle, which stays fixed while x, y, width and
    // height follow what was drawn last.
    p.width = 50;
    p.height = 50;
    p.cfg_int[5] = 100;
    p.cfg_int[6] = 100;
    p.cfg_int[7] = 50;
    p.cfg_int[8] = 50;
    return p;
  };
  PartEntry& circle = shape(23, 0, 1);
  // The word is the diameter. The home centre is 100 + 25 = 125, so the circle starts at 125 - 10
  // = 115, and the recorded size is 21 because both edges are included.
  circle.value[2] = 20;
  render_dyn_circle(0);
  const Box disc = pixels_of(fill565);
  EXPECT_EQ(lcd_get_pixel(125, 125), fill565) << "centred on the home centre";
  EXPECT_GE(disc.x0, 115);
  EXPECT_GE(disc.y0, 115);
  EXPECT_LE(disc.x1, 135);
  EXPECT_LE(disc.y1, 135);
  EXPECT_GE(disc.x1 - disc.x0, 18) << "radius 10";
  EXPECT_EQ(circle.x, 115);
  EXPECT_EQ(circle.y, 115);
  EXPECT_EQ(circle.width, 21);
  EXPECT_EQ(circle.height, 21);
  lcd_back_dirty = 0;
  render_dyn_circle(0);
  EXPECT_EQ(lcd_back_dirty, 0) << "unchanged words: nothing drawn";

  PartEntry& rect = shape(24, 0, 1);
  rect.width = 80;
  rect.height = 40;
  rect.cfg_int[7] = 80;
  rect.cfg_int[8] = 40;
  // The fixed corner is (100 + 80, 100 + 40) = (180, 140). A size of 30 x 10 measured back from
  // there starts at (150, 130), and with both edges drawn it covers 31 x 11 pixels.
  rect.cfg_byte[9] = 3;  // the bottom-right corner stays
  rect.value[2] = 30;
  rect.value[3] = 10;
  render_dyn_rect(0);
  const Box drawn = pixels_of(fill565);
  EXPECT_EQ(drawn, (Box{150, 130, 180, 140, 31 * 11}));

  PartEntry& wide = shape(24, 1, 1);
  wide.value[0] = 0;
  wide.value[1] = 0;
  wide.value[2] = 5000;
  wide.value[3] = 10;
  render_dyn_rect(0);
  EXPECT_EQ(wide.width, 801) << "sizes stop at 800";
  wide.value[2] = -7;
  render_dyn_rect(0);
  // The 801-wide shape of the call before was red too, so a count of 0 also shows that the old
  // drawing has been erased.
  EXPECT_EQ(pixels_of(fill565).count, 0) << "a negative size draws nothing";
  wide.value[0] = nan_value;
  // A copy, not a reference: the entry is compared with what it was before the call that sees the
  // lost word.
  const PartEntry before = wide;
  lcd_back_dirty = 0;
  render_dyn_rect(0);
  EXPECT_EQ(lcd_back_dirty, 0) << "a lost word leaves the shape where it is";
  EXPECT_EQ(wide.x, before.x);
  EXPECT_EQ(wide.width, before.width);
}

TEST_F(Renderers, DynamicShapesInAWindowStayInsideIt) {
  // A 200 x 100 window at (140, 110); its part's home rectangle holds the origin already.
  screen_table[2] = ScreenRecord{};
  screen_table[2].kind = 1;
  screen_table[2].width = 200;
  screen_table[2].height = 100;
  window_rect = {140, 110, 200, 100};
  current_window = 2;
  window_open = 1;
  const uint16_t fill565 = colour_to_rgb565(0x0000FF);
  struct Case {
    const char* name;
    uint8_t by_position, by_size;
    double x, y, w, h;
    Box drawn;
  };
  // Positions from the words start at the window's origin: 10, 5 becomes 150, 115. The window's
  // last column is 339 and its last row 209, but shapes are cut at 337 and 207, which leaves a
  // border of two pixels. A home position is a display position already and is not moved again.
  const Case cases[] = {
      {"a position from the words is moved by the origin", 1, 0, 10, 5, 0, 0, {150, 115, 170, 125, 21 * 11}},
      {"cut at the window's right border", 1, 0, 190, 5, 0, 0, {330, 115, 337, 125, 8 * 11}},
      {"cut at its bottom border", 1, 0, 10, 95, 0, 0, {150, 205, 170, 207, 21 * 3}},
      {"wholly outside: nothing", 1, 0, 250, 5, 0, 0, {}},
      {"a size keeps the home position", 0, 1, 0, 0, 30, 20, {150, 120, 180, 140, 31 * 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lcd_reset();
    PartEntry& p = add_part(0, 24, 150, 120, 20, 10, 0);
    // With no screen parts, entry 0 counts as the window's. Otherwise the shape would be handled
    // as a screen part, without the origin and the cutting.
    page_part_count[0] = 0;  // the window's first part
    p.cfg_byte[1] = c.by_position;
    p.cfg_byte[2] = c.by_size;
    p.cfg_byte[7] = 1;
    p.cfg_int[0] = 0x0000FF;
    p.cfg_int[5] = 150;
    p.cfg_int[6] = 120;
    p.cfg_int[7] = 20;
    p.cfg_int[8] = 10;
    p.value[0] = c.x;
    p.value[1] = c.y;
    p.value[2] = c.w;
    p.value[3] = c.h;
    render_dyn_rect(0);
    EXPECT_EQ(pixels_of(fill565), c.drawn);
  }
}

// Every renderer on entries of random settings, rectangles, values and picture blocks, in
// a window or not: nothing is read or written outside a buffer and every call returns.
TEST_F(Renderers, RandomEntriesStayInsideTheirBuffers) {
  static const uint8_t kinds[] = {1, 2, 3, 4, 6, 7, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 79, 82};
  const double specials[] = {nan_value, infinity, -infinity, 1e300, -1e300, 0.5, -1, 65536, 4294967296.0};
  // A fixed seed gives the same entries on every run, so the round number in a failure is enough
  // to find the case again.
  uint64_t seed = 20261216;
  auto next = [&seed]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // The upper bits are taken because the low bits of such a generator repeat after very short
    // periods, and most uses below take a small remainder.
    return uint32_t(seed >> 33);
  };
  for (uint32_t i = 0; i < part_picture_store_cells; ++i) screen_part_pictures[i] = uint16_t(i * 40503u);
  std::memcpy(window_part_pictures, screen_part_pictures, sizeof window_part_pictures);
  screen_table[2] = ScreenRecord{};
  screen_table[2].kind = 1;
  screen_table[2].width = 200;
  screen_table[2].height = 100;
  window_rect = {140, 110, 200, 100};
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    const bool window = next() % 4 == 0;
    window_open = window ? 1 : 0;
    current_window = 2;
    // Entry 1 is the one under test. It is the window's first part when the screen has one part,
    // and the screen's second when it has two.
    page_part_count[0] = window ? 1 : 2;
    part_count = 2;
    const int32_t i = 1;
    PartEntry& p = part_table[i];
    p = PartEntry{};
    p.kind = kinds[next() % sizeof kinds];
    const bool big = next() % 8 == 0;
    p.x = uint16_t(big ? next() : next() % 500);
    p.y = uint16_t(big ? next() : next() % 340);
    p.width = uint16_t(big ? next() : next() % 300);
    p.height = uint16_t(big ? next() : next() % 200);
    // Three of four setting bytes stay below 4. Purely random bytes would rarely choose a mode
    // that exists, and most rounds would stop at the first check.
    for (uint8_t& b : p.cfg_byte) b = uint8_t(next() % 4 == 0 ? next() : next() % 4);
    for (int32_t& v : p.cfg_int) v = int32_t(next() % 4 == 0 ? next() : next() % 300);
    for (double& v : p.value) v = next() % 3 == 0 ? specials[next() % 9] : double(int32_t(next() % 400) - 50);
    for (double& v : p.last) v = next() % 2 ? 1.0 : nan_value;
    for (uint8_t& b : p.ascii_data) b = uint8_t(next());
    p.aux[3] = next() % 5 == 0 ? nan_value : double(next() % 600);
    p.redraw = uint8_t(next() % 2);
    p.enabled = uint8_t(next() % 2);
    // A third of the offsets and sizes are arbitrary and the rest are plausible. The filled marks
    // are random too, so a block may lie inside the store, cross the mark or start behind it.
    p.picture_offset = next() % 3 == 0 ? next() : next() % part_picture_store_size;
    p.picture_size = next() % 3 == 0 ? next() : next() % 400000;
    screen_pictures_filled = next() % part_picture_store_size;
    window_pictures_filled = next() % part_picture_store_size;
    system_params.part_option = uint8_t(next() % 2);
    blink_phase = uint8_t(next() % 2);
    // Called directly, without the visibility and enable rules of the pass, so each renderer has
    // to cope with its entry alone. There is no expectation: finishing all rounds is the result.
    part_renderer(p.kind)(i);
  }
  window_open = 0;
}

TEST_F(Renderers, GraphicMovesStandWhereTheirWordsPutThem) {
  struct Case {
    const char* name;
    uint8_t mode;
    int32_t c0, c1, c2, c3;
    double value;
    int x;
  };
  // By offset, the value is added to the home x of 50 and kept within c0..c1: 50 - 80 gives 0, 50
  // + 400 gives 300. By value, its share of c2..c3 is laid over c0..c1: 5 of 0..10 gives 100, and
  // reversed 2 gives 200 - 40 = 160. Equal value limits give the start. The display's width of 480
  // is the last bound.
  const Case cases[] = {
      {"offset below the lowest position", 0, 0, 300, 0, 0, -80, 0},
      {"offset past the highest position", 0, 0, 300, 0, 0, 400, 300},
      {"offset inside", 0, 0, 300, 0, 0, 25, 75},
      {"by value, half way", 3, 0, 200, 0, 10, 5, 100},
      {"by value, equal value limits", 3, 0, 200, 10, 10, 5, 0},
      {"by value, reversed", 5, 0, 200, 0, 10, 2, 160},
      {"by value, past the value range", 3, 0, 200, 0, 10, 50, 200},
      {"a lost value stays", 0, 0, 300, 0, 0, nan_value, 50},
      {"past the display", 0, 0, 1000, 0, 0, 900, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    PartEntry& p = add_part(0, 27, 50, 60, 10, 10, 2);
    p.cfg_byte[1] = 2;
    p.cfg_byte[2] = c.mode;
    p.cfg_int[0] = c.c0;
    p.cfg_int[1] = c.c1;
    p.cfg_int[2] = c.c2;
    p.cfg_int[3] = c.c3;
    p.cfg_int[4] = 50;
    p.cfg_int[5] = 60;
    p.value[0] = 1;
    p.value[1] = c.value;
    render_graphic_move(0);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, 60);
    // Further right the 10-pixel picture would no longer lie wholly on the display, so only its
    // position is checked there.
    if (c.x < 470) {
      EXPECT_EQ(lcd_get_pixel(uint32_t(c.x + 5), 65), state_colour(1));
    }
    lcd_back_dirty = 0;
    // Offsets count from the home position in cfg_int[4] and [5], not from where the part stands,
    // so a second call with the same value finds nothing to move.
    render_graphic_move(0);
    EXPECT_EQ(lcd_back_dirty, 0) << "unchanged: not moved again";
  }
}

// A slider of 0 to 1000, 40 x 160 at (100, 50), its track 140 long from y 60: the knob of
// picture 1 (20 x 16 at (110, 120)) stands with its middle at the value's place, kept on
// the part; the rest shows picture 0.
TEST_F(Renderers, ASlidersKnobStandsAtItsValue) {
  struct Case {
    const char* name;
    uint8_t direction;
    double value;
    int top;
  };
  // The place on the track less half the knob's height of 16 gives its top. Up, 250 of 1000 is 35
  // of 140 pixels above the track's end at 200: 165 - 8 = 157. Down, it is 60 + 35 - 8 = 87.
  const Case cases[] = {
      {"up, the maximum at the top", 0, 1000, 52},  {"up, a quarter", 0, 250, 157},
      {"up, the minimum at the bottom", 0, 0, 192}, {"down, a quarter", 1, 250, 87},
      {"past the range", 0, 5000, 52},             {"a lost value: the minimum's place", 0, nan_value, 192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    PartEntry& p = add_part(0, 82, 100, 50, 40, 160, 2);
    p.cfg_byte[1] = c.direction;
    p.cfg_int[1] = 1000;
    const int32_t knob[4] = {110, 120, 20, 16}, track[4] = {118, 60, 4, 140};
    for (int k = 0; k < 4; ++k) p.cfg_int[6 + k] = knob[k], p.cfg_int[10 + k] = track[k];
    p.value[2] = c.value;
    render_slider(0);
    const Box k = pixels_of(state_colour(1));
    EXPECT_EQ(k.count, 20 * 16);
    EXPECT_EQ(k.x0, 110);
    EXPECT_EQ(k.y0, c.top);
    // All cells outside the knob must show picture 0, so together the two counts leave no cell of
    // another colour.
    EXPECT_EQ(pixels_of(state_colour(0)).count, 40 * 160 - 20 * 16);
  }
}

TEST_F(Renderers, BarGraphsFillByValueReferenceAndAlarms) {
  struct Case {
    const char* name;
    uint8_t direction, from_reference, alarms;
    double value;
    int from, to;  // rows (or columns) of the fill, to exclusive
    int picture;
  };
  // 200 units lie on 100 cells, so a cell is 2 units, and rows count from the top. Upwards, 100
  // fills rows 50 to 99. From the reference 100 at row 50, a value of 150 fills 25 to 49 and 50
  // fills 50 to 74. The alarm pictures need a value beyond the limit: 20 at the low alarm still
  // has the normal fill.
  const Case cases[] = {
      {"up, half", 0, 0, 0, 100, 50, 100, 1},
      {"up from the reference, above it", 0, 1, 0, 150, 25, 50, 1},
      {"up from the reference, below it", 0, 1, 0, 50, 50, 75, 1},
      {"down, a quarter", 1, 0, 0, 50, 0, 25, 1},
      {"left, half", 2, 0, 0, 100, 50, 100, 1},
      {"right, full past the maximum", 3, 0, 0, 900, 0, 100, 1},
      {"below the low alarm", 0, 0, 1, 10, 95, 100, 2},
      {"at the low alarm", 0, 0, 1, 20, 90, 100, 1},
      {"above the high alarm", 0, 0, 1, 190, 5, 100, 3},
      {"a lost value: empty", 0, 0, 0, nan_value, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const bool vertical = c.direction < 2;
    PartEntry& p = add_part(0, 28, 100, 100, vertical ? 10 : 100, vertical ? 100 : 10, 4);
    p.cfg_byte[1] = c.direction;
    p.cfg_byte[2] = c.from_reference;
    p.cfg_byte[7] = c.alarms;
    p.cfg_int[1] = 200;  // 0 .. 200
    p.cfg_int[2] = 100;  // reference
    p.cfg_int[3] = 20;   // low alarm
    p.cfg_int[4] = 180;  // high alarm
    p.value[2] = c.value;
    render_bar_graph(0);
    for (int k = 0; k < 100; ++k) {
      const uint32_t x = vertical ? 105 : uint32_t(100 + k), y = vertical ? uint32_t(100 + k) : 105;
      const bool filled = k >= c.from && k < c.to;
      ASSERT_EQ(lcd_get_pixel(x, y), state_colour(filled ? c.picture : 0)) << "at " << k;
    }
    EXPECT_EQ(std::memcmp(&p.last[2], &c.value, sizeof c.value), 0);
  }
  // A block holding less than its four pictures draws nothing.
  PartEntry& short_bar = part_table[0];
  // The entry of the last case is used again, with half its block. The number of pictures follows
  // from the kind, so the block is judged too small as a whole, and not even the empty bar is
  // drawn.
  short_bar.picture_size /= 2;
  lcd_reset();
  render_bar_graph(0);
  EXPECT_EQ(lcd_get_pixel(105, 150), 0);
}

TEST_F(Renderers, FlowBlocksStepTheirPhasesWhileTheBitIsOn) {
  PartEntry& flow = add_part(0, 79, 10, 10, 8, 8, 3);
  flow.cfg_byte[7] = 1;  // medium: every fourth pass
  flow.cfg_int[3] = 1;
  flow.value[2] = 1;
  // The first call already moves on to phase 1. Each phase then lasts four calls, and after phase
  // 2 comes 0 again.
  const int phases[] = {1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 1};
  for (int pass = 0; pass < 13; ++pass) {
    render_flow_block(0);
    EXPECT_EQ(shown(flow), state_colour(phases[pass])) << "pass " << pass;
  }
  flow.value[2] = 0;
  lcd_back_dirty = 0;
  for (int pass = 0; pass < 8; ++pass) render_flow_block(0);
  EXPECT_EQ(lcd_back_dirty, 0) << "the flow stands on its last phase";
  flow.cfg_byte[2] = 1;  // backward
  flow.value[2] = 1;
  // Asks for a drawing at once instead of at the next step. Backward the pictures run down: 2 now,
  // and 1 four calls later.
  flow.redraw = 1;
  render_flow_block(0);
  EXPECT_EQ(shown(flow), state_colour(2));
  render_flow_block(0);
  render_flow_block(0);
  render_flow_block(0);
  render_flow_block(0);
  EXPECT_EQ(shown(flow), state_colour(1));
}

TEST(BlinkClock, EachPhaseLastsThePeriodPlusOneSteps) {
  blink_clock_reset();
  system_params.blink_period = 2;
  std::string phases;
  for (int step = 0; step < 9; ++step) {
    blink_clock_step();
    phases += char('0' + blink_phase);
  }
  // Each character is the phase after one step. With period 2 the phase flips on the third step,
  // so the first run shows two zeros and the later full runs three characters each.
  EXPECT_EQ(phases, "001110001");
  // This test has no fixture to restore the global setting, so it puts the period and the clock
  // back itself.
  system_params.blink_period = 0;
  blink_clock_reset();
}

// ---- a running project ----

// The fixture's screen of value parts, booted on the virtual clock with every value at 0.
class RenderedScreen : public FirmwareTest {
 protected:
  using Place = fixture::RendererProject::Place;
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    FirmwareTest::SetUp();
    // The project has to be packed before boot, which loads it. The parts can be looked at only
    // after the waits below.
    fixture::RendererProject().pack(project);
    boot();
    run_ms(3000 + 320 + 300);  // the logo and the boot's waits, then a few passes
  }
  // The colours (0xRRGGBB) inside a part's rectangle on the host display, 2 pixels in
  // from its edges (the display's cells lie one row off the drawing's y).
  static std::set<uint32_t> colours_in(const Place& at) {
    const rgb_image frame = host_picture();
    std::set<uint32_t> seen;
    for (int y = at.y + 2; y < at.y + at.height - 2; ++y) {
      for (int x = at.x + 2; x < at.x + at.width - 2; ++x) {
        // The picture is stored row by row with three bytes a pixel, red first, so a pixel starts
        // at (y * width + x) * 3.
        const uint8_t* px = frame.rgb.data() + (size_t(y) * size_t(frame.width) + size_t(x)) * 3;
        seen.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
      }
    }
    return seen;
  }
};

TEST_F(RenderedScreen, EachPartShowsItsValueAndTheLampBlinks) {
  const Place clock = fixture::RendererProject::clock;
  std::string kept;
  EXPECT_EQ(golden_differences("renderer_screen.png", host_picture(), {clock.x, clock.y, clock.width, clock.height},
                               &kept),
            0u)
      << "frame kept in " << kept;
  // Taken to 16 bits and back, because the display keeps RGB565 and the low bits of the project's
  // colour are lost on it.
  const uint32_t digits = rgb565_to_rgb888(colour_to_rgb565(fixture::RendererProject::clock_digits));
  EXPECT_EQ(colours_in(clock).count(digits), 1u) << "the clock shows digits";
  // The lamp's bit is 0: it alternates its blink pictures.
  std::set<uint32_t> lamp;
  // Two seconds in steps of 100 ms cover several blink phases of 300 ms. All colours seen are
  // collected, so equality below also rules out that an on picture appeared in between.
  for (int step = 0; step < 20; ++step) {
    run_ms(100);
    const std::set<uint32_t> now = colours_in(fixture::RendererProject::lamp);
    lamp.insert(now.begin(), now.end());
  }
  EXPECT_EQ(lamp, (std::set<uint32_t>{rgb565_to_rgb888(fixture::RendererProject::lamp_colours[2]),
                                      rgb565_to_rgb888(fixture::RendererProject::lamp_colours[3])}));
}

TEST_F(RenderedScreen, ABeepingLampClicksWithoutHoldingTheOtherTasks) {
  PartEntry& lamp = part_table[1];
  ASSERT_EQ(lamp.kind, 14);
  lamp.cfg_byte[9] = 1;  // beeps while on
  ASSERT_EQ(lamp.slot_link[2], link_local);
  // The bit is set in local memory and not in the entry's value, since the refresh writes the
  // value from there. The check above makes sure that the lamp does read local memory.
  local_memory.bits[lamp.slot_address[2]] = 1;  // the refresh brings it to the lamp
  int toggles = 0;
  uint8_t phase = blink_phase;
  // Samples every 100 ms cannot miss a phase of 300 ms. In 3 seconds about ten changes are due,
  // and the limit of 8 leaves room for the start and the end.
  for (int step = 0; step < 30; ++step) {
    run_ms(100);
    toggles += blink_phase != phase;
    phase = blink_phase;
  }
  EXPECT_GE(toggles, 8) << "the blink clock keeps its 300 ms while the lamp beeps";
  EXPECT_EQ(colours_in(fixture::RendererProject::lamp),
            (std::set<uint32_t>{rgb565_to_rgb888(fixture::RendererProject::lamp_colours[0])}));
}

// Values written into local memory reach the parts within a refresh: 12.34 on the number,
// the needle of the 0..100 meter straight up at 50, the lamp on.
TEST_F(RenderedScreen, LocalValuesReachTheParts) {
  local_memory.words[3000] = 1234;
  local_memory.words[3001] = 50;
  local_memory.bits[3000] = 1;
  run_ms(1000);
  // The entry keeps the raw register number. The decimal point is added only when the number is
  // drawn.
  EXPECT_EQ(part_table[0].value[2], 1234.0);
  const Place clock = fixture::RendererProject::clock;
  std::string kept;
  EXPECT_EQ(golden_differences("renderer_values_screen.png", host_picture(),
                               {clock.x, clock.y, clock.width, clock.height}, &kept),
            0u)
      << "frame kept in " << kept;
  EXPECT_EQ(colours_in(fixture::RendererProject::lamp),
            (std::set<uint32_t>{rgb565_to_rgb888(fixture::RendererProject::lamp_colours[0])}));
}

// The refresh runs every 300 ms and the system registers every 600 ms (that both wait
// under a keypad is the task groups' test of boot_test).
TEST_F(RenderedScreen, RefreshAndSystemRegistersKeepTheirPeriods) {
  run_ms(600);
  local_memory.words[3000] = 77;
  // Cleared first, so that the number found later must have been written by a new pass of the
  // system registers.
  local_memory.words[4049] = 0;
  // 310 ms is one refresh period with a little to spare. The second wait brings the total to 620
  // ms, just past the 600 ms of the system registers.
  run_ms(310);
  EXPECT_EQ(part_table[0].value[2], 77.0) << "within one refresh";
  run_ms(310);
  EXPECT_EQ(local_memory.words[4049], 33012) << "within one pass of the system registers";
}

}  // namespace
