// The system menu, its setting screens and the system keypad behind their fields; the
// password prompts; the touch calibration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simulator/firmware/boot.h"
#include "simulator/firmware/calibration.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/sys_menu.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/png_support.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "simulator/firmware/touch_actions.h"
#include "simulator/firmware/ui_task.h"

namespace {

// Drives the built-in system screens by presses at screen points and checks which screen owns the
// touch (popup_kind), which drawing requests are raised and what is stored. A press on a field
// opens the system keypad with that field's keypad_id; ENTER puts the number into setting_values
// and goes back to the field's screen, and OK there copies the slots into system_params. The
// password prompts use the same keypad but act on the level at once. Calibration takes raw touch
// samples instead, and the last test presses the menu key of a booted project and compares the
// picture.
class SystemScreens : public PartTableTest {
 protected:
  void SetUp() override {
    PartTableTest::SetUp();
    // Tests that call runtime_tables_reset() on the way set this again afterwards.
    system_params.key_sound_off = 1;
  }
  static void touch_at(int x, int y) {
    touch_point = {x, y};
    // A key leaves the state at 1, shown pressed; clearing it stands in for the release between
    // two presses.
    keypad_state = 0;
    popup_touch();
  }
  // A key of the system keypad ("12345b67890cz.-enn").
  static void key(char code) {
    // The string lists the keys row by row, six to a row, and the press lands in the middle of the
    // key. For 'c', index 11, that is column 5 and row 1: x = 55 + 300 + 30 = 385, y = 81 + 58 +
    // 29 = 168. The wide ENTER key fills two places, and strchr finds the first. The character
    // must be in the string, or the index is meaningless.
    const char* keys = "12345b67890cz.-enn";
    const int i = int(std::strchr(keys, code) - keys);
    touch_at(55 + 60 * (i % 6) + 30, 81 + 58 * (i / 6) + 29);
  }
  static void type(const char* text) {
    for (const char* c = text; *c != 0; ++c) key(*c);
  }
};

// The system keypad of the fields: digits only, at most eight; out of range refused white
// on red; ENTER stores the slot and returns to the field's screen, ESC returns without.
TEST_F(SystemScreens, FieldsTakeTheirValuesOnTheSystemKeypad) {
  // In the refused rows the slot, value, screen and request are left at 0; of these only the slot
  // is still looked at.
  struct Row {
    const char* name;
    int32_t id;
    const char* text;
    bool accepted;
    int32_t slot, value;
    uint8_t screen, request;
  } rows[] = {
      {"year 1999", keypad_id_year, "1999", false, 0, 0, 0, 0},
      {"year 2101", keypad_id_year, "2101", false, 0, 0, 0, 0},
      {"year 2000", keypad_id_year, "2000", true, 0, 2000, popup_time_screen, sys_request_time_screen},
      {"year 2100", keypad_id_year, "2100", true, 0, 2100, popup_time_screen, sys_request_time_screen},
      {"day of week 7", keypad_id_weekday, "7", true, 6, 7, popup_time_screen, sys_request_time_screen},
      {"day of week 0", keypad_id_weekday, "0", false, 0, 0, 0, 0},
      {"saver 180", keypad_id_saver, "180", true, 0, 180, popup_saver_screen, sys_request_saver_screen},
      {"saver 181", keypad_id_saver, "181", false, 0, 0, 0, 0},
      {"level 3 password, nine digits", keypad_id_level_first + 2, "123456789", true, 2, 12345678,
       popup_password_screen, sys_request_password_screen},
      {"point and minus add nothing", keypad_id_year + 1, "1.-2", true, 1, 12, popup_time_screen,
       sys_request_time_screen},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    runtime_tables_reset();
    system_params.key_sound_off = 1;
    for (int32_t& v : setting_values) v = -1;
    popup_kind = popup_time_screen;
    // As the screens open a field.
    setting_origin = 0;
    if (r.id == keypad_id_saver) saver_setting_open(); else time_setting_open();
    // Opening the screen loads the slots, so the one under test is overwritten: a loaded value
    // that happened to match could otherwise pass for the typed one.
    setting_values[r.slot] = -1;
    std::memset(sys_requests, 0, sizeof sys_requests);
    if (r.id == keypad_id_saver) {
      popup_kind = popup_saver_screen;
      touch_at(245, 133);
    } else if (r.id < keypad_id_year) {
      // The password screen is entered by setting popup_kind alone; the slots were loaded by the
      // time screen, which does no harm as the slot under test is -1.
      popup_kind = popup_password_screen;
      touch_at(158, 141 + 11);
    } else {
      popup_kind = popup_time_screen;
      // Weekday and month share the column at x 149 and differ by row; the year is at x 10 in the
      // month's row.
      const int x = r.id == keypad_id_weekday ? 149 : r.id == keypad_id_year ? 10 : 149;
      const int y = r.id == keypad_id_weekday ? 185 : 72;
      touch_at(x + 45, y + 14);
    }
    ASSERT_EQ(popup_kind, popup_system_keypad);
    ASSERT_EQ(keypad_id, r.id);
    // The ninth digit of "123456789" is dropped, which leaves 12345678.
    type(r.text);
    // The digits raised requests of their own; cleared here, so that what is found afterwards
    // comes from ENTER.
    std::memset(sys_requests, 0, sizeof sys_requests);
    key('n');
    if (r.accepted) {
      EXPECT_EQ(popup_kind, r.screen);
      EXPECT_EQ(sys_requests[r.request], 1);
      EXPECT_EQ(setting_values[r.slot], r.value);
    } else {
      // A refused value leaves the keypad open with the entry recoloured, so the user can correct
      // it or leave by ESC.
      EXPECT_EQ(popup_kind, popup_system_keypad);
      EXPECT_EQ(sys_requests[sys_request_system_key], 1);
      EXPECT_EQ(keypad_entry_line.box_colour, 0x0000FFu) << "red";
      EXPECT_EQ(keypad_entry_line.text_colour, 0xFFFFFFu) << "white";
      EXPECT_EQ(keypad_state, 1);
      const int32_t before = setting_values[r.slot];
      key('e');
      EXPECT_NE(popup_kind, popup_system_keypad);
      EXPECT_EQ(setting_values[r.slot], before) << "ESC keeps the earlier value";
    }
  }
  // ENTER with nothing typed is ignored.
  runtime_tables_reset();
  system_params.key_sound_off = 1;
  saver_setting_open();
  touch_at(245, 133);
  // Opening the keypad raises requests too, and the check below is for a flag that stays 0.
  std::memset(sys_requests, 0, sizeof sys_requests);
  key('n');
  EXPECT_EQ(popup_kind, popup_system_keypad);
  EXPECT_EQ(sys_requests[sys_request_system_key], 0);
}

TEST_F(SystemScreens, PasswordPrompts) {
  // Level n gets the password n * 1000, so "4000" must lead to level 4.
  for (int n = 0; n < 8; ++n) system_params.level_passwords[n] = 1000 * (n + 1);
  system_params.current_level = 1;
  // Function key 17: the level of the password typed.
  PartEntry& key17 = add_part(0, part_kind_function_button, 0, 0, 10, 10, 1);
  key17.cfg_byte[0] = 17;
  function_key_action(0);
  ASSERT_EQ(popup_kind, popup_system_keypad);
  EXPECT_EQ(keypad_id, keypad_id_level_change);
  type("999");
  key('n');
  EXPECT_EQ(popup_kind, popup_system_keypad) << "a password of no level";
  // The entry line holds asterisks in place of the digits typed.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(keypad_entry_line.text), keypad_entry_line.length), "***");
  EXPECT_EQ(keypad_entry_line.text_colour, 0u) << "black on red";
  // The refused digits are still in the entry and would come before the new ones.
  key('c');
  type("4000");
  std::memset(sys_requests, 0, sizeof sys_requests);
  key('n');
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(system_params.current_level, 4);
  EXPECT_EQ(sys_requests[sys_request_redraw_screen], 1);

  // A screen button that needs level 3 (its level field 2) asks for the password.
  runtime_tables_reset();
  system_params.key_sound_off = 1;
  system_params.current_level = 1;
  screen_count = 3;
  // The jump checked at the end needs a screen 1 to go to, so an empty record is put there.
  screen_table[1] = ScreenRecord{};
  PartEntry& button = add_part(0, part_kind_screen_button, 0, 0, 10, 10, 1);
  button.visible = 1;
  button.cfg_byte[1] = 1;   // to screen 1
  button.cfg_byte[11] = 1;  // enabled by level
  button.cfg_byte[12] = 2;
  button.cfg_byte[16] = 1;  // asks for the password
  // Without links on its slots, the button's outcome depends on the level settings alone.
  for (int k = 0; k < part_slot_count; ++k) button.slot_link[k] = part_no_link;
  part_action_dispatch(0);
  ASSERT_EQ(popup_kind, popup_system_keypad);
  EXPECT_EQ(keypad_id, keypad_id_level_login);
  // This is a valid password, unlike 999 above, and is refused only because its level is too low
  // for the button.
  type("2000");
  key('n');
  EXPECT_EQ(popup_kind, popup_system_keypad) << "level 2 is below the button's 3";
  key('c');
  type("3000");
  key('n');
  EXPECT_EQ(popup_kind, 0);
  // The login does two things: it raises the current level and then carries out the press that had
  // been held up.
  EXPECT_EQ(system_params.current_level, 3);
  EXPECT_EQ(current_screen, 1) << "the button's action ran";
}

TEST_F(SystemScreens, MenuAndSettingScreensComeAndGo) {
  PartEntry& menu_key = add_part(0, part_kind_function_button, 0, 0, 10, 10, 1);
  menu_key.cfg_byte[0] = 16;
  function_key_action(0);
  EXPECT_EQ(popup_kind, popup_system_menu);
  EXPECT_EQ(sys_requests[sys_request_system_menu], 1);
  EXPECT_EQ(setting_origin, 0);

  // 密码设定: the slots from the level passwords; OK saves them, even unchanged.
  system_params.level_passwords[0] = 11;
  touch_at(124, 109);
  EXPECT_EQ(popup_kind, popup_password_screen);
  EXPECT_EQ(setting_values[0], 11);
  touch_at(158, 75);
  ASSERT_EQ(keypad_id, keypad_id_level_first);
  EXPECT_EQ(sys_requests[sys_request_system_keypad], 1);
  type("1234");
  key('n');
  EXPECT_EQ(popup_kind, popup_password_screen);
  touch_at(125, 244);  // OK
  // ENTER had changed only the slot; the parameter itself takes the new number at OK.
  EXPECT_EQ(system_params.level_passwords[0], 1234);
  EXPECT_EQ(popup_kind, popup_system_menu);

  // 时间设定 from the menu: Cancel goes back to the menu; by its function key, to the
  // project's screen with the window drawn again.
  touch_at(355, 108);
  EXPECT_EQ(popup_kind, popup_time_screen);
  touch_at(356, 244);
  EXPECT_EQ(popup_kind, popup_system_menu);
  window_open = 1;
  time_setting_open();
  // An origin of 1 marks a screen opened by its function key, and leaving it goes to the project's
  // screen; with 0, as above, it goes back to the menu.
  EXPECT_EQ(setting_origin, 1);
  std::memset(sys_requests, 0, sizeof sys_requests);
  touch_at(125, 244);  // OK
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(sys_requests[sys_request_redraw_screen], 1);
  EXPECT_EQ(sys_requests[sys_request_redraw_window], 1);

  // 屏保设定 by its function key: OK keeps the minutes.
  saver_setting_open();
  // Put straight into the slot, as the keypad refuses anything above 180: 307 - 256 leaves 51.
  setting_values[0] = 300 + 7;
  touch_at(125, 244);
  EXPECT_EQ(system_params.saver_minutes, 51) << "the low 8 bits";
  EXPECT_EQ(popup_kind, 0);

  // 退出 of the menu.
  system_menu_open();
  std::memset(sys_requests, 0, sizeof sys_requests);
  // The window opened earlier in the test is still open, so leaving the menu has to ask for its
  // redraw as well.
  touch_at(355, 178);
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(sys_requests[sys_request_redraw_screen], 1);
  EXPECT_EQ(sys_requests[sys_request_redraw_window], 1);
  window_open = 0;
  popup_tasks_stop();  // the tasks the screens started again
}

TEST_F(SystemScreens, PortraitPressesAreTurnedThenMirrored) {
  portrait_mode = 1;
  system_menu_open();
  // 退出 at (355, 178) in landscape points: mirrored (125, 142), turned back from the
  // press (142, 320 - 125).
  touch_press_point.x = 142;
  touch_press_point.y = 195;
  // Turning gives x = 320 - 195 = 125 and y = 142. The menu's handling then mirrors this on the
  // 480 by 320 screen: 480 - 125 = 355 and 320 - 142 = 178, which is the exit key.
  touch_point_turn_portrait();
  EXPECT_EQ(touch_point.x, 125);
  EXPECT_EQ(touch_point.y, 142);
  popup_touch();
  EXPECT_EQ(popup_kind, 0);
  portrait_mode = 0;
}

TEST_F(SystemScreens, CalibrationTakesThreePresses) {
  PartEntry& calibrate = add_part(0, part_kind_function_button, 0, 0, 10, 10, 1);
  calibrate.cfg_byte[0] = 15;
  function_key_action(0);
  EXPECT_EQ(popup_kind, popup_calibration);
  EXPECT_EQ(sys_requests[sys_request_calib_start], 1);
  EXPECT_EQ(calib_step, 0);
  const TouchPoint presses[] = {{31, 61}, {241, 259}, {419, 62}, {100, 100}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Cleared before each press, so that a flag found raised belongs to this press.
    std::memset(sys_requests, 0, sizeof sys_requests);
    // Calibration reads the raw sample, not touch_point, so touch_at() is of no use here.
    touch_raw_valid = 1;
    touch_raw_sample[0] = uint16_t(presses[k].x);
    touch_raw_sample[1] = uint16_t(presses[k].y);
    popup_touch();
    if (k < 3) {
      // Press k raises request k + 1, so the three presses raise 1, 2 and 3 in turn.
      EXPECT_EQ(sys_requests[k + 1], 1);
      EXPECT_EQ(calib_samples[k].x, presses[k].x);
    } else {
      EXPECT_EQ(sys_requests[1] + sys_requests[2] + sys_requests[3], 0) << "a fourth press changes nothing";
    }
  }
  EXPECT_EQ(calib_complete, 1);
  // The target stays at 420 although the third press was at 419: samples and targets are kept
  // apart.
  EXPECT_EQ(calib_targets[2].x, 420);
  for (int cycle = 0; cycle < 6; ++cycle) calib_check_step();
  EXPECT_EQ(calib_complete, 1) << "six cycles of waiting";
  // The wait is still under way, so both are cleared to keep it from running on in a later test.
  calib_complete = calib_delay = 0;
}

// The function key 系统参数 of a booted project draws the system menu over the screen.
class MenuKey : public FirmwareTest {};

TEST_F(MenuKey, ShowsTheSystemMenu) {
  fixture::MenuProject().pack(project);
  project.set("ziku.xbin", fixture::panel_font());  // the menu's Chinese texts
  boot();
  run_ms(3000 + 320 + 50);
  const auto& m = fixture::MenuProject::menu_key;
  host_touch_down(m.centre_x(), m.centre_y());
  // The press has to last while the virtual clock runs, or the tasks would get no chance to see it
  // before the release.
  run_ms(300);
  host_touch_up();
  run_ms(300);
  ASSERT_EQ(popup_kind, popup_system_menu);
  std::string kept;
  // No pixel may differ from the stored picture; on a mismatch the message names where the frame
  // was kept.
  EXPECT_EQ(golden_differences("sys_menu.png", host_picture(), {}, &kept), 0u) << "frame kept in " << kept;
}

}  // namespace
