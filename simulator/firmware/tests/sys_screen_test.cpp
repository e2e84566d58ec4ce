// The system-screen task's request table, one cycle at a time: what each of the flags
// 0..49 does when it holds 1, which flags it leaves cleared, and that a flag holding any
// other value is not served.
#include "simulator/firmware/sys_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "simulator/firmware/calibration.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/keyboard.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/status_screens.h"
#include "simulator/firmware/sys_menu.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "simulator/firmware/ui_task.h"

namespace {

class RequestTable : public PartTableTest {
 protected:
  void SetUp() override {
    PartTableTest::SetUp();
    system_params.key_sound_off = 1;
  }
};

// Every index the task serves. Before each cycle: only flag n raised, the refresh states
// 31 and 33 holding 2 (idle, so a row that clears them shows it), a key shown released
// (keypad_state 2), screen 1 current, the saver screen 2, one part waiting to be drawn
// and the back buffer filled with a pattern no drawing leaves.
TEST_F(RequestTable, EachFlagDoesItsRowsActionAndClearsItsRowsFlags) {
  struct Row {
    int n;
    bool draws;                      // the back buffer changes
    std::map<int, uint8_t> flags;    // flags other than n that change, and to what
    int released = -1;               // keypad_state afterwards, -1: left at 2
    bool stays = false;              // n is a state or has no action: it stays 1
  };
  const std::map<int, uint8_t> refresh_stopped = {{31, 0}, {33, 0}};
  std::vector<Row> rows = {
      {0, true, {}},  {1, true, {}},  {2, true, {}},  {3, true, {}},
      {4, false, {}},  // the hook does nothing in the simulator
      {5, true, {{31, 1}, {33, 0}}},  // the screen-saver screen loaded, checked below
      {10, true, {}}, {11, true, {}}, {12, true, {}}, {13, true, {}},
      {14, true, refresh_stopped}, {15, true, {}}, {16, true, {}, 0},
      {17, true, refresh_stopped}, {18, true, {}}, {19, true, {}, 0},
      {20, true, refresh_stopped}, {21, true, {}}, {22, true, {}, 0},
      {30, true, {{31, 1}}},
      {31, true, {}, -1, true},
      {32, true, {{31, 0}, {33, 1}}},
      {33, false, {}, -1, true},  // no window: no parts to refresh
      {34, true, {}, -1, true},
      {35, true, refresh_stopped}, {36, true, {}}, {37, true, {}, 0},
      {40, true, refresh_stopped}, {41, true, refresh_stopped},
      {42, true, {}}, {43, true, {}, 0}, {44, true, {}}, {45, true, {}, 0},
      {46, true, {}}, {47, true, {}}, {48, true, {}},
  };
  for (int n : {6, 7, 8, 9, 23, 24, 25, 26, 27, 28, 29, 38, 39, 49}) rows.push_back({n, false, {}, -1, true});
  ASSERT_EQ(rows.size(), size_t(sys_request_served)) << "one row for every index served";

  std::vector<uint16_t> pattern(lcd_cells);
  for (uint32_t i = 0; i < lcd_cells; ++i) pattern[i] = uint16_t(i * 2654435761u >> 13);
  auto prepare = [&](int n, uint8_t value) {
    runtime_tables_reset();
    system_params.key_sound_off = 1;
    system_params.saver_screen = 2;
    current_screen = 1;
    add_part(0, part_kind_bit_lamp, 100, 100, 40, 40, 2);
    part_count = 1;
    page_part_count[1] = 1;
    keypad_state = 2;
    comm_error_draw_count = 0;
    sys_requests[sys_request_refresh_screen] = 2;
    sys_requests[sys_request_refresh_window] = 2;
    sys_requests[n] = value;
    std::memcpy(lcd_back_buffer, pattern.data(), sizeof lcd_back_buffer);
  };
  auto drew = [&] { return std::memcmp(lcd_back_buffer, pattern.data(), sizeof lcd_back_buffer) != 0; };

  for (const Row& r : rows) {
    SCOPED_TRACE("request " + std::to_string(r.n));
    // A flag holding 2 is idle: nothing is drawn, nothing cleared.
    prepare(r.n, 2);
    sys_screen_cycle();
    EXPECT_FALSE(drew()) << "a flag of 2 is not served";
    EXPECT_EQ(sys_requests[r.n], 2);
    EXPECT_EQ(keypad_state, 2);

    prepare(r.n, 1);
    std::vector<uint8_t> expected(sys_requests, sys_requests + sys_request_room);
    expected[size_t(r.n)] = r.stays ? 1 : 0;
    for (const auto& [k, v] : r.flags) expected[size_t(k)] = v;
    sys_screen_cycle();
    EXPECT_EQ(drew(), r.draws);
    for (int k = 0; k < sys_request_room; ++k) EXPECT_EQ(sys_requests[k], expected[size_t(k)]) << "flag " << k;
    EXPECT_EQ(keypad_state, r.released < 0 ? 2 : r.released);
    EXPECT_EQ(comm_error_draw_count, r.n == sys_request_comm_error ? 1 : 0);
    if (r.n == sys_request_pending_screen) {
      EXPECT_EQ(current_screen, 2) << "the saver screen";
      EXPECT_EQ(saver_return_screen, 1) << "and the screen to return to";
    } else {
      EXPECT_EQ(current_screen, 1);
    }
    if (r.n == sys_request_refresh_screen) {
      EXPECT_EQ(part_table[0].redraw, 0) << "the waiting part was drawn";
    }
  }
}

// A press in the UI cycle goes to whatever owns the touch: the project's parts, or the
// built-in screen of popup_kind; while a key is still shown pressed (keypad_state not 0)
// it is dropped whoever owns the touch.
TEST_F(RequestTable, APressGoesToTheOwnerOfTheTouchUnlessAKeyIsShownPressed) {
  struct Row {
    const char* name;
    uint8_t popup;
    int x, y;
    std::function<bool()> acted;
  };
  auto raised = [](int n) { return [n] { return sys_requests[n] == 1; }; };
  const Row rows[] = {
      {"project screen: a set button on LB20", 0, 110, 110, [] { return local_memory.bits[20] == 1; }},
      {"calibration: the first cross", popup_calibration, 30, 60, raised(1)},
      {"decimal keypad: 1", popup_decimal_keypad, 85, 110, raised(sys_request_decimal_key)},
      {"octal keypad: 1", popup_octal_keypad, 100, 110, raised(sys_request_octal_key)},
      {"hexadecimal keypad: 1", popup_hex_keypad, 81, 110, raised(sys_request_hex_key)},
      {"upper keyboard: A", popup_upper_keyboard, 46, 107, raised(sys_request_upper_key)},
      {"symbol keyboard: 1", popup_symbol_keyboard, 46, 107, raised(sys_request_symbol_key)},
      {"lower keyboard: a", popup_lower_keyboard, 46, 107, raised(sys_request_lower_key)},
      {"system menu: password", popup_system_menu, 100, 110, raised(sys_request_password_screen)},
      {"password screen: cancel", popup_password_screen, 350, 240, raised(sys_request_system_menu)},
      {"time screen: cancel", popup_time_screen, 350, 240, [] { return popup_kind == popup_system_menu; }},
      {"saver screen: cancel", popup_saver_screen, 350, 240, [] { return popup_kind == popup_system_menu; }},
      {"system keypad: 1", popup_system_keypad, 85, 110, raised(sys_request_decimal_key)},
  };
  for (const Row& r : rows) {
    for (uint8_t held : {0, 1}) {
      SCOPED_TRACE(std::string(r.name) + (held != 0 ? ", a key shown pressed" : ""));
      runtime_tables_reset();
      system_params.key_sound_off = 1;
      PartEntry& button = add_part(0, part_kind_bit_button, 100, 100, 50, 40, 2);
      for (int k = 0; k < part_slot_count; ++k) button.slot_link[k] = part_no_link;
      button.slot_link[part_slot_write] = link_local;
      button.slot_letter[part_slot_write] = 'B';
      button.slot_address[part_slot_write] = 20;
      button.visible = 1;
      part_count = 1;
      local_memory.bits[20] = 0;
      calib_step = 0;
      touch_raw_valid = 1;
      setting_origin = 0;
      popup_kind = r.popup;
      keypad_state = held;
      host_touch_down(r.x, r.y);
      ui_cycle();
      EXPECT_EQ(r.acted(), held == 0);
      if (held != 0) {
        EXPECT_EQ(popup_kind, r.popup);
        EXPECT_EQ(keypad_state, held);
      }
      host_touch_up();
      ui_cycle();
    }
  }
}

}  // namespace
