// The system menu and its setting screens (see sys_menu.h).
#include "simulator/firmware/sys_menu.h"

#include <cstdio>

#include "simulator/firmware/boot.h"
#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/ui_task.h"

// Tells setting_leave where to return: 0 means the screen was reached from the system menu, 1 that
// time_setting_open opened it, 2 that saver_setting_open did.
uint8_t setting_origin = 0;

namespace {

// Colours are written blue, green, red from the high byte down, so 0x0000FF is red.
constexpr uint32_t colour_black = 0x000000, colour_red = 0x0000FF, colour_blue = 0xFF0000, colour_plate = 0xBBBBBB,
                   colour_setting = 0xD2D200;
constexpr int32_t owner = lcd_owner_system;

// Picks the text by language and passes either one through the GBK conversion, which leaves ASCII
// as it is.
void text(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, const char* chinese, const char* english,
          int32_t text_owner = owner) {
  lcd_draw_text(x, y, wm, hm, colour, gbk_text(system_params.ui_language == 0 ? chinese : english), text_owner);
}

// Each plate is 120 by 34. The touch functions repeat the resulting areas as numbers (65 to 185
// and 296 to 416, both 227 to 261), so moving a button means changing them too.
void ok_cancel_draw(const char* cancel_english) {
  system_button_draw(65, 227, 1);
  system_button_draw(296, 227, 1);
  text(111, 236, 2, 1, colour_black, "确定", "OK");
  text(308, 236, 2, 1, colour_black, "取消", cancel_english);
}

// A slot as the saver and time screens show it: unsigned, blue on the plate's grey.
void slot_draw(int32_t right, int32_t y, int32_t slot) {
  // The value is handed over in the shared number_value, which must be set before the drawing
  // call. Through the unsigned cast a slot of -1 would show as 4294967295.
  number_value = double(uint32_t(setting_values[slot]));
  draw_number_value(right, y, colour_blue, colour_plate, 0, lcd_owner_overlay, 24, number_pad_none, 0, 0, 1);
}

// Open intervals: a < x < b and c < y < d.
bool within(int32_t a, int32_t b, int32_t c, int32_t d) {
  // Tests the shared touch_point, so mirror_in_portrait must have run first. A touch exactly on a
  // limit is outside.
  return touch_point.x > a && touch_point.x < b && touch_point.y > c && touch_point.y < d;
}

// Turns the point by half a turn, in place. A second call for the same touch would turn it back,
// so each touch function calls this once, before its first test.
void mirror_in_portrait() {
  if (portrait_mode != 1) return;
  touch_point.x = lcd_columns - touch_point.x;
  touch_point.y = lcd_rows - touch_point.y;
}

// Fills the slots in the order the time screen uses: year, month, day, hour, minute, second,
// weekday. Clock field n goes to slot n - 1, and a clock year of 25 becomes 2025.
void clock_to_slots() {
  setting_values[0] = rtc_get(1) + 2000;
  for (int field = 2; field <= 6; ++field) setting_values[field - 1] = rtc_get(field);
  // The screen counts Monday 1 .. Sunday 7; the clock's Sunday is 0.
  const int weekday = rtc_get(7);
  setting_values[6] = weekday == 0 ? 7 : weekday;
}

// The limits of each field id.
struct FieldLimits {
  int32_t id, low, high;
};
// Each field is limited by itself. An id missing here keeps the general limits set in
// field_keypad_open, which is how the password fields get theirs.
const FieldLimits field_limits[] = {
    {keypad_id_year, 2000, 2100}, {keypad_id_year + 1, 0, 12}, {keypad_id_year + 2, 0, 31},
    {keypad_id_year + 3, 0, 23},  {keypad_id_year + 4, 0, 59}, {keypad_id_second, 0, 59},
    {keypad_id_weekday, 1, 7},    {keypad_id_saver, 0, 180},
};

// Prepares the keypad but does not show it: the password screen then posts a request for it, while
// the time and saver screens draw it directly.
void field_keypad_open(int32_t id) {
  popup_kind = popup_system_keypad;
  keypad_id = uint16_t(id);
  popup_tasks_stop();
  keypad_min = 0;
  keypad_max = 99999999;  // the passwords
  for (const FieldLimits& f : field_limits) {
    if (f.id == id) {
      keypad_min = f.low;
      keypad_max = f.high;
    }
  }
}

// OK or Cancel of the time and saver screens: back to the menu, or to the project's
// screen when the screen's own function key opened it.
void setting_leave(uint8_t own_origin) {
  // From the menu, the menu is drawn at once; from the screen's own opening, the project's screen
  // is requested and the popup tasks start again. If setting_origin matches neither, nothing
  // changes.
  if (setting_origin == 0) {
    popup_kind = popup_system_menu;
    sys_menu_draw();
  } else if (setting_origin == own_origin) {
    sys_requests[sys_request_redraw_screen] = 1;
    if (window_open == 1) sys_requests[sys_request_redraw_window] = 1;
    popup_tasks_start();
    popup_kind = 0;
  }
}

// The pending requests are cleared before the new one is posted; the other way round the screen
// would lose its own request.
void screen_open(uint8_t origin, uint8_t popup, uint8_t request) {
  setting_origin = origin;
  popup_kind = popup;
  touch_state_reset();
  sys_requests_clear();
  sys_requests[request] = 1;
}

}  // namespace

