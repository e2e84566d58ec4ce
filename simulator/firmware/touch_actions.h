// What a touch does: the hit test finds the touchable parts under the press on the page
// that has the input (the open window, else the base screen), and each part that is
// visible and enabled sounds the key click and runs the action of its kind:
//
//   1 bit button      set, reset, momentary (released when the finger leaves), toggle
//   2 word button     a constant, add, subtract (within a limit), a value or a password
//                     on the numeric keypad
//   3 screen button   open a screen or window, the previous screen, close the window
//   4 function key    a built-in function by its code
//   6 multi-state     step through the states, or enter one on the keypad
//   12, 13            numeric and ASCII entry on the keypad or keyboard
//   78 multi-function up to eight of set, reset, toggle, momentary, set data, input and a
//                     screen jump, which always comes last
//   82 slider         writes the value of its range that the press's place along the
//                     track stands for, and follows the finger while it moves
//
// Writes go through write_requests.h. Data types: 0 u16, 1 u32, 2 s16, 3 s32, 4 BCD16,
// 5 BCD32, 6 float (local_memory.h); a scaled setting is magnitude, sign and digits
// (scaled_from_int).
//
// An action that asks for a value fills keypad_request and calls keypad_request_open; the
// keypad's ENTER hands the value back to the commit of the owner's kind (keypad.h).
#pragma once
#include <cstdint>

#include "simulator/firmware/system_registers.h"  // backlight_off: function key 0 and LB4016

enum {
  touch_hold_unit = 10,          // UI passes per unit of a part's hold time
  local_word_hold_time = 4071,   // receives the hold time of the part that acted
  keypad_owner_level_login = 316,
  keypad_owner_level_change = 315,
};

// 1 after an action loaded a page: the hit test stops scanning the old one.
extern uint8_t page_changed;

// What an action asks of the numeric keypad.
struct KeypadRequest {
  int32_t owner;       // the part, or a system owner code (315, 316)
  double low, high;
  int32_t decimals;
  int32_t data_type;
  int32_t limits_on;   // 0: the data type's full range
  uint8_t popup;       // the popup_kind of the keypad (2 decimal, 11 the system keypad)
};
extern KeypadRequest keypad_request;
// Opens the numeric keypad for keypad_request: the owner (a screen button's prompt becomes
// owner 316 with the button pending), the limits, the pop-up tasks stopped, the keypad
// drawn and popup_kind set; returns 1.
int32_t keypad_request_open();
// Shows the numeric keypad of keypad_id: every request cleared, then the hexadecimal (14,
// popup kind 4) or octal keypad (17, kind 3) for a numeric entry of type 0 or 1 in base 16
// or 8, else the decimal one (35, kind 2).
void keypad_open();

// Numeric entry (kind 12): the touch opens the keypad with the part's limits (its own or
// those of its limit addresses, rounded to its decimals, scaled, whole for integer types,
// or the data type's range); the commit writes the entered value scaled to the register's
// units, converted and saturated to its type, to slot 1 (and shows it at once when the
// part displays its write address).
void numeric_entry_action(int32_t part);
void numeric_entry_commit(int32_t part);
// ASCII entry (kind 13): the touch opens the keyboard (upper-case page, nothing typed) for
// the part's character count; the write sends the part's entry text, its count rounded up
// to whole words, to slot 1 (and shows it at once when the part is centred).
void ascii_entry_action(int32_t part);
// Slider (kind 82, slider.cpp): the press's place along the track in the slider's
// direction (0 up, 1 down, 2 left, 3 right) as the same share of its range from the
// minimum, on the nearest division of its scale when it shows one, whole for the integer
// types and kept within the range, converted to its type and written to slot 1. The
// slider keeps the finger: slider_drag, once per UI cycle, writes the value of each new
// place until the finger leaves (a place of the same value writes nothing).
void slider_action(int32_t part);
void slider_drag();
void ascii_keyboard_open();
void ascii_entry_write(int32_t part);

// The hit test of a reported press at touch_point (ui_task.h), press_cycles passes long.
void touch_hit_test();
// Ends a press's wait for a hold time (the finger left, or the page changed).
void touch_hold_wait_end();
// 1 while parts of the press wait for their hold time.
int32_t touch_hold_waiting();
// The touch action of entry `index` when it is visible and enabled.
void part_action_dispatch(int32_t index);

// value truncated to an integer, printed in decimal and read back as hexadecimal (1234
// becomes 0x1234); negative values give 0.
double bcd_from_value(double value);
// The value bytes of a number of data type `t` (low 32 bits of the integer; a float for
// type 6) into pending_value_bytes.
void value_bytes_of(int32_t t, double value);

// A keypad entry x of integer data type t as the integer written: truncated and kept
// within the type's range (0 for a value that is no number); the BCD types unlimited.
double entry_in_range(int32_t t, double x);

// Writes 1 to slot `slot` of the part and lists the slot for the release that writes 0
// when the finger leaves. A full release list refuses the press (returns 0, nothing
// written).
int32_t momentary_press(int32_t part, int32_t slot);

void bit_button_action(int32_t part);
void word_button_action(int32_t part);
// The keypad's ENTER for a word button: `entered` scaled by the decimals, kept within the
// data type's range and written to slot 1.
void word_switch_input_write(int32_t part, double entered);

// Opens screen n (a base screen or a window by its screen record); the caller has kept n
// below the screen count.
void page_open(int32_t n);
// The window rectangle of window n before its background is drawn: its size, centred or
// at the record's place.
void window_place(int32_t n);
// Entries of the base screen and window n together, at most the table's 100.
uint8_t window_part_total(int32_t n);
void screen_button_action(int32_t part);
void function_key_action(int32_t part);
void multistate_button_action(int32_t part);
void multistate_step(int32_t part);
void multikey_action(int32_t part);
// The keypad's ENTER for a multi-function key: the value to the input action, then the
// other actions but the momentary ones, the jump last.
void multikey_action_write_value(int32_t part, double entered);

// The first part of kind 32 (alarm table), 34 (history alarm table) or 77 (history data)
// on the page, or -1.
int32_t alarm_control_find();
int32_t history_alarm_find();
int32_t history_data_find();
// Function keys 18, 19 and 20.
void user_level_logout();
void touch_sound_toggle();
void alarm_sound_toggle();
