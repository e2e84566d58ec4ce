// Where the fields of a part lie in its slot of the page image "WriteControlPara.dat", for
// the compiler that writes them and the panel's page loader that reads them.
//
// A slot is 256 bytes. Its head (page_slot::) holds the picture place and the rectangle;
// the part's record starts at page_slot::record. Every record field below counts from the
// record's first byte, byte 0 the kind: a field's place in the slot is
// page_slot::record + its offset. Bytes 0..199 of the record reach the panel (slot bytes
// 30..229); the fields past them (the inner areas at 216) are written straight into the
// slot by the compiler's picture stage. Numbers are big-endian; an address block is 6
// bytes (link, station, register-kind letter, 24-bit register); a decimal constant is a
// 32-bit magnitude, a sign byte and its decimals (2 or 3 bytes), each at its own field.
//
// Plain C++ without any header, so the panel's own build, which has no C++ library, can
// include it.
#pragma once

namespace kv {

namespace page_slot {
inline constexpr int size = 256;
inline constexpr int screen_count = 0, parts_used = 1;  // slot 0 of a screen: the project's screens, its parts
inline constexpr int picture_offset = 8;  // 24 bits: the part's state pictures in the screen's store
inline constexpr int picture_size = 11;   // 24 bits
inline constexpr int left = 16, top = 18, width = 20, height = 22;  // 16 bits each
inline constexpr int record = 30;         // the record's byte 0
inline constexpr int record_panel_bytes = 200;
}  // namespace page_slot

namespace part_record {

inline constexpr int kind = 0;
inline constexpr int address_size = 6;
// The last byte the panel gets: a text field ends before it, so it stays 0.
inline constexpr int text_end = page_slot::record_panel_bytes - 1;

// The touch block of the touchable kinds: six setting bytes (control bit on, its valid
// state, user level on, the level, notification on, its value), then the control bit's
// and the notification bit's address blocks.
inline constexpr int touch = 16;
inline constexpr int touch_settings = 6;
inline constexpr int touch_control_on = 16, touch_notify_on = 20;
inline constexpr int touch_control_bit = 22, touch_notify_bit = 28;

// A visibility block: four setting bytes (bit control, polarity, level control, level),
// then the control bit's address block. Most kinds keep it at 34.
inline constexpr int visibility_settings = 4;
inline constexpr int visibility_bit = 4;  // from the block's start
inline constexpr int visibility = 34;

// The macro switch and the macro's place in the compiled list; most kinds keep it at 100.
inline constexpr int macro = 100;

// A graph's pen (curve): 18 bytes from pens + 18 p.
inline constexpr int pens = 29, pen_size = 18, pen_count = 8;
inline constexpr int pen_minimum = 0, pen_minimum_sign = 4, pen_minimum_decimals = 5;
inline constexpr int pen_maximum = 7, pen_maximum_sign = 11, pen_maximum_decimals = 12;
inline constexpr int pen_style = 14, pen_colour = 15;

// The plot, list and data areas of graphs and tables (left, top, width, height, 16 bits
// each), written by the picture stage past the panel's bytes.
inline constexpr int inner_area = 216;

namespace bit_button {
inline constexpr int action = 1;  // set, reset, momentary, alternate
inline constexpr int monitor_used = 2, monitor_is_write = 3;
inline constexpr int write_address = 4, monitor_address = 10;
inline constexpr int off_blink = 44, on_blink = 45;
}  // namespace bit_button

namespace word_button {
inline constexpr int data_type = 1, digits = 2, decimals = 3;
inline constexpr int mode = 4;  // constant, keypad value, keypad password, add, subtract
inline constexpr int constant = 45, constant_sign = 49, constant_decimals = 50;
inline constexpr int minimum = 52, minimum_sign = 56, minimum_decimals = 57;
inline constexpr int maximum = 59, maximum_sign = 63, maximum_decimals = 64;
inline constexpr int write_address = 66;
inline constexpr int text_blink = 44;
inline constexpr int keypad_title = 102;
}  // namespace word_button

namespace screen_button {
inline constexpr int function = 1;  // open, previous, close and open, close
inline constexpr int target_screen = 2, change_level = 3, new_level = 4, ask_login = 5;
inline constexpr int text_blink = 44;
inline constexpr int press_delay = 102;
}  // namespace screen_button

namespace function_button {
inline constexpr int function = 1;
inline constexpr int text_blink = 44;
}  // namespace function_button

namespace multi_state_button {
inline constexpr int data_class = 1, states = 2, write_is_monitor = 3;
inline constexpr int switch_mode = 4;  // keypad, add 1, subtract 1
inline constexpr int monitor_address = 10, write_address = 50;
}  // namespace multi_state_button

namespace message_display {
inline constexpr int data_class = 1, states = 2;
inline constexpr int monitor_address = 10;
}  // namespace message_display

namespace numeric_entry {
inline constexpr int data_class = 1, display_class = 2, monitor_is_write = 3;
inline constexpr int write_address = 4, monitor_address = 10;
inline constexpr int scaling = 44;
inline constexpr int gain = 45, gain_sign = 91, gain_decimals = 49;
inline constexpr int offset = 51, offset_sign = 92, offset_decimals = 55;
inline constexpr int range_check = 57, limits_from_registers = 58;
inline constexpr int minimum = 59, minimum_sign = 93, minimum_decimals = 63;
inline constexpr int maximum = 65, maximum_sign = 94, maximum_decimals = 69;
inline constexpr int minimum_register = 71, maximum_register = 77;
inline constexpr int font_size = 83, digits = 84, decimals = 85, alignment = 86, leading_zeros = 87;
inline constexpr int text_colour = 88;
inline constexpr int font = 95;
inline constexpr int password_input = 102, keypad_title = 103;
}  // namespace numeric_entry

namespace ascii_entry {
inline constexpr int words = 1, monitor_is_write = 2, monitor_used = 3;
inline constexpr int write_address = 4, monitor_address = 10;
inline constexpr int text_colour = 46, font_size = 49, alignment = 50, byte_swap = 51;
inline constexpr int keypad_title = 102;
}  // namespace ascii_entry

namespace bit_lamp {
inline constexpr int data_class = 1;  // bit, bit of a word, bit of a double word
inline constexpr int bit_number = 2;  // 255 when none is chosen
inline constexpr int monitor_address = 10;
inline constexpr int off_blink = 44, on_blink = 45;  // 46, the beep, stays 0
}  // namespace bit_lamp

namespace multi_state_lamp {
inline constexpr int data_class = 1, states = 2;
inline constexpr int monitor_address = 10;
}  // namespace multi_state_lamp

namespace numeric_display {
inline constexpr int data_class = 1, display_class = 2, font_size = 3, digits = 4, decimals = 5;
inline constexpr int alignment = 6, leading_zeros = 7;
inline constexpr int monitor_address = 10;
inline constexpr int text_colour = 16;
inline constexpr int scaling = 19, range_display = 20, limits_from_registers = 21;
inline constexpr int low_limit = 22, low_limit_sign = 30, low_limit_decimals = 31;    // decimals in 3 bytes
inline constexpr int high_limit = 26, high_limit_sign = 34, high_limit_decimals = 35;
inline constexpr int high_text_colour = 38, high_background = 41, low_text_colour = 44, low_background = 47;
inline constexpr int gain = 50, gain_sign = 58, gain_decimals = 59;
inline constexpr int offset = 54, offset_sign = 62, offset_decimals = 63;
inline constexpr int low_limit_register = 66, high_limit_register = 72;
inline constexpr int visibility = 78;
inline constexpr int font = 95;
}  // namespace numeric_display

namespace ascii_display {
inline constexpr int characters = 1, font_size = 2, alignment = 3;
inline constexpr int monitor_address = 10;
inline constexpr int text_colour = 46, byte_swap = 51;
}  // namespace ascii_display

namespace meter {
inline constexpr int pointer_colour = 1, dial_colour = 4, direction = 7, data_type = 8;
inline constexpr int minimum = 9, minimum_sign = 13, minimum_decimals = 14;
inline constexpr int maximum = 16, maximum_sign = 20, maximum_decimals = 21;
inline constexpr int monitor_address = 23;
inline constexpr int dial_style = 30, pointer_type = 31;
inline constexpr int needle = 70;  // hub x, hub y, needle length, from the picture stage
}  // namespace meter

// The time (20) and date (21) displays.
namespace clock_display {
inline constexpr int format = 1, font_size = 2, alignment = 3, text_colour = 4, font = 7;
}  // namespace clock_display

namespace weekday_display {
inline constexpr int days = 1;  // one byte a day from Sunday
}  // namespace weekday_display

// The dynamic circle (23) and rectangle (24).
namespace dynamic_shape {
inline constexpr int data_type = 1, moves = 2, sizes = 3;
inline constexpr int monitor_address = 4;
inline constexpr int fixed_corner = 10;  // the rectangle's
inline constexpr int filled = 11, fill_colour = 12, outlined = 15, outline_colour = 16;
}  // namespace dynamic_shape

namespace gif_display {
inline constexpr int frames = 1;
inline constexpr int mark = 5, mark_size = 9;  // "IFCONTROL"
inline constexpr int control_on = 16, control_state = 17, control_bit = 22;
}  // namespace gif_display

namespace picture_display {
inline constexpr int state_source = 1;  // bit, value, automatic
inline constexpr int data_type = 2, states = 3, period = 4;
inline constexpr int monitor_address = 10;
}  // namespace picture_display

namespace graphic_move {
inline constexpr int data_type = 1, states = 2, mode = 3;
inline constexpr int monitor_address = 10;
inline constexpr int limits = 16;  // X lower, X upper, Y lower, Y upper, 32 bits each
}  // namespace graphic_move

namespace bar_graph {
inline constexpr int data_type = 1, direction = 2, bipolar = 3;
inline constexpr int monitor_address = 4;
inline constexpr int minimum = 10, minimum_sign = 14, minimum_decimals = 15;
inline constexpr int maximum = 17, maximum_sign = 21, maximum_decimals = 22;
inline constexpr int midpoint = 24, midpoint_sign = 28, midpoint_decimals = 29;
inline constexpr int range_colours = 31, limits_from_registers = 32;
inline constexpr int low_limit = 33, low_limit_sign = 37, low_limit_decimals = 38;
inline constexpr int high_limit = 40, high_limit_sign = 44, high_limit_decimals = 45;
inline constexpr int low_limit_register = 47, high_limit_register = 53;
inline constexpr int low_pattern = 59, low_background = 62, high_pattern = 65, high_background = 68;
inline constexpr int visibility = 71;
}  // namespace bar_graph

// The XY (30) and trend (31) graphs.
namespace graph {
inline constexpr int data_type = 1;
inline constexpr int background = 2;           // trend graph
inline constexpr int x_minimum_value[4] = {2, 3, 4, 8};  // XY graph: spread over free bytes
inline constexpr int groups = 5, points = 6;   // points in 16 bits
inline constexpr int direction = 8;            // trend graph
inline constexpr int point_marks = 9, lines = 10;
inline constexpr int read_trigger = 11, read_address = 17, clear_trigger = 23;
inline constexpr int x_scale = 173, x_labels = 174, x_divisions = 175;         // trend graph
inline constexpr int x_minimum_sign = 173, x_minimum_decimals = 174;            // XY graph
inline constexpr int visibility = 176;
inline constexpr int sampling_seconds = 186;
inline constexpr int x_maximum = 188, x_maximum_sign = 192, x_maximum_decimals = 193;  // XY graph
}  // namespace graph

// The alarm control (32), the history alarm display (34) and the history data display
// (77) share the head; the alarm bar (33) has its own.
namespace alarm_table {
inline constexpr int date_column = 1, time_column = 2, font_size = 3, text_colour = 4, rows = 7;
inline constexpr int visibility = 20;
inline constexpr int newest_first = 69;  // kinds 32 and 34
}  // namespace alarm_table

namespace alarm_bar {
inline constexpr int text_colour = 1, speed = 4, direction = 5, order = 6, font_size = 7;
inline constexpr int visibility = 20;
inline constexpr int fill_area = 70;  // from the picture stage
}  // namespace alarm_bar

namespace history_data {
inline constexpr int columns = 38, items = 39;
inline constexpr int shown_items = 40, shown_item_count = 32;
}  // namespace history_data

namespace multi_function_key {
inline constexpr int control_on = 16, control_state = 17, level_on = 18, level = 19;
inline constexpr int control_bit = 22;
inline constexpr int text_blink = 44;
inline constexpr int actions = 45;
// Action a: 17 bytes from first_action + 17 a.
inline constexpr int first_action = 46, action_size = 17, action_count = 8;
inline constexpr int action_kind = 0, action_address = 1, action_option = 7;
inline constexpr int action_value = 8, action_value_sign = 12, action_value_decimals = 13;
inline constexpr int action_screen = 15, action_screen_mode = 16;  // a screen jump's
inline constexpr int macro = 190;
}  // namespace multi_function_key

namespace flow_block {
inline constexpr int orientation = 1, foreground = 2, background = 5, border_colour = 8;
inline constexpr int blocks = 11, speed = 12;
inline constexpr int trigger_address = 13;
inline constexpr int direction = 19, no_border = 20;
}  // namespace flow_block

namespace history_trend {
inline constexpr int collector = 1, curves = 2;
inline constexpr int y_maximum_value[4] = {3, 4, 5, 8};  // spread over free bytes
inline constexpr int sources = 11;          // one byte a curve
inline constexpr int x_divisions = 19, x_time = 20, time_format = 21, x_font = 22;
inline constexpr int hours = 173, minutes = 174, seconds = 175;
inline constexpr int visibility = 176;
inline constexpr int y_minimum = 186, y_minimum_sign = 190, y_minimum_decimals = 191;
inline constexpr int y_maximum_sign = 193, y_maximum_decimals = 194;
}  // namespace history_trend

namespace timer {
inline constexpr int macro = 1, by_address = 2, period = 3, function = 5, runs = 6;
inline constexpr int trigger_address = 10;
}  // namespace timer

namespace slider {
inline constexpr int direction = 1, data_type = 2, divisions = 3;
inline constexpr int minimum = 9, minimum_sign = 13, minimum_decimals = 14;
inline constexpr int maximum = 16, maximum_sign = 20, maximum_decimals = 21;
inline constexpr int write_address = 23;
inline constexpr int knob = 70, track = 78;  // from the picture stage
}  // namespace slider

// Blocks that run over the next field would corrupt it.
static_assert(page_slot::record + page_slot::record_panel_bytes <= page_slot::size);
static_assert(page_slot::record + inner_area + 8 <= page_slot::size);
static_assert(pens + pen_size * pen_count <= graph::x_scale && pens + pen_size * pen_count <= history_trend::hours);
static_assert(multi_function_key::first_action + multi_function_key::action_size * multi_function_key::action_count <=
              multi_function_key::macro);
static_assert(meter::needle + 6 <= page_slot::record_panel_bytes && slider::track + 8 <= page_slot::record_panel_bytes);

}  // namespace part_record
}  // namespace kv