// The style is used directly as the row number, which is why row 0 is only a filler. A style
// outside 1 to 5 draws nothing.
void system_button_draw(int32_t x, int32_t y, int32_t style) {
  static const int32_t sizes[6][2] = {{0, 0}, {120, 34}, {120, 34}, {90, 28}, {45, 17}, {30, 23}};
  if (style < 1 || style > 5) return;
  const int32_t w = sizes[style][0], h = sizes[style][1];
  lcd_fill_rect(x, y, x + w, y + h, colour_plate, owner);
  lcd_draw_rect(x, y, x + w, y + h, colour_black, owner);
  // Style 2, used for the titles, has the size of style 1 but goes without this white inner line.
  if (style != 2) lcd_draw_rect(x + 1, y + 1, x + w - 1, y + h - 1, 0xFFFFFF, owner);
}

// Origin 0 also covers the time and saver screens entered from the menu, because system_menu_touch
// leaves it unchanged.
void system_menu_open() { screen_open(0, popup_system_menu, sys_request_system_menu); }

void time_setting_open() {
  clock_to_slots();
  screen_open(1, popup_time_screen, sys_request_time_screen);
}

// Slot 0 holds the saver minutes here but the year on the time screen and the first password on
// the password screen, so the slots must be loaded afresh whenever a screen is entered.
void saver_setting_open() {
  setting_values[0] = system_params.saver_minutes;
  screen_open(2, popup_saver_screen, sys_request_saver_screen);
}

// The touch areas of these buttons are separate numbers in system_menu_touch and have to follow
// any change of position.
void sys_menu_draw() {
  lcd_fill_rect(0, 0, lcd_columns, lcd_rows, 0xFFE0A0, owner);
  system_button_draw(182, 25, 2);
  system_button_draw(64, 91, 1);
  system_button_draw(295, 91, 1);
  system_button_draw(64, 161, 1);
  system_button_draw(295, 161, 1);
  text(211, 23, 1, 2, colour_red, "系统参数", "Setting");
  text(87, 94, 1, 2, colour_blue, "密码设定", "Password");
  text(341, 94, 1, 2, colour_blue, "时间设定", "Time");
  text(101, 164, 1, 2, colour_blue, "屏保设定", "Saver");
  text(328, 164, 1, 2, colour_blue, "退出", "Return");
}

// The eight password fields, levels 1..4 on the left and 5..8 on the right.
static const int32_t password_rows[4] = {64, 102, 141, 179};

