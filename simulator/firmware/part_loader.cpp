// Compiled part records into runtime entries (see part_loader.h). Each kind's loader reads
// its fields by the names of common/part_record_layout.h: b (one byte), be16, be24, be32
// and slot (an address block) at the record offset given.
#include "simulator/firmware/part_loader.h"

#include <cstring>

#include "common/byte_order.h"
#include "common/part_record_layout.h"
#include "simulator/firmware/lcd_number.h"

namespace {

namespace rec = kv::part_record;

// The record being loaded (from its byte 0, the kind) and its entry.
struct Loader {
  PartEntry& p;
  const uint8_t* r;

  uint8_t b(int at) const { return r[at]; }
  int32_t be16(int at) const { return int32_t(kv::ReadBe16(r + at)); }
  int32_t be24(int at) const { return int32_t(kv::ReadBe24(r + at)); }
  int32_t be32(int at) const { return int32_t(kv::ReadBe32(r + at)); }

  // cfg_byte[first .. first + count - 1] from the bytes at `at` on.
  void bytes(int first, int count, int at) const {
    for (int k = 0; k < count; ++k) p.cfg_byte[first + k] = r[at + k];
  }
  // Address slot k from the block at `at`; a written-only slot is left out of polling.
  void slot(int k, int at, bool write_only = false) const {
    p.slot_link[k] = r[at];
    p.slot_station[k] = r[at + 1];
    p.slot_letter[k] = r[at + 2];
    p.slot_address[k] = kv::ReadBe24(r + at + 3);
    p.slot_write_only[k] = write_only ? 1 : 0;
  }
  // Visibility bit 8 from the visibility block at `block`.
  void visibility(int block = rec::visibility) const { slot(part_slot_visible, block + rec::visibility_bit); }
  // The touchable kinds' slots: notification 7 (written only), visibility 8, enable 9
  // from the touch block's control bit.
  void touch_slots() const {
    slot(part_slot_notify, rec::touch_notify_bit, true);
    visibility();
    slot(part_slot_enable, rec::touch_control_bit);
  }
  // Visibility settings cfg_byte[3..6] (bit control, polarity, level control, level).
  void visibility_bytes(int block = rec::visibility) const { bytes(3, rec::visibility_settings, block); }
  // Enable settings cfg_byte[9..14] (bit control, polarity, level control, level,
  // notification on, notification value): the touch block's settings.
  void enable_bytes() const { bytes(9, rec::touch_settings, rec::touch); }
  void label(int at) const {
    std::memcpy(p.label, r + at, 20);
    p.label[20] = 0;
  }
  // Magnitude, sign and decimals of a decimal constant into three integers.
  void scaled(int magnitude, int sign, int decimals, int at_magnitude, int at_sign, int at_decimals) const {
    p.cfg_int[magnitude] = be32(at_magnitude);
    p.cfg_int[sign] = b(at_sign);
    p.cfg_int[decimals] = be16(at_decimals);
  }
  // Curves 0..7 of the trend, XY and history trend graphs: cfg_int[2 + 8c ..] from pen c:
  // minimum (be32, sign, be16 decimals), maximum (the same), line style, colour (be24).
  void curves() const {
    for (int c = 0; c < rec::pen_count; ++c) {
      const int at = rec::pens + rec::pen_size * c;
      int32_t* v = p.cfg_int + 2 + 8 * c;
      v[0] = be32(at + rec::pen_minimum);
      v[1] = b(at + rec::pen_minimum_sign);
      v[2] = be16(at + rec::pen_minimum_decimals);
      v[3] = be32(at + rec::pen_maximum);
      v[4] = b(at + rec::pen_maximum_sign);
      v[5] = be16(at + rec::pen_maximum_decimals);
      v[6] = b(at + rec::pen_style);
      v[7] = be24(at + rec::pen_colour);
    }
  }
  // Four be16 of an area at `at`; the window origin moves its x and y.
  void area(int first, int at, int32_t dx, int32_t dy) const {
    for (int k = 0; k < 4; ++k) p.cfg_int[first + k] = be16(at + 2 * k);
    p.cfg_int[first] += dx;
    p.cfg_int[first + 1] += dy;
  }
  void shown_as(uint8_t enabled, uint8_t visible) const {
    p.enabled = enabled;
    p.visible = visible;
  }
};

void load_bit_button(const Loader& l) {
  namespace f = rec::bit_button;
  l.p.cfg_byte[0] = l.b(f::action);  // 0 set, 1 reset, 2 momentary, 3 toggle
  l.p.cfg_byte[1] = l.b(f::monitor_used);
  l.p.cfg_byte[2] = l.b(f::monitor_is_write);
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(f::off_blink);
  l.p.cfg_byte[8] = l.b(f::on_blink);
  l.enable_bytes();
  l.slot(part_slot_write, f::write_address, l.p.cfg_byte[0] != 3);  // a toggle reads its bit back
  l.slot(part_slot_monitor, f::monitor_address);
  l.touch_slots();
  l.p.hold_time = 0;
}

void load_word_button(const Loader& l) {
  namespace f = rec::word_button;
  l.p.cfg_byte[0] = l.b(f::data_type);
  l.p.cfg_byte[1] = l.b(f::digits);
  l.p.cfg_byte[2] = l.b(f::decimals);
  l.p.cfg_byte[15] = l.b(f::mode);  // 0 constant, 1 value, 2 password, 3 add, 4 subtract
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(f::text_blink);
  l.enable_bytes();
  l.scaled(0, 1, 2, f::constant, f::constant_sign, f::constant_decimals);
  l.scaled(3, 4, 5, f::minimum, f::minimum_sign, f::minimum_decimals);
  l.scaled(6, 7, 8, f::maximum, f::maximum_sign, f::maximum_decimals);
  const uint8_t mode = l.p.cfg_byte[15];
  l.slot(part_slot_write, f::write_address, mode != 3 && mode != 4);  // add and subtract read the word
  l.touch_slots();
  l.label(f::keypad_title);
  l.p.hold_time = 0;
}

void load_screen_button(const Loader& l) {
  namespace f = rec::screen_button;
  l.p.cfg_byte[0] = l.b(f::function);
  l.p.cfg_byte[1] = l.b(f::target_screen);
  l.p.cfg_byte[2] = l.b(f::change_level);
  l.p.cfg_byte[15] = l.b(f::new_level);
  l.p.cfg_byte[16] = l.b(f::ask_login);
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(f::text_blink);
  l.enable_bytes();
  l.touch_slots();
  l.p.hold_time = l.b(f::press_delay);
}

void load_function_button(const Loader& l) {
  namespace f = rec::function_button;
  l.p.cfg_byte[0] = l.b(f::function);
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(f::text_blink);
  l.enable_bytes();
  l.touch_slots();
  l.p.hold_time = 0;
}

void load_multi_state_button(const Loader& l) {
  namespace f = rec::multi_state_button;
  l.p.cfg_byte[0] = l.b(f::data_class);
  l.p.cfg_byte[1] = l.b(f::states);
  l.p.cfg_byte[8] = l.b(f::write_is_monitor);
  l.visibility_bytes();
  l.enable_bytes();
  l.slot(part_slot_write, f::write_address, true);
  l.slot(part_slot_monitor, f::monitor_address);
  l.touch_slots();
  l.p.label[0] = char(l.b(f::switch_mode));
  l.p.label[1] = 1;
  l.p.hold_time = 0;
}

void load_message_display(const Loader& l) {
  namespace f = rec::message_display;
  l.p.cfg_byte[0] = l.b(f::data_class);
  l.p.cfg_byte[1] = l.b(f::states);
  l.visibility_bytes();
  l.p.cfg_byte[9] = 0;   // tick counter
  l.p.cfg_byte[10] = 0;  // position of a left-stepping text
  l.p.cfg_byte[11] = 0;  // position of a right-stepping text: not started
  l.slot(part_slot_monitor, f::monitor_address);
  l.visibility();
  l.p.aux[3] = l.p.x;
}

void load_numeric_entry(const Loader& l) {
  namespace f = rec::numeric_entry;
  l.p.cfg_byte[0] = l.b(f::data_class);
  l.p.cfg_byte[1] = l.b(f::display_class);
  l.p.cfg_byte[2] = l.b(f::font_size);
  l.p.cfg_byte[7] = l.b(f::font);
  l.p.cfg_byte[8] = l.b(f::monitor_is_write);
  l.bytes(15, 4, f::digits);  // digits, decimals, alignment, fill
  l.p.cfg_byte[19] = l.b(f::scaling);
  l.p.cfg_byte[20] = l.b(f::range_check);
  l.p.cfg_byte[21] = l.b(f::limits_from_registers);
  l.p.cfg_byte[22] = l.b(f::password_input);
  l.visibility_bytes();
  l.enable_bytes();
  l.p.cfg_int[0] = l.be24(f::text_colour);
  l.scaled(5, 13, 7, f::minimum, f::minimum_sign, f::minimum_decimals);  // low limit
  l.scaled(6, 14, 8, f::maximum, f::maximum_sign, f::maximum_decimals);  // high limit
  l.scaled(9, 15, 11, f::gain, f::gain_sign, f::gain_decimals);
  l.scaled(10, 16, 12, f::offset, f::offset_sign, f::offset_decimals);
  l.slot(part_slot_write, f::write_address, true);
  l.slot(part_slot_monitor, f::monitor_address);
  l.slot(3, f::minimum_register);
  l.slot(4, f::maximum_register);
  l.touch_slots();
  l.label(f::keypad_title);
  l.p.hold_time = 0;
}

uint8_t ascii_chars(uint8_t count) { return count > part_max_ascii_chars ? uint8_t(part_max_ascii_chars) : count; }

void load_ascii_entry(const Loader& l) {
  namespace f = rec::ascii_entry;
  l.p.cfg_byte[2] = uint8_t(16 + 8 * l.b(f::font_size));
  l.p.cfg_byte[15] = ascii_chars(l.b(f::words));
  l.p.cfg_byte[16] = l.b(f::byte_swap);
  l.p.cfg_byte[17] = l.b(f::alignment);
  l.p.cfg_byte[18] = l.b(f::monitor_used);
  l.p.cfg_byte[19] = l.b(f::monitor_is_write);
  l.visibility_bytes();
  l.enable_bytes();
  l.p.cfg_int[0] = l.be24(f::text_colour);
  l.slot(part_slot_write, f::write_address, true);
  l.slot(part_slot_monitor, f::monitor_address);
  l.touch_slots();
  l.label(f::keypad_title + 1);  // the panel starts the title one byte in
  l.p.hold_time = 0;
}

void load_bit_lamp(const Loader& l) {
  namespace f = rec::bit_lamp;
  l.p.cfg_byte[0] = l.b(f::data_class);
  l.p.cfg_byte[1] = l.b(f::bit_number);
  l.visibility_bytes();
  l.bytes(7, 3, f::off_blink);  // blink off, blink on, beep on
  l.slot(part_slot_monitor, f::monitor_address);
  l.visibility();
}

void load_multi_state_lamp(const Loader& l) {
  namespace f = rec::multi_state_lamp;
  l.p.cfg_byte[0] = l.b(f::data_class);
  l.p.cfg_byte[1] = l.b(f::states);
  l.visibility_bytes();
  l.slot(part_slot_monitor, f::monitor_address);
  l.visibility();
}

void load_numeric_display(const Loader& l) {
  namespace f = rec::numeric_display;
  l.p.cfg_byte[0] = l.b(f::data_class);
  l.p.cfg_byte[1] = l.b(f::display_class);
  l.p.cfg_byte[2] = l.b(f::font_size);
  l.p.cfg_byte[7] = l.b(f::font);
  l.bytes(15, 4, f::digits);  // digits, decimals, alignment, leading zeros
  l.bytes(19, 3, f::scaling);  // scaling, range display, limits from registers
  l.visibility_bytes(f::visibility);
  static const int colour_at[5] = {f::text_colour, f::high_text_colour, f::high_background, f::low_text_colour,
                                   f::low_background};
  for (int k = 0; k < 5; ++k) l.p.cfg_int[k] = l.be24(colour_at[k]);
  l.p.cfg_int[5] = l.be32(f::low_limit);
  l.p.cfg_int[7] = l.be24(f::low_limit_decimals);
  l.p.cfg_int[13] = l.b(f::low_limit_sign);
  l.p.cfg_int[6] = l.be32(f::high_limit);
  l.p.cfg_int[8] = l.be24(f::high_limit_decimals);
  l.p.cfg_int[14] = l.b(f::high_limit_sign);
  l.p.cfg_int[9] = l.be32(f::gain);
  l.p.cfg_int[11] = l.be24(f::gain_decimals);
  l.p.cfg_int[15] = l.b(f::gain_sign);
  l.p.cfg_int[10] = l.be32(f::offset);
  l.p.cfg_int[12] = l.be24(f::offset_decimals);
  l.p.cfg_int[16] = l.b(f::offset_sign);
  l.slot(part_slot_monitor, f::monitor_address);
  l.slot(3, f::low_limit_register);
  l.slot(4, f::high_limit_register);
  l.visibility(f::visibility);
}

void load_ascii_display(const Loader& l) {
  namespace f = rec::ascii_display;
  l.p.cfg_byte[2] = uint8_t(16 + 8 * l.b(f::font_size));
  l.p.cfg_byte[15] = ascii_chars(l.b(f::characters));
  l.p.cfg_byte[16] = l.b(f::byte_swap);
  l.p.cfg_byte[17] = l.b(f::alignment);
  l.visibility_bytes();
  l.p.cfg_int[0] = l.be24(f::text_colour);
  l.slot(part_slot_monitor, f::monitor_address);
  l.visibility();
}

void load_meter(const Loader& l, int32_t dx, int32_t dy) {
  namespace f = rec::meter;
  l.p.cfg_byte[1] = l.b(f::direction);
  l.p.cfg_byte[0] = l.b(f::data_type);
  l.p.cfg_byte[2] = l.b(f::dial_style);
  l.p.cfg_byte[7] = l.b(f::pointer_type);
  l.visibility_bytes();
  l.p.cfg_int[9] = l.be24(f::pointer_colour);
  l.p.cfg_int[10] = l.be24(f::dial_colour);
  l.p.cfg_int[0] = l.be32(f::minimum);
  l.p.cfg_int[1] = l.be32(f::maximum);
  l.p.cfg_int[2] = l.be16(f::minimum_decimals);
  l.p.cfg_int[3] = l.be16(f::maximum_decimals);
  l.p.cfg_int[4] = l.b(f::minimum_sign);
  l.p.cfg_int[5] = l.b(f::maximum_sign);
  l.p.cfg_int[6] = l.be16(f::needle) + dx;  // a point of the dial
  l.p.cfg_int[7] = l.be16(f::needle + 2) + dy;
  l.p.cfg_int[8] = l.be16(f::needle + 4);
  l.slot(part_slot_monitor, f::monitor_address);
  l.visibility();
}

// The slider: data type, direction, its scale's divisions, range as the meter's, the word
// it writes and reads back (the knob shows it), the knob's and the track's rectangles.
void load_slider(const Loader& l, int32_t dx, int32_t dy) {
  namespace f = rec::slider;
  l.p.cfg_byte[0] = l.b(f::data_type);
  l.p.cfg_byte[1] = l.b(f::direction);
  l.p.cfg_byte[3] = l.b(f::divisions);
  l.scaled(0, 4, 2, f::minimum, f::minimum_sign, f::minimum_decimals);
  l.scaled(1, 5, 3, f::maximum, f::maximum_sign, f::maximum_decimals);
  l.slot(part_slot_write, f::write_address, true);
  l.slot(part_slot_monitor, f::write_address);
  l.area(6, f::knob, dx, dy);
  l.area(10, f::track, dx, dy);
}

void load_clock_display(const Loader& l) {
  namespace f = rec::clock_display;
  l.p.cfg_byte[0] = l.b(f::format);
  l.p.cfg_byte[2] = l.b(f::font_size);
  l.p.cfg_byte[7] = l.b(f::font);
  l.p.cfg_byte[17] = l.b(f::alignment);
  l.p.cfg_int[0] = l.be24(f::text_colour);
  l.shown_as(0, 1);
}

void load_weekday_display(const Loader& l) {
  namespace f = rec::weekday_display;
  l.p.cfg_byte[7] = l.b(f::days);
  l.bytes(1, 6, f::days + 1);
  l.shown_as(0, 1);
}

// Dynamic circle (23) and rectangle (24); the home position is the entry's rectangle with
// the window origin already in it.
void load_dynamic_shape(const Loader& l) {
  namespace f = rec::dynamic_shape;
  l.bytes(0, 3, f::data_type);  // data type, moves, sizes
  l.p.cfg_byte[7] = l.b(f::filled);
  l.p.cfg_byte[8] = l.b(f::outlined);
  l.visibility_bytes();
  if (l.p.kind == part_kind_dynamic_rectangle) l.p.cfg_byte[9] = l.b(f::fixed_corner);
  l.p.cfg_int[0] = l.be24(f::fill_colour);
  l.p.cfg_int[1] = l.be24(f::outline_colour);
  l.p.cfg_int[5] = l.p.x;
  l.p.cfg_int[6] = l.p.y;
  l.p.cfg_int[7] = l.p.width;
  l.p.cfg_int[8] = l.p.height;
  l.slot(0, f::monitor_address);
  l.visibility();
}

void load_gif_display(const Loader& l) {
  namespace f = rec::gif_display;
  l.p.cfg_byte[1] = l.b(f::frames);
  l.visibility_bytes();
  l.p.cfg_byte[9] = l.b(f::control_on);
  l.p.cfg_byte[10] = l.b(f::control_state);
  l.p.cfg_byte[13] = std::memcmp(l.r + f::mark, "IFCONTROL", f::mark_size) == 0 ? 1 : 0;
  l.slot(part_slot_monitor, f::control_bit);
  l.visibility();
  l.shown_as(1, 1);
}

void load_picture_display(const Loader& l) {
  namespace f = rec::picture_display;
  l.p.cfg_byte[1] = l.b(f::state_source);
  l.p.cfg_byte[0] = l.b(f::data_type);
  l.p.cfg_byte[7] = l.b(f::states);
  l.p.cfg_byte[8] = l.b(f::period);
  l.visibility_bytes();
  l.slot(part_slot_monitor, f::monitor_address);
  l.visibility();
}

void load_graphic_move(const Loader& l) {
  namespace f = rec::graphic_move;
  l.bytes(0, 3, f::data_type);  // data type, states, mode
  l.visibility_bytes();
  for (int k = 0; k < 4; ++k) l.p.cfg_int[k] = l.be32(f::limits + 4 * k);
  l.p.cfg_int[4] = l.p.x;
  l.p.cfg_int[5] = l.p.y;
  l.p.cfg_int[6] = l.p.width;
  l.p.cfg_int[7] = l.p.height;
  l.slot(part_slot_monitor, f::monitor_address);
  l.visibility();
}

void load_bar_graph(const Loader& l) {
  namespace f = rec::bar_graph;
  l.bytes(0, 3, f::data_type);  // data type, direction, bipolar
  l.visibility_bytes(f::visibility);
  l.p.cfg_byte[7] = l.b(f::range_colours);
  l.p.cfg_byte[8] = l.b(f::limits_from_registers);
  // Minimum, maximum, midpoint, low and high limit.
  static const int be32_at[5] = {f::minimum, f::maximum, f::midpoint, f::low_limit, f::high_limit};
  static const int be16_at[5] = {f::minimum_decimals, f::maximum_decimals, f::midpoint_decimals,
                                 f::low_limit_decimals, f::high_limit_decimals};
  static const int b_at[5] = {f::minimum_sign, f::maximum_sign, f::midpoint_sign, f::low_limit_sign,
                              f::high_limit_sign};
  for (int k = 0; k < 5; ++k) {
    l.p.cfg_int[k] = l.be32(be32_at[k]);
    l.p.cfg_int[5 + k] = l.be16(be16_at[k]);
    l.p.cfg_int[10 + k] = l.b(b_at[k]);
  }
  l.slot(part_slot_monitor, f::monitor_address);
  l.slot(3, f::low_limit_register);
  l.slot(4, f::high_limit_register);
  l.visibility(f::visibility);
}

// Trend (31) and XY (30) graphs.
void load_graph(const Loader& l, int32_t dx, int32_t dy) {
  namespace f = rec::graph;
  l.curves();
  l.p.cfg_int[1] = l.be16(f::points);
  l.area(66, rec::inner_area, dx, dy);  // the plot area
  l.p.cfg_int[70] = l.be16(f::sampling_seconds);
  l.slot(part_slot_monitor, f::read_trigger);
  l.slot(3, f::read_address);
  l.p.slot_link[3] = part_slot_link_graph_data;
  l.slot(4, f::clear_trigger);
  l.visibility(f::visibility);
  l.visibility_bytes(f::visibility);
  l.p.cfg_byte[0] = l.b(f::data_type);
  l.p.cfg_byte[1] = l.b(f::groups);
  l.p.cfg_byte[7] = l.b(f::point_marks);
  l.p.cfg_byte[8] = l.b(f::lines);
  if (l.p.kind == part_kind_trend_graph) {
    l.p.cfg_byte[2] = l.b(f::direction);
    l.bytes(9, 3, f::x_scale);  // X scale, its labels, its main divisions
    l.p.cfg_int[0] = l.be24(f::background);
  } else {
    const int* x = f::x_minimum_value;
    l.p.cfg_int[71] =
        int32_t(uint32_t(l.b(x[0])) << 24 | uint32_t(l.b(x[1])) << 16 | uint32_t(l.b(x[2])) << 8 | l.b(x[3]));
    l.p.cfg_int[72] = l.b(f::x_minimum_sign);
    l.p.cfg_int[73] = l.be16(f::x_minimum_decimals);
    l.p.cfg_int[74] = l.be32(f::x_maximum);
    l.p.cfg_int[75] = l.b(f::x_maximum_sign);
    l.p.cfg_int[76] = l.be16(f::x_maximum_decimals);
  }
}

// Alarm control (32), alarm bar (33), history alarm table (34) and history data (77).
void load_alarm_table(const Loader& l, int32_t dx, int32_t dy) {
  namespace f = rec::alarm_table;
  namespace bar = rec::alarm_bar;
  const bool is_bar = l.p.kind == part_kind_alarm_bar;
  // The table's date column, time column and font size; the bar's speed, direction and order.
  l.bytes(0, 3, is_bar ? bar::speed : f::date_column);
  l.p.cfg_byte[7] = l.b(is_bar ? bar::font_size : f::rows);
  if (l.p.kind == part_kind_alarm_control || l.p.kind == part_kind_history_alarms)
    l.p.cfg_byte[8] = l.b(f::newest_first);
  l.bytes(3, rec::visibility_settings, f::visibility);
  l.p.cfg_int[0] = l.be24(is_bar ? bar::text_colour : f::text_colour);
  l.area(10, is_bar ? bar::fill_area : rec::inner_area, dx, dy);
  l.visibility(f::visibility);
  if (l.p.kind == part_kind_history_data) {
    namespace h = rec::history_data;
    l.p.cfg_int[18] = l.b(h::columns);
    l.p.cfg_int[19] = l.b(h::items);
    for (int j = 0; j < h::shown_item_count; ++j) l.p.cfg_int[20 + j] = l.b(h::shown_items + j);
    l.p.value[1] = 0.0;
  }
}

void load_multi_function_key(const Loader& l) {
  namespace f = rec::multi_function_key;
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(f::text_blink);
  l.bytes(9, 4, f::control_on);  // control on, its state, level on, the level
  const uint8_t actions = l.b(f::actions);
  l.p.cfg_byte[13] = actions > part_max_actions ? uint8_t(part_max_actions) : actions;
  for (int a = 0; a < part_max_actions; ++a) {
    const int at = f::first_action + f::action_size * a;
    int32_t* v = l.p.cfg_int + 7 * a;
    v[0] = l.b(at + f::action_kind);  // 0 set, 1 reset, 2 toggle, 3 screen jump, 4 set data, 5 input, 6 momentary
    l.slot(a, at + f::action_address, v[0] != 2);
    v[1] = l.b(at + f::action_option);
    v[2] = l.be32(at + f::action_value);
    v[3] = l.b(at + f::action_value_sign);
    v[4] = l.be16(at + f::action_value_decimals);
    v[5] = l.b(at + f::action_screen);
    v[6] = l.b(at + f::action_screen_mode);
  }
  l.visibility();
  l.slot(part_slot_enable, f::control_bit);
  l.p.hold_time = 0;
}

void load_flow_block(const Loader& l) {
  namespace f = rec::flow_block;
  l.p.cfg_byte[0] = l.b(f::orientation);
  l.p.cfg_byte[1] = l.b(f::blocks);
  l.p.cfg_byte[2] = l.b(f::direction);
  l.p.cfg_byte[7] = l.b(f::speed);
  l.p.cfg_byte[10] = l.b(f::no_border);
  l.visibility_bytes();
  l.p.cfg_int[0] = l.be24(f::foreground);
  l.p.cfg_int[1] = l.be24(f::background);
  l.p.cfg_int[2] = l.be24(f::border_colour);
  l.p.cfg_int[3] = 1;
  l.p.cfg_byte[8] = 0;
  l.p.cfg_byte[9] = 0;
  l.slot(part_slot_monitor, f::trigger_address);
  l.visibility();
}

void load_history_trend(const Loader& l) {
  namespace f = rec::history_trend;
  l.p.cfg_byte[0] = l.b(f::collector);
  l.p.cfg_byte[1] = l.b(f::curves);
  l.bytes(11, rec::pen_count, f::sources);
  l.bytes(20, 4, f::x_divisions);  // X divisions, time on the X axis, time format, X font
  l.bytes(7, 3, f::hours);         // hours, minutes, seconds shown
  l.visibility_bytes(f::visibility);
  l.curves();
  l.area(66, rec::inner_area, 0, 0);  // the plot area stays as compiled, in a window too
  l.visibility(f::visibility);
}

// A coordinate moved by the window origin, kept in 0..65535.
uint16_t moved(uint16_t v, int32_t by) {
  const int64_t at = int64_t(v) + by;
  return uint16_t(at < 0 ? 0 : at > 0xFFFF ? 0xFFFF : at);
}

}  // namespace

