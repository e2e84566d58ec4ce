// Touches on the part table: the hit test, the bit and word buttons, the write requests
// and local memory, screen buttons and the page-open procedure, function keys,
// multi-state buttons and multi-function keys, and the input that must write nothing.
#include "simulator/firmware/touch_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/rt_kernel.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/fixture/screen_project.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/write_requests.h"

namespace {

class Touch : public PartTableTest {
 protected:
  void SetUp() override {
    PartTableTest::SetUp();
    OSInit();  // the page loads stop and start tasks; none of them runs here
    // The key click holds the caller 210 ms; the tests of the click switch it on.
    system_params.key_sound_off = 1;
    // Ten screens make 9 the highest valid number; ScreenButtonsOpenScreensAndWindows relies on
    // this when it asks for screen 12. The size of 480 x 320 is what the centring of windows is
    // worked out from.
    screen_count = 10;
    for (int n = 0; n < 10; ++n) {
      screen_table[n] = ScreenRecord{};
      screen_table[n].width = 480;
      screen_table[n].height = 320;
    }
    buzzer_beep_count = 0;
  }
  void TearDown() override {
    OSInit();
    PartTableTest::TearDown();
  }
  // A visible touchable part of `kind` with no address in any slot.
  static PartEntry& button(int i, uint8_t kind, uint16_t x = 100, uint16_t y = 100, uint16_t w = 50, uint16_t h = 40) {
    PartEntry& p = add_part(i, kind, x, y, w, h, 2);
    // With no slot linked, a write seen by a test can come only from a slot that the test filled
    // through at().
    for (int k = 0; k < part_slot_count; ++k) p.slot_link[k] = part_no_link;
    p.visible = 1;
    return p;
  }
  static void at(PartEntry& p, int k, uint8_t link, uint8_t letter, uint32_t address) {
    p.slot_link[k] = link;
    p.slot_letter[k] = letter;
    p.slot_station[k] = 1;
    p.slot_address[k] = address;
  }
  // Runs the hit test directly, without a UI pass. No finger is down for the host, so hold times,
  // releases and drags need host_touch_down() and ui_cycle() instead.
  static void press(int x, int y, uint32_t cycles = 1) {
    touch_point = {x, y};
    press_cycles = cycles;
    touch_hit_test();
  }
  static void touch(const PartEntry& p) { press(p.x + 1, p.y + 1); }
  // A window of w x h as screen n, its parts after the base screen's.
  static void window(int n, uint16_t w, uint16_t h) {
    // Kind 1 makes the record a window: a screen button that leads to it opens it over the current
    // screen instead of changing the screen.
    screen_table[n].kind = 1;
    screen_table[n].width = w;
    screen_table[n].height = h;
  }
  static std::vector<WriteRequest> queue1() { return {com1_write_queue, com1_write_queue + com1_write_count}; }
};

// ---- the hit test ----

TEST_F(Touch, PartsAreHitUpToTheirFarEdges) {
  // The far edges belong to the part: 100 + 50 = 150 and 100 + 40 = 140 still hit. The bit goes to
  // 1 on the first press, stays 1 at x 151, returns to 0 at the near corner, and stays 0 for the
  // last two presses, which miss by one pixel.
  PartEntry& p = button(0, part_kind_bit_button, 100, 100, 50, 40);
  p.cfg_byte[0] = 3;  // toggle
  at(p, part_slot_write, link_local, 'B', 10);
  struct Case {
    int x, y;
    uint8_t bit;
  } cases[] = {{150, 140, 1}, {151, 140, 1}, {100, 100, 0}, {150, 141, 0}, {99, 120, 0}};
  // Each case toggles when hit: the expected bit is the state after it.
  for (const Case& c : cases) {
    press(c.x, c.y);
    EXPECT_EQ(local_memory.bits[10], c.bit) << c.x << "," << c.y;
  }
}

TEST_F(Touch, AWindowTakesTheTouchesAndItsCloseBoxComesFirst) {
  PartEntry& base = button(0, part_kind_bit_button, 0, 0, 480, 320);
  at(base, part_slot_write, link_local, 'B', 1);
  window(2, 200, 100);
  screen_table[2].close_box = 1;
  PartEntry& inside = button(1, part_kind_bit_button, 140, 110, 200, 100);
  at(inside, part_slot_write, link_local, 'B', 2);
  // The table holds the base screen's parts first and the window's after them. This count of 1
  // says where the window's parts begin, so part 0 belongs to the screen and part 1 to the window.
  // Closing the window brings part_count back to it.
  page_part_count[0] = 1;
  window_open = 1;
  current_window = 2;
  part_count = 2;
  close_box_rect = {316, 112, 20, 16};

  press(10, 10);  // on the base screen, outside the window
  EXPECT_EQ(local_memory.bits[1], 0) << "the base screen takes no touch under a window";
  press(200, 150);
  EXPECT_EQ(local_memory.bits[2], 1);
  // The button sets its bit and does not toggle it, so the bit must be cleared for the next press
  // to show whether the part acted.
  local_memory.bits[2] = 0;
  press(320, 115);  // the close box, over the window's part
  EXPECT_EQ(window_open, 0);
  EXPECT_EQ(local_memory.bits[2], 0) << "the part under the box does not act";
  EXPECT_EQ(buzzer_beep_count, 1u) << "the box clicks even with the key click off";
  EXPECT_EQ(part_count, 1);

  // A button that closes the window ends the scan of the window's parts under it.
  PartEntry& close = button(1, part_kind_screen_button, 140, 110, 200, 100);
  close.cfg_byte[0] = 3;
  PartEntry& after = button(2, part_kind_bit_button, 140, 110, 200, 100);
  at(after, part_slot_write, link_local, 'B', 3);
  page_part_count[0] = 1;
  window_open = 1;
  part_count = 3;
  press(200, 150);
  EXPECT_EQ(window_open, 0);
  EXPECT_EQ(local_memory.bits[3], 0);
}

// Three parts share one rectangle and are reached in index order, which the queue preserves. When
// part 1 becomes a screen button, part 0 still writes, part 1 changes the page and part 2 is left
// out, because the table then belongs to the new page.
TEST_F(Touch, OverlappingPartsActInIndexOrderUntilOneChangesThePage) {
  for (int i = 0; i < 3; ++i) {
    PartEntry& p = button(i, part_kind_bit_button);
    p.cfg_byte[0] = 0;
    at(p, part_slot_write, link_com1, 'Y', uint32_t(i));
  }
  press(120, 120);
  ASSERT_EQ(com1_write_count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(com1_write_queue[i].address, uint32_t(i));

  com1_write_count = 0;
  PartEntry& jump = button(1, part_kind_screen_button);
  jump.cfg_byte[0] = 0;
  jump.cfg_byte[1] = 4;
  press(120, 120);
  EXPECT_EQ(current_screen, 4);
  EXPECT_EQ(com1_write_count, 1) << "the part after the screen button is not reached";
  EXPECT_EQ(page_changed, 0) << "cleared when the scan stops";
}

// One unit of hold time is ten UI passes, so a hold time of 3 acts on pass 30. Both parts toggle,
// so an action repeated while the finger stays would flip the bit back to 0 and be noticed.
TEST_F(Touch, HoldTimeCountsUiPassesAndThePressActsOnce) {
  PartEntry& p = button(0, part_kind_bit_button);
  p.cfg_byte[0] = 3;
  p.hold_time = 3;
  at(p, part_slot_write, link_local, 'B', 5);
  PartEntry& quick = button(1, part_kind_bit_button);
  quick.cfg_byte[0] = 3;
  at(quick, part_slot_write, link_local, 'B', 6);
  host_touch_down(120, 120);
  int passes = 0;
  // The limit of 100 passes ends the loop with a failed check instead of a hang if the part does
  // not act.
  while (local_memory.bits[5] == 0 && passes < 100) {
    ui_cycle();
    ++passes;
  }
  EXPECT_EQ(passes, 30);
  EXPECT_EQ(local_memory.words[local_word_hold_time], 3);
  EXPECT_EQ(local_memory.bits[6], 1) << "the part without a hold time acted on the first pass, once";
  // Forty further passes are more than the 30 of a full hold, enough for a second action to appear
  // if the press were not used up.
  for (int n = 0; n < 40; ++n) ui_cycle();
  EXPECT_EQ(local_memory.bits[5], 1) << "no second toggle while the finger stays";
  EXPECT_EQ(local_memory.bits[6], 1);

  // A wait that the finger ends leaves the part alone and the press taken.
  local_memory.bits[5] = 0;
  host_touch_up();
  ui_cycle();
  host_touch_down(120, 120);
  for (int n = 0; n < 10; ++n) ui_cycle();
  host_touch_up();
  for (int n = 0; n < 40; ++n) ui_cycle();
  EXPECT_EQ(local_memory.bits[5], 0);
  EXPECT_EQ(touch_request, 0);
  EXPECT_EQ(touch_hold_waiting(), 0);
}

// The click belongs to a part that really acts. A hidden part, a disabled part and a lamp lie
// under the same press and give neither sound nor write. Once the enable value is 1, the same
// press gives exactly one click.
TEST_F(Touch, HiddenAndDisabledPartsGiveNoClickAndNoAction) {
  system_params.key_sound_off = 0;
  PartEntry& hidden = button(0, part_kind_bit_button);
  at(hidden, part_slot_write, link_local, 'B', 1);
  hidden.visible = 0;
  PartEntry& disabled = button(1, part_kind_bit_button);
  at(disabled, part_slot_write, link_local, 'B', 2);
  disabled.cfg_byte[9] = 1;  // enabled by its bit, which is 0
  disabled.cfg_byte[10] = 1;
  disabled.value[part_slot_enable] = 0.0;
  PartEntry& lamp = button(2, part_kind_bit_lamp);
  at(lamp, part_slot_write, link_local, 'B', 3);
  press(120, 120);
  EXPECT_EQ(buzzer_beep_count, 0u);
  EXPECT_EQ(local_memory.bits[1] + local_memory.bits[2] + local_memory.bits[3], 0);
  disabled.value[part_slot_enable] = 1.0;
  press(120, 120);
  EXPECT_EQ(buzzer_beep_count, 1u);
  EXPECT_EQ(local_memory.bits[2], 1);
}

// ---- bit buttons ----

TEST_F(Touch, BitButtonsWriteAndShowTheirState) {
  // Mode 0 writes 1, mode 1 writes 0 and mode 3 flips the value. The part's own value is changed
  // together with the request, so the button shows its new state before the PLC has answered, and
  // last gets the opposite value.
  PartEntry& set = button(0, part_kind_bit_button);
  set.cfg_byte[0] = 0;
  set.cfg_byte[1] = set.cfg_byte[2] = 1;  // monitored at the write address
  set.cfg_byte[13] = 1;                   // notification 1 to LB20
  set.cfg_byte[14] = 1;
  at(set, part_slot_write, link_com1, 'Y', 1);
  at(set, part_slot_notify, link_local, 'B', 20);
  touch(set);
  ASSERT_EQ(com1_write_count, 1);
  EXPECT_EQ(com1_write_queue[0].value, 1.0);
  EXPECT_EQ(com1_write_queue[0].count, 1);
  EXPECT_EQ(set.value[2], 1.0) << "shown at once";
  EXPECT_EQ(set.last[2], 0.0);
  EXPECT_EQ(local_memory.bits[20], 1);

  set.cfg_byte[0] = 1;  // reset
  set.cfg_byte[14] = 0;
  touch(set);
  EXPECT_EQ(com1_write_queue[1].value, 0.0);
  EXPECT_EQ(set.value[2], 0.0);
  EXPECT_EQ(local_memory.bits[20], 0) << "the notification follows each action";

  set.cfg_byte[0] = 3;  // toggle of a word register that reads 2
  // A reading of 2 does not count as on: the toggle writes 1 and not 0.
  set.value[1] = 2.0;
  touch(set);
  EXPECT_EQ(com1_write_queue[2].value, 1.0);
  EXPECT_EQ(set.value[1], 1.0);
  EXPECT_EQ(set.last[1], 0.0);
}

// The write of 0 comes from a UI pass that finds the finger gone, so this test goes through
// ui_cycle() and not touch(). While the button is held, one entry waits in the release list, and a
// further pass writes nothing. The same course is checked for a queued write and for a local bit.
TEST_F(Touch, MomentaryButtonsEndWithTheTouch) {
  for (uint8_t link : {link_com1, link_local}) {
    SCOPED_TRACE(int(link));
    runtime_tables_reset();
    com1_write_count = 0;
    PartEntry& p = button(0, part_kind_bit_button);
    p.cfg_byte[0] = 2;
    p.cfg_byte[1] = p.cfg_byte[2] = 1;
    at(p, part_slot_write, link, link == link_local ? 'B' : 'Y', 7);
    host_touch_down(120, 120);
    ui_cycle();
    if (link == link_com1) {
      ASSERT_EQ(com1_write_count, 1);
      EXPECT_EQ(com1_write_queue[0].value, 1.0);
    } else {
      EXPECT_EQ(local_memory.bits[7], 1);
    }
    EXPECT_EQ(p.value[1], 1.0);
    ui_cycle();
    EXPECT_EQ(momentary_release_count, 1) << "held";
    host_touch_up();
    ui_cycle();
    if (link == link_com1) {
      ASSERT_EQ(com1_write_count, 2);
      EXPECT_EQ(com1_write_queue[1].value, 0.0);
    } else {
      EXPECT_EQ(local_memory.bits[7], 0);
    }
    EXPECT_EQ(p.value[1], 0.0);
    EXPECT_EQ(momentary_release_count, 0);
  }
}

TEST_F(Touch, AMomentaryBitNeverStaysOn) {
  PartEntry& p = button(0, part_kind_bit_button);
  p.cfg_byte[0] = 2;
  at(p, part_slot_write, link_com1, 'Y', 3);
  // A full release list refuses the press: no 1 is written that nothing would undo.
  momentary_release_count = momentary_release_max;
  touch(p);
  EXPECT_EQ(com1_write_count, 0);
  EXPECT_EQ(momentary_release_count, momentary_release_max);

  // A release that its full queue cannot take waits for room.
  momentary_release_count = 0;
  momentary_releases[0].pending = 0;
  // touch() sets no host finger, so the very next UI pass takes the touch as ended and tries to
  // write the 0.
  touch(p);
  ASSERT_EQ(momentary_release_count, 1);
  // The count is set by hand to make the queue look full; the entries themselves do not matter.
  // With one place freed below, the waiting release must land in the last entry.
  com1_write_count = write_queue_max;
  ui_cycle();
  EXPECT_EQ(momentary_release_count, 1);
  EXPECT_EQ(momentary_releases[0].pending, 1);
  com1_write_count = write_queue_max - 1;
  ui_cycle();
  EXPECT_EQ(momentary_release_count, 0);
  EXPECT_EQ(com1_write_queue[write_queue_max - 1].value, 0.0);
  EXPECT_EQ(com1_write_queue[write_queue_max - 1].address, 3u);
}

// ---- word buttons ----

// What one word button writes to COM1: count and the four value bytes.
struct WordCase {
  const char* name;
  uint8_t type, mode;
  // For the steps this is the number that the constant is added to or subtracted from.
  double value1;            // value[1] before the touch
  uint32_t constant;        // magnitude, sign, digits
  uint8_t constant_sign;
  // Limits the stepping modes. The constant rows have a maximum of 0 and still write their
  // constant in full, so mode 0 does not apply it.
  uint32_t maximum;
  // Becomes COM1's protocol type. Type 4 wants the two words of a 32-bit value in the other order:
  // 0x12345678 goes out as 34 12 78 56 instead of 78 56 34 12. A one-word value is not affected.
  uint8_t protocol;
  uint16_t count;
  std::vector<uint8_t> bytes;
  // The register's new content as a plain number. For BCD, 99 + 1 = 100 is stored as 0x0100, which
  // is 256, and the limited 99 as 0x99, which is 153.
  double value1_after;
};

TEST_F(Touch, WordButtonsWriteConstantsAndSteps) {
  const WordCase cases[] = {
      {"BCD add 99 + 1", 4, 3, 99, 1, 0, 9999, 19, 1, {0x00, 0x01, 0, 0}, 256},
      {"BCD add up to the maximum 99", 4, 3, 99, 1, 0, 99, 19, 1, {0x99, 0x00, 0, 0}, 153},
      {"constant -5 on u16: its low bits", 0, 0, 0, 5, 1, 0, 19, 1, {0xFB, 0xFF, 0xFF, 0xFF}, 0},
      {"u32 constant on protocol 4: words swapped", 1, 0, 0, 0x12345678, 0, 0, 4, 2, {0x34, 0x12, 0x78, 0x56}, 0},
      {"s16 constant on protocol 4 stays", 2, 0, 0, 0x1234, 0, 0, 4, 1, {0x34, 0x12, 0, 0}, 0},
      {"subtract below the minimum 0", 0, 4, 3, 5, 0, 0, 19, 1, {0, 0, 0, 0}, 0},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    com1_write_count = 0;
    com1_settings.protocol_type = c.protocol;
    PartEntry& p = button(0, part_kind_word_button);
    p.cfg_byte[0] = c.type;
    p.cfg_byte[15] = c.mode;
    p.value[1] = c.value1;
    p.cfg_int[0] = int32_t(c.constant);
    p.cfg_int[1] = c.constant_sign;
    p.cfg_int[6] = int32_t(c.maximum);
    at(p, part_slot_write, link_com1, 'D', 100);
    touch(p);
    ASSERT_EQ(com1_write_count, 1);
    const WriteRequest& w = com1_write_queue[0];
    EXPECT_EQ(w.count, c.count);
    EXPECT_EQ(std::vector<uint8_t>(w.bytes, w.bytes + 4), c.bytes);
    // Only the add and subtract modes have an expected value here; for the constant rows
    // value1_after is just a filler.
    if (c.mode >= 3) {
      EXPECT_EQ(p.value[1], c.value1_after);
    }
  }
}

// The entry is multiplied by ten for each decimal, then limited to the range of the data type and
// not wrapped. 12.345 with two decimals becomes 1234, or 0x04D2, sent low byte first as D2 04. For
// BCD, 12.34 becomes the digits 0x1234. Values past the range give its nearest end, such as 0x7FFF
// for 32768 on s16.
TEST_F(Touch, KeypadEntriesAreScaledAndKeptInTheirRange) {
  struct Case {
    const char* name;
    uint8_t type, decimals;
    double entered;
    uint16_t count;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"12.345 on s16 with 2 decimals", 2, 2, 12.345, 1, {0xD2, 0x04, 0, 0}},
      {"3000000000 on u32", 1, 0, 3000000000.0, 2, {0x00, 0x5E, 0xD0, 0xB2}},
      {"12.34 on BCD16 with 2 decimals", 4, 2, 12.34, 1, {0x34, 0x12, 0, 0}},
      {"32768 on s16 saturates", 2, 0, 32768, 1, {0xFF, 0x7F, 0, 0}},
      {"70000 on u16 saturates", 0, 0, 70000, 1, {0xFF, 0xFF, 0, 0}},
      {"-5 on u16 gives 0", 0, 0, -5, 1, {0, 0, 0, 0}},
      {"5e9 on u32 saturates", 1, 0, 5e9, 2, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"-3e9 on s32 saturates", 3, 0, -3e9, 2, {0x00, 0x00, 0x00, 0x80}},
      {"a float takes no decimals", 6, 2, 0.0, 2, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    com1_write_count = 0;
    PartEntry& p = button(0, part_kind_word_button);
    p.cfg_byte[0] = c.type;
    p.cfg_byte[2] = c.decimals;
    p.cfg_byte[15] = 1;
    at(p, part_slot_write, link_com1, 'D', 100);
    touch(p);
    EXPECT_EQ(com1_write_count, 0) << "the touch only asks for the keypad";
    EXPECT_EQ(popup_kind, 2) << "the decimal keypad takes the touches";
    // Stands for the keypad's ENTER: it hands over the part's index and the number typed, and this
    // is what queues the write.
    word_switch_input_write(0, c.entered);
    ASSERT_EQ(com1_write_count, 1);
    const WriteRequest& w = com1_write_queue[0];
    EXPECT_EQ(w.count, c.count);
    EXPECT_EQ(std::vector<uint8_t>(w.bytes, w.bytes + 4), c.bytes);
  }
}

// ---- write requests and local memory ----

TEST_F(Touch, QueuesAreFirstInFirstOutAndTheTwentyFirstIsDropped) {
  // The queue takes 20 requests. The 21st returns 0 and overwrites nothing, so the oldest entries
  // are still there in their order. A request without a link is refused in the same way and does
  // not fall through to COM2.
  for (uint32_t a = 0; a < 21; ++a) EXPECT_EQ(write_request_append(1, 'D', 1, a, 1, a, nullptr), a < 20 ? 1 : 0);
  ASSERT_EQ(com1_write_count, write_queue_max);
  for (uint32_t a = 0; a < 20; ++a) EXPECT_EQ(com1_write_queue[a].address, a);
  EXPECT_EQ(write_request_append(link_none, 'D', 1, 0, 1, 0, nullptr), 0);
  EXPECT_EQ(com2_write_count, 0);
}

TEST_F(Touch, LocalMemoryTakesBitsWordsAndTexts) {
  // The writer's index selects the text: part 3 is a text entry, so its characters are written and
  // the four value bytes are ignored. The count is in characters, two to a word with the first in
  // the low byte, so "AB" gives 0x4241 and the odd "C" replaces just a low byte.
  PartEntry& text = button(3, part_kind_ascii_entry);
  std::memcpy(text.ascii_entry, "ABC", 3);
  local_memory.words[101] = 0x7700;
  local_memory_write(3, 'W', 100, 3, 0, 0, 0, 0);
  EXPECT_EQ(local_memory.words[100], 0x4241);
  EXPECT_EQ(local_memory.words[101], 0x7743) << "the odd character keeps the old high byte";
  // Bytes above 0x7F check that no sign is carried into the other half of the word: D6 D0 must
  // give 0xD0D6.
  text.ascii_entry[0] = 0xD6;
  text.ascii_entry[1] = 0xD0;
  local_memory_write(3, 'W', 200, 2, 0, 0, 0, 0);
  EXPECT_EQ(local_memory.words[200], 0xD0D6);

  // The index 300 belongs to no part here and stands for a write by the system, which takes the
  // four value bytes, low word first.
  local_memory_write(300, 'W', 10, 2, 0x78, 0x56, 0x34, 0x12);
  EXPECT_EQ(local_memory.words[10], 0x5678);
  EXPECT_EQ(local_memory.words[11], 0x1234);
  // A bit is stored as 0 or 1, so the value 3 becomes 1. Bit 4095 is the last one that is
  // accepted.
  local_memory_write(300, 'B', 4095, 1, 3, 0, 0, 0);
  EXPECT_EQ(local_memory.bits[4095], 1);

  // Nothing outside the areas, no other letters, no other counts.
  const LocalMemory before = local_memory;
  local_memory_write(300, 'B', 4096, 1, 1, 0, 0, 0);
  // The first of the two words would still fit, but the write is refused as a whole and word 4095
  // stays unchanged.
  local_memory_write(300, 'W', 4095, 2, 1, 1, 1, 1);
  local_memory_write(300, 'W', -1, 1, 1, 1, 0, 0);
  local_memory_write(300, 'Z', 4096, 1, 1, 1, 0, 0);
  local_memory_write(300, 'D', 10, 1, 1, 1, 0, 0);
  local_memory_write(300, 'W', 10, 3, 1, 1, 0, 0);
  EXPECT_EQ(std::memcmp(&before, &local_memory, sizeof before), 0);
}

TEST_F(Touch, SystemValuesAreWrittenBack) {
  // Item 0 reports the screen, item 1 the recipe group and item 2 the level. While a window is
  // open, item 0 reports the window's number, so 12 is written and not screen 3.
  plc_control_items[0] = {1, {link_com1, 2, 'D', 50}, 1, 0.0};
  plc_control_items[1] = {1, {link_local, 0, 'W', 60}, 1, 0.0};
  plc_control_items[2] = {0, {link_com1, 2, 'D', 70}, 1, 0.0};
  current_screen = 3;
  window_open = 1;
  current_window = 12;
  plc_control_write_back(0);
  ASSERT_EQ(com1_write_count, 1);
  EXPECT_EQ(com1_write_queue[0].value, 12.0);
  EXPECT_EQ(com1_write_queue[0].bytes[0], 12);
  EXPECT_EQ(com1_write_queue[0].station, 2);
  plc_control_write_back(2);
  plc_control_write_back(3);
  EXPECT_EQ(com1_write_count, 1) << "item 2 is off, 3 is no item";

  // Recipe word 0 written by a part reports the group; by the system it is only the word.
  button(0, part_kind_word_button);
  local_memory_write(0, 'Z', 0, 1, 7, 0, 0, 0);
  EXPECT_EQ(local_memory.words[60], 7);
  local_memory_write(300, 'Z', 0, 1, 9, 0, 0, 0);
  EXPECT_EQ(local_memory.recipe_words[0], 9);
  EXPECT_EQ(local_memory.words[60], 7);

  // A screen change that another task asked for reports the new screen at once.
  plc_control_items[0] = {1, {link_local, 0, 'W', 61}, 1, 0.0};
  window_open = 0;
  screen_change_request(4);
  ui_cycle();
  EXPECT_EQ(current_screen, 4);
  EXPECT_EQ(local_memory.words[61], 4);
}

TEST_F(Touch, MultiStateEntriesAndWindowClose) {
  PartEntry& p = button(0, part_kind_multi_state_button);
  p.cfg_byte[0] = 0;
  p.cfg_byte[8] = 1;
  at(p, part_slot_write, link_com1, 'D', 9);
  // On one word 70000 is limited to 0xFFFF in the bytes, while the request's value and the part
  // keep the number as entered.
  part_value_write(0, 70000);
  ASSERT_EQ(com1_write_count, 1);
  EXPECT_EQ(com1_write_queue[0].value, 70000.0) << "the request carries the entry";
  EXPECT_EQ(com1_write_queue[0].bytes[0], 0xFF);
  EXPECT_EQ(com1_write_queue[0].bytes[1], 0xFF);
  EXPECT_EQ(p.value[2], 70000.0);
  p.cfg_byte[0] = 1;
  // This is 2 to the power of 32, one more than two words can hold. Its top byte comes out as 0,
  // not as the 0xFF that a limit at 0xFFFFFFFF would give.
  part_value_write(0, 4294967296.0);
  EXPECT_EQ(com1_write_queue[1].count, 2);
  EXPECT_EQ(com1_write_queue[1].bytes[3], 0);

  page_part_count[3] = 4;
  current_screen = 3;
  window_open = 1;
  part_count = 9;
  window_rect = {1, 2, 3, 4};
  sys_requests[sys_request_redraw_window] = sys_requests[sys_request_refresh_window] = 1;
  plc_control_items[0] = {1, {link_local, 0, 'W', 80}, 1, 0.0};
  // Closing gives the table back to the screen: part_count becomes the 4 parts of screen 3, the
  // window's rectangle is emptied, and its pending draw requests are dropped in favour of a redraw
  // of the screen.
  window_close();
  EXPECT_EQ(window_open, 0);
  EXPECT_EQ(sys_requests[sys_request_redraw_screen], 1);
  EXPECT_EQ(sys_requests[sys_request_redraw_window], 0);
  EXPECT_EQ(sys_requests[sys_request_refresh_window], 0);
  EXPECT_EQ(part_count, 4);
  EXPECT_EQ(window_rect.width, 0);
  EXPECT_EQ(screen_writeback_pending, 1);
  // A marker that the report of the screen number must replace. The report is held back for one
  // pass, so 99 survives the first step and becomes 3 on the second.
  local_memory.words[80] = 99;
  screen_writeback_step();
  EXPECT_EQ(local_memory.words[80], 99) << "not on the first pass";
  screen_writeback_step();
  EXPECT_EQ(local_memory.words[80], 3);
  EXPECT_EQ(screen_writeback_pending, 0);
}

// ---- screen buttons ----

TEST_F(Touch, ScreenButtonsOpenScreensAndWindows) {
  PartEntry& b = button(0, part_kind_screen_button);
  b.cfg_byte[0] = 0;
  b.cfg_byte[1] = 4;
  current_screen = 0;
  touch(b);
  EXPECT_EQ(current_screen, 4);
  EXPECT_EQ(previous_screen, 0);
  EXPECT_EQ(screen_writeback_pending, 1);

  // The button is built again before each touch, because opening a screen replaces the part table
  // with the new page's parts.
  button(0, part_kind_screen_button).cfg_byte[1] = 7;
  touch(part_table[0]);
  EXPECT_EQ(current_screen, 7);
  button(0, part_kind_screen_button).cfg_byte[0] = 1;  // the previous screen
  touch(part_table[0]);
  EXPECT_EQ(current_screen, 4);
  EXPECT_EQ(previous_screen, 7);

  PartEntry& far = button(0, part_kind_screen_button);
  far.cfg_byte[1] = 12;  // of 10 screens
  // A number past the end is brought down to the last screen, 9, instead of being ignored.
  touch(far);
  EXPECT_EQ(current_screen, 9);

  // A window opens centred over the screen; a window from a window does nothing at all.
  window(5, 200, 101);
  window(6, 100, 100);
  PartEntry& w = button(0, part_kind_screen_button);
  w.cfg_byte[1] = 5;
  w.cfg_byte[13] = 1;
  w.cfg_byte[14] = 1;
  at(w, part_slot_notify, link_local, 'B', 30);
  touch(w);
  EXPECT_EQ(window_open, 1);
  EXPECT_EQ(current_window, 5);
  // The window is centred, with halves rounded down: (480 - 200) / 2 = 140 and (320 - 101) / 2 =
  // 109.
  EXPECT_EQ(window_rect.x, 140);
  EXPECT_EQ(window_rect.y, 109);
  EXPECT_EQ(local_memory.bits[30], 1);
  local_memory.bits[30] = 0;
  PartEntry& second = button(0, part_kind_screen_button);  // as if on the window
  second.cfg_byte[1] = 6;
  second.cfg_byte[13] = 1;
  second.cfg_byte[14] = 1;
  at(second, part_slot_notify, link_local, 'B', 30);
  // With no parts on the base screen and one in the table, part 0 counts as the window's. Its
  // action is called directly, so the hit test plays no role in the result.
  page_part_count[current_screen] = 0;
  part_count = 1;
  screen_button_action(0);
  EXPECT_EQ(current_window, 5);
  EXPECT_EQ(local_memory.bits[30], 0) << "not even the write";

  // Mode 3 closes the window; mode 2 closes it and opens a screen.
  second.cfg_byte[0] = 3;
  screen_button_action(0);
  EXPECT_EQ(window_open, 0);
  EXPECT_EQ(local_memory.bits[30], 1);
}

TEST_F(Touch, ALevelChangeComesBeforeTheLoad) {
  // Screen 2 holds a bit button shown from level 3 on.
  fixture::Bytes record = fixture::part_record(part_kind_bit_button, 10, 10, 40, 40);
  record[66] = 1;  // level control
  record[67] = 2;  // level 3
  // Places the record where the page loader finds the first part of screen 2: two whole screens
  // into the image, leaving out the first two bytes on both sides. The length of three screens
  // just covers screen 2.
  std::memcpy(page_image + 2 * page_image_screen_size + 2, record.data() + 2, part_record_size - 2);
  page_image_length = 3 * page_image_screen_size;
  page_part_count[2] = 1;
  system_params.current_level = 1;
  PartEntry& b = button(0, part_kind_screen_button);
  b.cfg_byte[1] = 2;
  b.cfg_byte[2] = 1;
  b.cfg_byte[15] = 2;
  // The button sets level 3, stored as 2, and then opens the screen. Loaded at the old level 1,
  // the part on screen 2 would be hidden, so the order of the two steps decides the last check.
  touch(b);
  EXPECT_EQ(system_params.current_level, 3);
  EXPECT_EQ(current_screen, 2);
  EXPECT_EQ(part_table[0].kind, part_kind_bit_button);
  EXPECT_EQ(part_table[0].visible, 1) << "the new page was loaded for level 3";
}

// ---- function keys and multi-state buttons ----

TEST_F(Touch, FunctionKeysByTheirCode) {
  // With 10 alarms and 5 lines the first line shown goes no further than 10 - 5 + 1 = 6, so nine
  // steps down stop there and a page down stays there. A page up gives 6 - 5 = 1, and two steps up
  // stop at 0. The table is hidden and is scrolled all the same.
  PartEntry& table = button(1, 32, 300, 0, 100, 100);  // an alarm table of 5 lines
  table.cfg_byte[7] = 5;
  table.visible = 0;
  active_alarms.count = 10;
  PartEntry& key = button(0, part_kind_function_button);
  key.cfg_byte[0] = 12;
  for (int n = 0; n < 9; ++n) function_key_action(0);
  EXPECT_EQ(table.value[1], 6.0);
  key.cfg_byte[0] = 13;
  function_key_action(0);
  EXPECT_EQ(table.value[1], 6.0);
  key.cfg_byte[0] = 14;
  function_key_action(0);
  EXPECT_EQ(table.value[1], 1.0);
  key.cfg_byte[0] = 11;
  function_key_action(0);
  function_key_action(0);
  EXPECT_EQ(table.value[1], 0.0);

  plc_control_items[2] = {1, {link_com1, 1, 'D', 40}, 1, 0.0};
  system_params.current_level = 5;
  // This key drops the level to 1 and reports it through control item 2, hence the one request to
  // COM1.
  key.cfg_byte[0] = 18;
  touch(key);
  EXPECT_EQ(system_params.current_level, 1);
  ASSERT_EQ(com1_write_count, 1);
  EXPECT_EQ(com1_write_queue[0].value, 1.0);

  key.cfg_byte[0] = 19;
  touch(key);
  EXPECT_EQ(system_params.key_sound_off, 0);
  key.cfg_byte[0] = 20;
  // The key before has switched the click on again, so the remaining keys are called directly; a
  // touch would sound the click and hold the caller.
  function_key_action(0);
  EXPECT_EQ(system_params.alarm_sound_off, 1);
  function_key_action(0);
  EXPECT_EQ(system_params.alarm_sound_off, 0);

  history_collector.record_count = 40;
  alarm_history.count = 30;
  key.cfg_byte[0] = 21;
  function_key_action(0);
  key.cfg_byte[0] = 22;
  function_key_action(0);
  EXPECT_EQ(history_collector.record_count, 0u);
  EXPECT_EQ(alarm_history.count, 0);

  // Codes without a function write only their notification.
  key.cfg_byte[13] = 1;
  key.cfg_byte[14] = 1;
  at(key, part_slot_notify, link_local, 'B', 9);
  for (uint8_t code : {23, 25, 35, 200}) {
    local_memory.bits[9] = 0;
    key.cfg_byte[0] = code;
    function_key_action(0);
    EXPECT_EQ(local_memory.bits[9], 1) << int(code);
  }
  EXPECT_EQ(com1_write_count, 1);
  EXPECT_EQ(popup_kind, 0);
}

// The next state is the current one plus one, going back to 0 after the last. With three states,
// four touches write 1, 2, 0, 1.
TEST_F(Touch, MultiStateButtonsStepThroughTheirStates) {
  PartEntry& p = button(0, part_kind_multi_state_button);
  p.cfg_byte[1] = 3;
  p.label[0] = 1;
  at(p, part_slot_write, link_local, 'W', 5);
  std::vector<uint16_t> written;
  for (int n = 0; n < 4; ++n) {
    touch(p);
    written.push_back(local_memory.words[5]);
  }
  EXPECT_EQ(written, (std::vector<uint16_t>{1, 2, 0, 1}));
}

// ---- multi-function keys ----

// Action a of the key: type, data type, value magnitude, sign, digits, screen, target.
void action(PartEntry& p, int a, std::vector<int32_t> fields) {
  // Each action takes seven integers, so action 1 starts at cfg_int[7]. Fields that are not given
  // keep what the table had.
  for (size_t k = 0; k < fields.size(); ++k) p.cfg_int[7 * a + int(k)] = fields[k];
  // Byte 13 holds the number of actions and is only ever raised here, so the actions can be filled
  // in any order.
  p.cfg_byte[13] = uint8_t(a + 1 > p.cfg_byte[13] ? a + 1 : p.cfg_byte[13]);
}

// Action a uses slot a. The jump stands between two writes but is carried out after both, since
// opening screen 6 replaces the table that holds this key.
TEST_F(Touch, MultiFunctionKeysJumpLast) {
  PartEntry& key = button(0, part_kind_multi_function_key);
  action(key, 0, {0});     // set
  action(key, 1, {3, 0, 0, 0, 0, 6, 2});  // jump to 6
  action(key, 2, {1});     // reset
  at(key, 0, link_com1, 'Y', 1);
  at(key, 2, link_com1, 'Y', 2);
  touch(key);
  ASSERT_EQ(com1_write_count, 2) << "both writes before the page went";
  EXPECT_EQ(com1_write_queue[0].value, 1.0);
  EXPECT_EQ(com1_write_queue[1].value, 0.0);
  EXPECT_EQ(current_screen, 6);

  // A jump to the previous screen from 3, reached from 5.
  current_screen = 3;
  previous_screen = 5;
  PartEntry& back = button(0, part_kind_multi_function_key);
  action(back, 0, {3, 0, 0, 0, 0, 0, 1});
  touch(back);
  EXPECT_EQ(current_screen, 5);
  EXPECT_EQ(previous_screen, 3);
}

// With two inputs on the key, the later one, action 2, gets the entry, and its index is kept in
// byte 14. The touch writes nothing, not even the plain set action, until the keypad hands its
// value over.
TEST_F(Touch, MultiFunctionKeysWithAnInputWaitForTheKeypad) {
  PartEntry& key = button(0, part_kind_multi_function_key);
  action(key, 0, {5, 2});  // input s16
  action(key, 1, {0});     // set
  action(key, 2, {5, 0});  // input u16: the one the keypad is for
  action(key, 3, {6});     // momentary: not after a keypad entry
  for (int a = 0; a < 4; ++a) at(key, a, link_com1, 'D', uint32_t(10 + a));
  touch(key);
  EXPECT_EQ(com1_write_count, 0) << "the touch opens the keypad only";
  EXPECT_EQ(key.cfg_byte[14], 2);
  EXPECT_EQ(popup_kind, 2);
  popup_kind = 0;  // as the keypad's ENTER leaves it before it hands the value over
  // The entry goes out first, to address 12 and limited to 0xFFFF, followed by the set on address
  // 11. The other input at address 10 writes nothing, and the momentary action is skipped, as no
  // finger is down to end it.
  multikey_action_write_value(0, 70000);
  ASSERT_EQ(com1_write_count, 2);
  EXPECT_EQ(com1_write_queue[0].address, 12u);
  EXPECT_EQ(com1_write_queue[0].bytes[0], 0xFF);
  EXPECT_EQ(com1_write_queue[0].bytes[1], 0xFF);
  EXPECT_EQ(com1_write_queue[1].address, 11u);
  EXPECT_EQ(com1_write_queue[1].value, 1.0);
  EXPECT_EQ(momentary_release_count, 0);

  // Momentary actions of a key without input end with the touch.
  PartEntry& pulse = button(0, part_kind_multi_function_key);
  action(pulse, 0, {6});
  at(pulse, 0, link_local, 'B', 8);
  host_touch_down(120, 120);
  ui_cycle();
  EXPECT_EQ(local_memory.bits[8], 1);
  host_touch_up();
  ui_cycle();
  EXPECT_EQ(local_memory.bits[8], 0);
}

// ---- sliders ----

class SliderTouch : public Touch {
 protected:
  // A slider of 0 to 1000 on LW20 at (100, 50), 40 x 160 with its track 140 long from y 60,
  // or lying, 160 x 40 with its track from x 110.
  static PartEntry& slider(uint8_t direction, uint8_t divisions) {
    // Directions 0 and 1 are up and down, 2 and 3 left and right. The last four integers are the
    // track's x, y, width and height, with its length of 140 along the direction of travel.
    const bool upright = direction < 2;
    PartEntry& p = button(0, part_kind_slider, 100, 50, upright ? 40 : 160, upright ? 160 : 40);
    p.cfg_byte[1] = direction;
    p.cfg_byte[3] = divisions;
    p.cfg_int[1] = 1000;
    p.cfg_int[10] = upright ? 118 : 110;
    p.cfg_int[11] = upright ? 60 : 68;
    p.cfg_int[12] = upright ? 4 : 140;
    p.cfg_int[13] = upright ? 140 : 4;
    p.slot_link[part_slot_write] = link_local;
    p.slot_letter[part_slot_write] = 'W';
    p.slot_address[part_slot_write] = 20;
    return p;
  }
};

// The value is the share of the track passed, times 1000. At y 95 the finger is 35 of 140 below
// the top, so going up reads 750 and going down 250. At y 106 it reads about 671, which ten
// divisions of 100 round to 700. Places on the part but beyond the track give the nearer end.
TEST_F(SliderTouch, ASliderWritesThePlaceAlongItsTrack) {
  struct Case {
    const char* name;
    uint8_t direction, divisions;
    int x, y;
    uint16_t written;
  } cases[] = {
      {"up: the track's top is the maximum", 0, 0, 120, 60, 1000},
      {"up: a quarter down", 0, 0, 120, 95, 750},
      {"up: above the track is still the maximum", 0, 0, 120, 52, 1000},
      {"up: below the track the minimum", 0, 0, 120, 205, 0},
      {"down: a quarter down", 1, 0, 120, 95, 250},
      {"up on a scale of 10 divisions: the nearest", 0, 10, 120, 106, 700},
      {"left: a quarter from the left", 2, 0, 145, 70, 750},
      {"right: a quarter from the left", 3, 0, 145, 70, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slider(c.direction, c.divisions);
    // A value that no row expects, so a press that wrote nothing cannot pass on the result of the
    // row before.
    local_memory.words[20] = 12345;
    press(c.x, c.y);
    EXPECT_EQ(local_memory.words[20], c.written);
  }
}

// Once the slider is pressed, it keeps following the finger even outside its rectangle. Halfway
// down, at y 130, it reads 500; far above the track it stays at 1000 and far below at 0.
TEST_F(SliderTouch, ASliderFollowsTheFingerUntilItLeaves) {
  slider(0, 0);
  host_touch_down(120, 130);
  ui_cycle();
  EXPECT_EQ(local_memory.words[20], 500);
  host_touch_drag(120, 95);
  ui_cycle();
  EXPECT_EQ(local_memory.words[20], 750);
  // Past the track's end, and off the part: the end of the range, never beyond.
  host_touch_drag(120, 10);
  ui_cycle();
  EXPECT_EQ(local_memory.words[20], 1000);
  host_touch_drag(300, 400);
  ui_cycle();
  EXPECT_EQ(local_memory.words[20], 0);
  // A place of the same value writes nothing more.
  local_memory.words[20] = 7;
  host_touch_drag(120, 300);
  ui_cycle();
  EXPECT_EQ(local_memory.words[20], 7);
  host_touch_up();
  ui_cycle();
  // The finger is already up, so this movement must be ignored although y 95 would mean 750.
  host_touch_drag(120, 95);
  ui_cycle();
  EXPECT_EQ(local_memory.words[20], 7) << "the finger left";
}

// Turned to portrait, a drag's places are turned as the press's are, once each.
TEST_F(SliderTouch, InPortraitADragTurnsItsPlacesAsAPressDoes) {
  portrait_mode = 1;
  // The host's point (x, y) is the panel's (320 - y, x): the slider at (100, 50) lies
  // under host points x 50..210, y 180..220.
  slider(0, 0);
  host_touch_down(130, 200);
  ui_cycle();
  EXPECT_EQ(local_memory.words[20], 500);
  // The finger rests at host point (95, 200), which is panel point (320 - 200, 95) = (120, 95) and
  // so 750. Repeating the pass shows that the point is not turned again from its already turned
  // place.
  for (int cycle = 0; cycle < 3; ++cycle) {
    host_touch_drag(95, 200);
    ui_cycle();
    EXPECT_EQ(local_memory.words[20], 750) << cycle;
  }
  host_touch_up();
  ui_cycle();
  // portrait_mode is a global, so it is put back for the tests that follow.
  portrait_mode = 0;
}

// ---- input that writes nothing ----

TEST_F(Touch, BadSettingsWriteNothing) {
  struct Case {
    const char* name;
    uint8_t kind;
    int byte, value;
  } cases[] = {
      {"screen-button mode 4", part_kind_screen_button, 0, 4},
      {"word-button mode 5", part_kind_word_button, 15, 5},
      {"word-button data type 7", part_kind_word_button, 0, 7},
      {"bit-button mode 4", part_kind_bit_button, 0, 4},
      {"multi-function action type 7", part_kind_multi_function_key, -1, 7},
      {"multi-function set data of type 7", part_kind_multi_function_key, -2, 7},
      {"multi-function jump target 3", part_kind_multi_function_key, -3, 3},
  };
  const LocalMemory before = local_memory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartEntry& p = button(0, c.kind);
    // A row with a byte of 0 or more sets that configuration byte directly. The negative numbers
    // stand for layouts of a multi-function key's first action, filled in by the three lines
    // below.
    if (c.byte >= 0) p.cfg_byte[c.byte] = uint8_t(c.value);
    if (c.byte == -1) action(p, 0, {c.value});
    if (c.byte == -2) action(p, 0, {4, c.value, 5});
    if (c.byte == -3) action(p, 0, {3, 0, 0, 0, 0, 1, c.value});
    for (int k = 0; k < part_slot_count; ++k) at(p, k, link_com1, 'D', 1);
    p.cfg_byte[13] = 0;
    touch(p);
    EXPECT_EQ(com1_write_count, 0);
    EXPECT_EQ(current_screen, 0);
  }
  // No address, a link beyond the two, a local address past the area.
  for (uint8_t link : {uint8_t(part_no_link), uint8_t(7)}) {
    PartEntry& p = button(0, part_kind_bit_button);
    at(p, part_slot_write, link, 'B', 1);
    touch(p);
  }
  PartEntry& far = button(0, part_kind_bit_button);
  at(far, part_slot_write, link_local, 'B', 5000);
  touch(far);
  // A part past the display: the farthest press the touch read lets through misses it.
  PartEntry& beyond = button(0, part_kind_bit_button, 481, 321, 50, 50);
  at(beyond, part_slot_write, link_local, 'B', 1);
  // The part begins at 481, 321, one pixel past this press in both directions.
  press(480, 320);
  press(-3, 400);
  EXPECT_EQ(com1_write_count + com2_write_count, 0);
  // Compares the whole of local memory with the copy taken before the first row, so a stray write
  // at an unexpected address is found as well.
  EXPECT_EQ(std::memcmp(&before, &local_memory, sizeof before), 0);
}

}  // namespace