void password_setting_draw() {
  lcd_fill_rect(0, 0, lcd_columns, lcd_rows, colour_setting, owner);
  system_button_draw(182, 17, 2);
  // Level 6 is i = 5, so it lands in the right column at password_rows[1], which is 102.
  for (int32_t i = 0; i < 8; ++i) system_button_draw(i < 4 ? 113 : 319, password_rows[i % 4], 3);
  ok_cancel_draw("CANCEL");
  text(206, 25, 1, 1, colour_red, "密码设定", "Password");
  static const char* const levels_zh[8] = {"等级1:", "等级2:", "等级3:", "等级4:",
                                           "等级5:", "等级6:", "等级7:", "等级8:"};
  static const char* const levels_en[8] = {"Level1:", "Level2:", "Level3:", "Level4:",
                                           "Level5:", "Level6:", "Level7:", "Level8:"};
  for (int32_t i = 0; i < 8; ++i) {
    text(i < 4 ? 33 : 235, password_rows[i % 4] + 5, 1, 1, colour_red, levels_zh[i], levels_en[i]);
    // Twelve bytes hold the longest int, -2147483648, with its end mark.
    char value[12];
    std::snprintf(value, sizeof value, "%d", setting_values[i]);
    lcd_draw_text(i < 4 ? 120 : 326, password_rows[i % 4] + 6, 1, 1, colour_blue,
                  reinterpret_cast<const uint8_t*>(value), owner);
  }
}

void saver_setting_draw() {
  lcd_fill_rect(0, 0, lcd_columns, lcd_rows, colour_setting, owner);
  system_button_draw(180, 28, 2);
  system_button_draw(200, 119, 3);
  ok_cancel_draw("Cancel");
  text(190, 37, 1, 1, colour_red, "屏保设定", "Saver Time");
  text(80, 124, 1, 1, colour_red, "屏保时间:", "Saver time:");
  text(295, 124, 1, 1, colour_red, "min", "min");
  slot_draw(282, 121, 0);
}