void part_record_load(PartEntry& p, const uint8_t* slot, int32_t dx, int32_t dy, int32_t index) {
  namespace s = kv::page_slot;
  p.picture_offset = kv::ReadBe24(slot + s::picture_offset);
  p.picture_size = kv::ReadBe24(slot + s::picture_size);
  p.x = moved(kv::ReadBe16(slot + s::left), dx);
  p.y = moved(kv::ReadBe16(slot + s::top), dy);
  p.width = kv::ReadBe16(slot + s::width);
  p.height = kv::ReadBe16(slot + s::height);
  const uint8_t* record = slot + s::record;
  p.kind = record[rec::kind];
  // Kinds without their own values are checked on the first refresh pass.
  p.enabled = 0;
  p.visible = 0;
  const Loader l{p, record};
  switch (p.kind) {
    case part_kind_bit_button: load_bit_button(l); break;
    case part_kind_word_button: load_word_button(l); break;
    case part_kind_screen_button: load_screen_button(l); break;
    case part_kind_function_button: load_function_button(l); break;
    case part_kind_multi_state_button: load_multi_state_button(l); break;
    case part_kind_message_display: load_message_display(l); break;
    case part_kind_numeric_entry: load_numeric_entry(l); break;
    case part_kind_ascii_entry: load_ascii_entry(l); break;
    case part_kind_bit_lamp: load_bit_lamp(l); break;
    case part_kind_multi_state_lamp: load_multi_state_lamp(l); break;
    case part_kind_numeric_display: load_numeric_display(l); break;
    case part_kind_ascii_display: load_ascii_display(l); break;
    case part_kind_meter: load_meter(l, dx, dy); break;
    case part_kind_time_display:
    case part_kind_date_display: load_clock_display(l); break;
    case part_kind_weekday_display: load_weekday_display(l); break;
    case part_kind_dynamic_circle:
    case part_kind_dynamic_rectangle: load_dynamic_shape(l); break;
    case part_kind_gif_display: load_gif_display(l); break;
    case part_kind_picture_display: load_picture_display(l); break;
    case part_kind_graphic_move: load_graphic_move(l); break;
    case part_kind_bar_graph: load_bar_graph(l); break;
    case part_kind_xy_graph:
    case part_kind_trend_graph: load_graph(l, dx, dy); break;
    case part_kind_alarm_control:
    case part_kind_alarm_bar:
    case part_kind_history_alarms:
    case part_kind_history_data: load_alarm_table(l, dx, dy); break;
    case part_kind_multi_function_key: load_multi_function_key(l); break;
    case part_kind_flow_block: load_flow_block(l); break;
    case part_kind_history_trend: load_history_trend(l); break;
    case part_kind_slider: load_slider(l, dx, dy); break;
    default: break;  // the common head only
  }
  // Font codes become glyph heights.
  if (p.kind == part_kind_numeric_entry || p.kind == part_kind_numeric_display || p.kind == part_kind_time_display ||
      p.kind == part_kind_date_display) {
    p.cfg_byte[2] = uint8_t(font_code_to_height(index, p.cfg_byte[2], p.cfg_byte[7]));
  }
}
