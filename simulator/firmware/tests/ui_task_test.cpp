// One UI cycle at a time: momentary releases into the write queues, key releases into
// the keypad requests, the overlap marking of the part table, and the small helpers.
#include "simulator/firmware/ui_task.h"

#include <gtest/gtest.h>

#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/macro_files.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/tests/runtime_support.h"

namespace {

class UiCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::reset_project_tables();
    runtime_tables_reset();
  }
  void TearDown() override { runtime_tables_reset(); }
};

TEST_F(UiCycle, MomentaryBitsAreReleasedWhenTheTouchEnds) {
  momentary_releases[0] = {'M', 3, 100, 4, 1, 1};
  momentary_releases[1] = {'Y', 1, 7, 5, 0, 2};
  momentary_releases[2] = {'M', 3, 101, 6, 0, 1};
  momentary_release_count = 3;
  com1_write_count = write_queue_max - 1;  // room for one more on COM1
  part_table[4].cfg_byte[1] = part_table[4].cfg_byte[2] = 1;
  part_table[4].value[1] = 1.0;
  part_table[5].cfg_byte[1] = 1;  // shows no press: left alone
  part_table[5].value[1] = 1.0;

  touch_pressed = 1;
  touch_active = 1;
  touch_down_latch = 1;
  ui_cycle();
  EXPECT_EQ(momentary_release_count, 3) << "held: nothing released";

  host_touch_up();
  ui_cycle();
  // The full queue took the first; the third waits in the list for room.
  ASSERT_EQ(momentary_release_count, 1);
  EXPECT_EQ(momentary_releases[0].address, 101u);
  EXPECT_EQ(momentary_releases[0].pending, 1);
  EXPECT_EQ(com1_write_count, write_queue_max);
  const WriteRequest& w = com1_write_queue[write_queue_max - 1];
  EXPECT_EQ(w.letter, 'M');
  EXPECT_EQ(w.address, 100u);
  EXPECT_EQ(w.count, 1);
  EXPECT_EQ(w.value, 0.0);
  ASSERT_EQ(com2_write_count, 1);
  EXPECT_EQ(com2_write_queue[0].letter, 'Y');
  EXPECT_EQ(part_table[4].value[1], 0.0);
  EXPECT_EQ(part_table[4].last[1], 1.0);
  EXPECT_EQ(part_table[5].value[1], 1.0);
  com1_write_count = 0;  // the COM task sent them
  ui_cycle();
  EXPECT_EQ(momentary_release_count, 0);
  EXPECT_EQ(momentary_releases[0].pending, 0);
  ASSERT_EQ(com1_write_count, 1);
  EXPECT_EQ(com1_write_queue[0].address, 101u);
}

TEST_F(UiCycle, AKeyReleaseRaisesItsRequest) {
  struct Case {
    uint8_t popup;
    int open, pressed, released;
  };
  const Case cases[] = {{2, 35, 36, 37}, {11, 35, 36, 37}, {3, 17, 18, 19}, {4, 14, 15, 16},
                        {5, 40, 42, 43}, {6, 41, 44, 45}, {12, 20, 21, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.popup));
    sys_requests_clear();
    popup_kind = c.popup;
    keypad_state = 2;
    ui_cycle();
    EXPECT_EQ(sys_requests[c.released], 1);
    // While the keypad itself still waits to be drawn, the key requests are dropped.
    sys_requests[c.open] = 1;
    sys_requests[c.pressed] = 1;
    ui_cycle();
    EXPECT_EQ(sys_requests[c.pressed], 0);
    EXPECT_EQ(sys_requests[c.released], 0);
  }
  sys_requests_clear();
  popup_kind = 7;
  ui_cycle();
  for (int n = 0; n < sys_request_served; ++n) EXPECT_EQ(sys_requests[n], 0) << n;
}

TEST_F(UiCycle, OverlappingPartsAreMarked) {
  // Twelve parts in a row of 40-pixel squares 30 apart: part 5 (150..190) meets 4 and 6.
  for (int i = 0; i < 12; ++i) {
    part_table[i] = PartEntry{};
    part_table[i].x = uint16_t(30 * i);
    part_table[i].width = 40;
    part_table[i].height = 40;
  }
  part_table[11].x = 150;  // on top of part 5
  part_count = 12;
  auto marked = [] {
    std::set<int> m;
    for (int i = 0; i < 12; ++i) {
      if (part_table[i].redraw == 1) m.insert(i);
      part_table[i].redraw = 0;
    }
    return m;
  };
  parts_mark_overlapping(150, 0, 40, 40, 5, 1);
  EXPECT_EQ(marked(), (std::set<int>{4, 6, 11}));
  parts_mark_overlapping(150, 0, 40, 40, 5, 0);
  EXPECT_EQ(marked(), (std::set<int>{4})) << "from below the part only";
  // Edges that only touch count: part 3 ends at 130, a rectangle from 130 meets it.
  parts_mark_overlapping(130, 50, 5, 5, 99, 1);
  EXPECT_EQ(marked(), std::set<int>{}) << "below every part";
  parts_mark_overlapping(130, 40, 5, 5, 99, 1);
  EXPECT_EQ(marked(), (std::set<int>{3, 4}));
  // With a window open over a base screen of 8 parts, base parts are never marked.
  page_part_count[0] = 8;
  current_screen = 0;
  window_open = 1;
  parts_mark_overlapping(0, 0, 480, 320, 99, 1);
  EXPECT_EQ(marked(), (std::set<int>{8, 9, 10, 11}));
}

TEST(UiHelpers, HexTextsAndFinishedMacros) {
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {{"1A", 26}, {"1G", 0}, {"", 0}, {"ff", 255}, {"7FFFFFFF", 0x7FFFFFFF}, {"-1", 0}};
  for (const Case& c : cases) EXPECT_EQ(hex_to_int(c.text), c.value) << c.text;

  runtime_macros[0] = 4;
  runtime_macros[1] = 2;
  runtime_macros[2] = 4;
  runtime_macros[3] = 255;  // the end mark
  runtime_macros[4] = 4;
  macro_clear_finished();
  EXPECT_EQ(runtime_macros[0], 0);
  EXPECT_EQ(runtime_macros[1], 2);
  EXPECT_EQ(runtime_macros[2], 0);
  EXPECT_EQ(runtime_macros[4], 4) << "nothing after the end mark";
  fixture::reset_project_tables();
}

}  // namespace