void time_setting_draw() {
  lcd_fill_rect(0, 0, lcd_columns, lcd_rows, colour_setting, owner);
  system_button_draw(180, 8, 2);
  // Listed in slot order, with the weekday last on a row of its own.
  static const int32_t fields[7][2] = {{10, 72}, {149, 72}, {309, 72}, {10, 135}, {149, 135}, {309, 135}, {149, 185}};
  for (const auto& f : fields) system_button_draw(f[0], f[1], 3);
  ok_cancel_draw("Cancel");
  struct Label {
    int32_t x, y;
    const char *chinese, *english;
  };
  static const Label labels[] = {
      {103, 77, "年", "Year"},   {242, 77, "月", "Month"},   {401, 77, "日", "Day"},
      {103, 140, "时", "Hour"},  {242, 140, "分", "Minute"}, {401, 140, "秒", "Second"},
      {181, 17, "时间设定", "Time Setting"}, {5, 45, "日期:", "Date:"}, {5, 110, "时间:", "Time:"},
      {5, 190, "星期:", "Day of Week:"},
  };
  for (const Label& l : labels) text(l.x, l.y, 1, 1, colour_red, l.chinese, l.english);
  static const int32_t rights[3] = {92, 231, 392};
  // Slot 4, the minute, takes rights[1] = 231 and the lower row at 137.
  for (int32_t slot = 0; slot < 6; ++slot) slot_draw(rights[slot % 3], slot < 3 ? 75 : 137, slot);
  // Keeps the index inside the two lists of eight names. The unsigned comparison also catches
  // negative values, and the slot itself is changed, not just the text. A 0 passes and shows an
  // empty name.
  if (uint32_t(setting_values[6]) > 7) setting_values[6] = 7;
  static const char* const days_zh[8] = {"", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
  static const char* const days_en[8] = {"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  const int32_t day = setting_values[6];
  text(180, 192, 1, 1, colour_blue, days_zh[day], days_en[day], lcd_owner_overlay);
}

// Entering a screen here only loads the slots, sets popup_kind and posts a request; the drawing is
// left to whoever serves the request.
void system_menu_touch() {
  mirror_in_portrait();
  if (within(64, 184, 92, 126)) {
    buzzer_beep(0);
    popup_kind = popup_password_screen;
    // The screen works on this copy. The stored passwords change only at OK, so Cancel has nothing
    // to undo.
    for (int32_t i = 0; i < level_count; ++i) setting_values[i] = system_params.level_passwords[i];
    sys_requests[sys_request_password_screen] = 1;
  } else if (within(295, 415, 91, 125)) {
    buzzer_beep(0);
    clock_to_slots();
    sys_requests[sys_request_time_screen] = 1;
    popup_kind = popup_time_screen;
  } else if (within(64, 184, 161, 195)) {
    buzzer_beep(0);
    setting_values[0] = system_params.saver_minutes;
    sys_requests[sys_request_saver_screen] = 1;
    popup_kind = popup_saver_screen;
  } else if (within(295, 415, 161, 195)) {
    buzzer_beep(0);
    sys_requests[sys_request_redraw_screen] = 1;
    if (window_open == 1) sys_requests[sys_request_redraw_window] = 1;
    popup_tasks_start();
    popup_kind = 0;
  }
}

void password_setting_touch() {
  mirror_in_portrait();
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t x = i < 4 ? 113 : 319, y = password_rows[i % 4];
    if (within(x, x + 90, y, y + 23)) {
      buzzer_beep(0);
      // The ids of the eight levels are consecutive, so i = 2 opens the keypad for level 3.
      field_keypad_open(keypad_id_level_first + i);
      sys_requests[sys_request_system_keypad] = 1;
      return;
    }
  }
  if (within(65, 185, 227, 261)) {
    buzzer_beep(0);
    // All the levels are copied before the save, so that one save stores the whole set.
    for (int32_t i = 0; i < level_count; ++i) system_params.level_passwords[i] = setting_values[i];
    system_params_save();
    popup_kind = popup_system_menu;
    sys_requests[sys_request_system_menu] = 1;
  } else if (within(296, 416, 227, 261)) {
    buzzer_beep(0);
    popup_kind = popup_system_menu;
    sys_requests[sys_request_system_menu] = 1;
  }
}

void time_setting_touch() {
  mirror_in_portrait();
  // Each row holds a field's corner and its keypad id. The corners repeat those in
  // time_setting_draw and must stay equal to them.
  static const int32_t fields[7][3] = {{10, 72, keypad_id_year},      {149, 72, keypad_id_year + 1},
                                       {309, 72, keypad_id_year + 2}, {10, 135, keypad_id_year + 3},
                                       {149, 135, keypad_id_year + 4}, {309, 135, keypad_id_second},
                                       {149, 185, keypad_id_weekday}};
  for (const auto& f : fields) {
    if (within(f[0], f[0] + 90, f[1], f[1] + 28)) {
      buzzer_beep(0);
      field_keypad_open(f[2]);
      keypad_decimal_draw(f[2]);
      return;
    }
  }
  if (within(65, 185, 227, 261)) {
    buzzer_beep(0);
    hw_status_hook();  // sets the panel clock from the slots; the PC's clock stays
    setting_leave(1);
  } else if (within(296, 416, 227, 261)) {
    // Beeps only when setting_leave(1) will act; with any other origin the touch stays silent and
    // has no effect.
    if (setting_origin == 0 || setting_origin == 1) buzzer_beep(0);
    setting_leave(1);
  }
}

void saver_setting_touch() {
  mirror_in_portrait();
  if (within(200, 290, 119, 147)) {
    buzzer_beep(0);
    field_keypad_open(keypad_id_saver);
    keypad_decimal_draw(keypad_id_saver);
  } else if (within(65, 185, 227, 261)) {
    buzzer_beep(0);
    // The field's limits of 0 to 180 fit in the byte stored here. The value is saved before
    // leaving, as it is only in the slot until then.
    system_params.saver_minutes = uint8_t(setting_values[0] & 0xFF);
    system_params_save();
    setting_leave(2);
  } else if (within(296, 416, 227, 261)) {
    if (setting_origin == 0 || setting_origin == 2) buzzer_beep(0);
    setting_leave(2);
  }
}

// A quarter turn: a press at x 10, y 20 becomes x lcd_rows - 20, y 10. Both coordinates are read
// first because the press point is overwritten as well, and for the same reason the function may
// run only once per press.
void touch_point_turn_portrait() {
  const int32_t x = touch_press_point.x, y = touch_press_point.y;
  touch_point = {lcd_rows - y, x};
  touch_press_point.x = lcd_rows - y;
  touch_press_point.y = x;
}
