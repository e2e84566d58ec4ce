// The built-in system menu and its setting screens: the passwords of the eight user levels,
// the date and time of the panel clock and the screen-saver time. Each screen is drawn on
// its request (10 menu, 12 passwords, 11 time, 13 saver) and owns the touch while
// popup_kind holds its number (7, 8, 9, 10). A value field opens the system keypad (popup
// kind 11) with its id; the keypad stores the number in setting_values and raises the
// screen's request again. OK writes the slots back (passwords and saver time into the
// system parameters and their file; the clock through the hardware hook), Cancel drops
// them. Chinese or English texts at the same places by ui_language.
#pragma once
#include <cstdint>

// Where the open setting screen came from: 0 the menu, 1 the time function key, 2 the
// saver function key.
extern uint8_t setting_origin;

// The openers of the function keys "系统参数" (16), "设置时间日期" (6) and "设置屏保时间" (3).
void system_menu_open();
void time_setting_open();
void saver_setting_open();

void sys_menu_draw();
void password_setting_draw();
void time_setting_draw();
void saver_setting_draw();

void system_menu_touch();
void password_setting_touch();
void time_setting_touch();
void saver_setting_touch();

// The grey plate under the buttons, fields and titles: style 1 is 120 x 34 with a white
// inner line, 2 the same without it, 3 is 90 x 28, 4 is 45 x 17 and 5 is 30 x 23.
void system_button_draw(int32_t x, int32_t y, int32_t style);

// A press of a portrait panel turned into the panel's landscape points: (320 - y, x), into
// touch_point and touch_press_point.
void touch_point_turn_portrait();
