// Compiled part records into runtime entries (see part_loader.h). Each kind's loader names
// its fields in the record's byte order: b (one byte), be16, be24, be32 and addr (an
// address block) at the record offset given.
#include "simulator/firmware/part_loader.h"

#include <cstring>

#include "common/byte_order.h"
#include "simulator/firmware/lcd_number.h"

namespace {

// The record being loaded and its entry.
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
  // The slots most kinds share: visibility bit 8 at 68.
  void visibility(int at = 68) const { slot(part_slot_visible, at); }
  // The touchable kinds' slots: notification 7 at 58 (written only), visibility 8 at 68,
  // enable 9 at 52.
  void touch_slots() const {
    slot(part_slot_notify, 58, true);
    visibility();
    slot(part_slot_enable, 52);
  }
  // Visibility settings cfg_byte[3..6] (bit control, polarity, level control, level).
  void visibility_bytes(int at = 64) const { bytes(3, 4, at); }
  // Enable settings cfg_byte[9..14] (bit control, polarity, level control, level,
  // notification on, notification value).
  void enable_bytes() const { bytes(9, 6, 46); }
  void label(int at) const {
    std::memcpy(p.label, r + at, 20);
    p.label[20] = 0;
  }
  // Magnitude, sign and decimals of a scaled setting into three integers.
  void scaled(int magnitude, int sign, int decimals, int at_magnitude, int at_sign, int at_decimals) const {
    p.cfg_int[magnitude] = be32(at_magnitude);
    p.cfg_int[sign] = b(at_sign);
    p.cfg_int[decimals] = be16(at_decimals);
  }
  // Curves 0..7 of the trend, XY and history trend graphs: cfg_int[2 + 8c ..] from the 18
  // bytes at 59 + 18c: minimum (be32, sign, be16 decimals), maximum (the same), line style,
  // colour (be24).
  void curves() const {
    for (int c = 0; c < 8; ++c) {
      const int at = 59 + 18 * c;
      int32_t* v = p.cfg_int + 2 + 8 * c;
      v[0] = be32(at);
      v[1] = b(at + 4);
      v[2] = be16(at + 5);
      v[3] = be32(at + 7);
      v[4] = b(at + 11);
      v[5] = be16(at + 12);
      v[6] = b(at + 14);
      v[7] = be24(at + 15);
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
  l.p.cfg_byte[0] = l.b(31);  // 0 set, 1 reset, 2 momentary, 3 toggle
  l.p.cfg_byte[1] = l.b(32);
  l.p.cfg_byte[2] = l.b(33);
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(74);
  l.p.cfg_byte[8] = l.b(75);
  l.enable_bytes();
  l.slot(part_slot_write, 34, l.p.cfg_byte[0] != 3);  // a toggle reads its bit back
  l.slot(part_slot_monitor, 40);
  l.touch_slots();
  l.p.hold_time = 0;
}

void load_word_button(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(32);
  l.p.cfg_byte[2] = l.b(33);
  l.p.cfg_byte[15] = l.b(34);  // 0 constant, 1 value, 2 password, 3 add, 4 subtract
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(74);
  l.enable_bytes();
  l.scaled(0, 1, 2, 75, 79, 80);  // the constant
  l.scaled(3, 4, 5, 82, 86, 87);  // the minimum
  l.scaled(6, 7, 8, 89, 93, 94);  // the maximum
  const uint8_t mode = l.p.cfg_byte[15];
  l.slot(part_slot_write, 96, mode != 3 && mode != 4);  // add and subtract read the word
  l.touch_slots();
  l.label(132);
  l.p.hold_time = 0;
}

void load_screen_button(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(32);
  l.p.cfg_byte[2] = l.b(33);
  l.p.cfg_byte[15] = l.b(34);
  l.p.cfg_byte[16] = l.b(35);
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(74);
  l.enable_bytes();
  l.touch_slots();
  l.p.hold_time = l.b(132);
}

void load_function_button(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(74);
  l.enable_bytes();
  l.touch_slots();
  l.p.hold_time = 0;
}

void load_multi_state_button(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(32);
  l.p.cfg_byte[8] = l.b(33);
  l.visibility_bytes();
  l.enable_bytes();
  l.slot(part_slot_write, 80, true);
  l.slot(part_slot_monitor, 40);
  l.touch_slots();
  l.p.label[0] = char(l.b(34));
  l.p.label[1] = 1;
  l.p.hold_time = 0;
}

void load_message_display(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(32);
  l.visibility_bytes();
  l.p.cfg_byte[9] = 0;   // tick counter
  l.p.cfg_byte[10] = 0;  // position of a left-stepping text
  l.p.cfg_byte[11] = 0;  // position of a right-stepping text: not started
  l.slot(part_slot_monitor, 40);
  l.visibility();
  l.p.aux[3] = l.p.x;
}

void load_numeric_entry(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(32);
  l.p.cfg_byte[2] = l.b(113);
  l.p.cfg_byte[7] = l.b(125);
  l.p.cfg_byte[8] = l.b(33);
  l.bytes(15, 4, 114);  // digits, decimals, alignment, fill
  l.p.cfg_byte[19] = l.b(74);
  l.p.cfg_byte[20] = l.b(87);
  l.p.cfg_byte[21] = l.b(88);
  l.p.cfg_byte[22] = l.b(132);
  l.visibility_bytes();
  l.enable_bytes();
  l.p.cfg_int[0] = l.be24(118);
  l.scaled(5, 13, 7, 89, 123, 93);   // low limit: magnitude, sign, decimals
  l.scaled(6, 14, 8, 95, 124, 99);   // high limit
  l.scaled(9, 15, 11, 75, 121, 79);  // gain
  l.scaled(10, 16, 12, 81, 122, 85); // offset
  l.slot(part_slot_write, 34, true);
  l.slot(part_slot_monitor, 40);
  l.slot(3, 101);
  l.slot(4, 107);
  l.touch_slots();
  l.label(133);
  l.p.hold_time = 0;
}

uint8_t ascii_chars(uint8_t count) { return count > part_max_ascii_chars ? uint8_t(part_max_ascii_chars) : count; }

void load_ascii_entry(const Loader& l) {
  l.p.cfg_byte[2] = uint8_t(16 + 8 * l.b(79));
  l.p.cfg_byte[15] = ascii_chars(l.b(31));
  l.p.cfg_byte[16] = l.b(81);
  l.p.cfg_byte[17] = l.b(80);
  l.p.cfg_byte[18] = l.b(33);
  l.p.cfg_byte[19] = l.b(32);
  l.visibility_bytes();
  l.enable_bytes();
  l.p.cfg_int[0] = l.be24(76);
  l.slot(part_slot_write, 34, true);
  l.slot(part_slot_monitor, 40);
  l.touch_slots();
  l.label(133);
  l.p.hold_time = 0;
}

void load_bit_lamp(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(32);
  l.visibility_bytes();
  l.bytes(7, 3, 74);  // blink off, blink on, beep on
  l.slot(part_slot_monitor, 40);
  l.visibility();
}

void load_multi_state_lamp(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(32);
  l.visibility_bytes();
  l.slot(part_slot_monitor, 40);
  l.visibility();
}

void load_numeric_display(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(32);
  l.p.cfg_byte[2] = l.b(33);
  l.p.cfg_byte[7] = l.b(125);
  l.bytes(15, 4, 34);
  l.bytes(19, 3, 49);
  l.visibility_bytes(108);
  static const int colour_at[5] = {46, 68, 71, 74, 77};  // normal, at the high limit, .., at the low limit
  for (int k = 0; k < 5; ++k) l.p.cfg_int[k] = l.be24(colour_at[k]);
  l.p.cfg_int[5] = l.be32(52);
  l.p.cfg_int[7] = l.be24(61);
  l.p.cfg_int[13] = l.b(60);
  l.p.cfg_int[6] = l.be32(56);
  l.p.cfg_int[8] = l.be24(65);
  l.p.cfg_int[14] = l.b(64);
  l.p.cfg_int[9] = l.be32(80);
  l.p.cfg_int[11] = l.be24(89);
  l.p.cfg_int[15] = l.b(88);
  l.p.cfg_int[10] = l.be32(84);
  l.p.cfg_int[12] = l.be24(93);
  l.p.cfg_int[16] = l.b(92);
  l.slot(part_slot_monitor, 40);
  l.slot(3, 96);
  l.slot(4, 102);
  l.visibility(112);
}

void load_ascii_display(const Loader& l) {
  l.p.cfg_byte[2] = uint8_t(16 + 8 * l.b(32));
  l.p.cfg_byte[15] = ascii_chars(l.b(31));
  l.p.cfg_byte[16] = l.b(81);
  l.p.cfg_byte[17] = l.b(33);
  l.visibility_bytes();
  l.p.cfg_int[0] = l.be24(76);
  l.slot(part_slot_monitor, 40);
  l.visibility();
}

void load_meter(const Loader& l, int32_t dx, int32_t dy) {
  l.p.cfg_byte[1] = l.b(37);
  l.p.cfg_byte[0] = l.b(38);
  l.p.cfg_byte[2] = l.b(60);
  l.p.cfg_byte[7] = l.b(61);
  l.visibility_bytes();
  l.p.cfg_int[9] = l.be24(31);
  l.p.cfg_int[10] = l.be24(34);
  l.p.cfg_int[0] = l.be32(39);
  l.p.cfg_int[1] = l.be32(46);
  l.p.cfg_int[2] = l.be16(44);
  l.p.cfg_int[3] = l.be16(51);
  l.p.cfg_int[4] = l.b(43);
  l.p.cfg_int[5] = l.b(50);
  l.p.cfg_int[6] = l.be16(100) + dx;  // a point of the dial
  l.p.cfg_int[7] = l.be16(102) + dy;
  l.p.cfg_int[8] = l.be16(104);
  l.slot(part_slot_monitor, 53);
  l.visibility();
}

// The slider: data type, direction, its scale's divisions, range as the meter's, the word
// it writes and reads back (the knob shows it), the knob's and the track's rectangles.
void load_slider(const Loader& l, int32_t dx, int32_t dy) {
  l.p.cfg_byte[0] = l.b(32);
  l.p.cfg_byte[1] = l.b(31);
  l.p.cfg_byte[3] = l.b(33);
  l.scaled(0, 4, 2, 39, 43, 44);  // the minimum
  l.scaled(1, 5, 3, 46, 50, 51);  // the maximum
  l.slot(part_slot_write, 53, true);
  l.slot(part_slot_monitor, 53);
  l.area(6, 100, dx, dy);   // the knob
  l.area(10, 108, dx, dy);  // the track
}

void load_clock_display(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[2] = l.b(32);
  l.p.cfg_byte[7] = l.b(37);
  l.p.cfg_byte[17] = l.b(33);
  l.p.cfg_int[0] = l.be24(34);
  l.shown_as(0, 1);
}

void load_weekday_display(const Loader& l) {
  l.p.cfg_byte[7] = l.b(31);
  l.bytes(1, 6, 32);
  l.shown_as(0, 1);
}

// Dynamic circle (23) and rectangle (24); the home position is the entry's rectangle with
// the window origin already in it.
void load_dynamic_shape(const Loader& l) {
  l.bytes(0, 3, 31);
  l.p.cfg_byte[7] = l.b(41);
  l.p.cfg_byte[8] = l.b(45);
  l.visibility_bytes();
  if (l.p.kind == 24) l.p.cfg_byte[9] = l.b(40);
  l.p.cfg_int[0] = l.be24(42);
  l.p.cfg_int[1] = l.be24(46);
  l.p.cfg_int[5] = l.p.x;
  l.p.cfg_int[6] = l.p.y;
  l.p.cfg_int[7] = l.p.width;
  l.p.cfg_int[8] = l.p.height;
  l.slot(0, 34);
  l.visibility();
}

void load_gif_display(const Loader& l) {
  l.p.cfg_byte[1] = l.b(31);
  l.visibility_bytes();
  l.p.cfg_byte[9] = l.b(46);
  l.p.cfg_byte[10] = l.b(47);
  l.p.cfg_byte[13] = std::memcmp(l.r + 35, "IFCONTROL", 9) == 0 ? 1 : 0;
  l.slot(part_slot_monitor, 52);
  l.visibility();
  l.shown_as(1, 1);
}

void load_picture_display(const Loader& l) {
  l.p.cfg_byte[1] = l.b(31);
  l.p.cfg_byte[0] = l.b(32);
  l.p.cfg_byte[7] = l.b(33);
  l.p.cfg_byte[8] = l.b(34);
  l.visibility_bytes();
  l.slot(part_slot_monitor, 40);
  l.visibility();
}

void load_graphic_move(const Loader& l) {
  l.bytes(0, 3, 31);
  l.visibility_bytes();
  for (int k = 0; k < 4; ++k) l.p.cfg_int[k] = l.be32(46 + 4 * k);
  l.p.cfg_int[4] = l.p.x;
  l.p.cfg_int[5] = l.p.y;
  l.p.cfg_int[6] = l.p.width;
  l.p.cfg_int[7] = l.p.height;
  l.slot(part_slot_monitor, 40);
  l.visibility();
}

void load_bar_graph(const Loader& l) {
  l.bytes(0, 3, 31);
  l.visibility_bytes(101);
  l.p.cfg_byte[7] = l.b(61);
  l.p.cfg_byte[8] = l.b(62);
  static const int be32_at[5] = {40, 47, 54, 63, 70};
  static const int be16_at[5] = {45, 52, 59, 68, 75};
  static const int b_at[5] = {44, 51, 58, 67, 74};
  for (int k = 0; k < 5; ++k) {
    l.p.cfg_int[k] = l.be32(be32_at[k]);
    l.p.cfg_int[5 + k] = l.be16(be16_at[k]);
    l.p.cfg_int[10 + k] = l.b(b_at[k]);
  }
  l.slot(part_slot_monitor, 34);
  l.slot(3, 77);
  l.slot(4, 83);
  l.visibility(105);
}

// Trend (31) and XY (30) graphs.
void load_graph(const Loader& l, int32_t dx, int32_t dy) {
  l.curves();
  l.p.cfg_int[1] = l.be16(36);
  l.area(66, 246, dx, dy);  // the plot area
  l.p.cfg_int[70] = l.be16(216);
  l.slot(part_slot_monitor, 41);
  l.slot(3, 47);
  l.p.slot_link[3] = part_slot_link_graph_data;
  l.slot(4, 53);
  l.visibility(210);
  l.visibility_bytes(206);
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(35);
  l.p.cfg_byte[7] = l.b(39);
  l.p.cfg_byte[8] = l.b(40);
  if (l.p.kind == part_kind_trend_graph) {
    l.p.cfg_byte[2] = l.b(38);
    l.bytes(9, 3, 203);
    l.p.cfg_int[0] = l.be24(32);
  } else {
    l.p.cfg_int[71] = int32_t(uint32_t(l.b(32)) << 24 | uint32_t(l.b(33)) << 16 | uint32_t(l.b(34)) << 8 | l.b(38));
    l.p.cfg_int[72] = l.b(203);
    l.p.cfg_int[73] = l.be16(204);
    l.p.cfg_int[74] = l.be32(218);
    l.p.cfg_int[75] = l.b(222);
    l.p.cfg_int[76] = l.be16(223);
  }
}

// Alarm control (32), alarm bar (33), history alarm table (34) and history data (77).
void load_alarm_table(const Loader& l, int32_t dx, int32_t dy) {
  const bool bar = l.p.kind == 33;
  l.bytes(0, 3, bar ? 34 : 31);
  l.p.cfg_byte[7] = l.b(37);
  if (l.p.kind == 32 || l.p.kind == 34) l.p.cfg_byte[8] = l.b(99);
  l.bytes(3, 4, 50);
  l.p.cfg_int[0] = l.be24(bar ? 31 : 34);
  l.area(10, bar ? 100 : 246, dx, dy);
  l.visibility(54);
  if (l.p.kind == part_kind_history_data) {
    l.p.cfg_int[18] = l.b(68);
    l.p.cfg_int[19] = l.b(69);
    for (int j = 0; j < 32; ++j) l.p.cfg_int[20 + j] = l.b(70 + j);
    l.p.value[1] = 0.0;
  }
}

void load_multi_function_key(const Loader& l) {
  l.visibility_bytes();
  l.p.cfg_byte[7] = l.b(74);
  l.bytes(9, 4, 46);
  const uint8_t actions = l.b(75);
  l.p.cfg_byte[13] = actions > part_max_actions ? uint8_t(part_max_actions) : actions;
  for (int a = 0; a < part_max_actions; ++a) {
    const int at = 76 + 17 * a;
    int32_t* v = l.p.cfg_int + 7 * a;
    v[0] = l.b(at);  // 0 set, 1 reset, 2 toggle, 3 screen jump, 4 set data, 5 input, 6 momentary
    l.slot(a, at + 1, v[0] != 2);
    v[1] = l.b(at + 7);
    v[2] = l.be32(at + 8);
    v[3] = l.b(at + 12);
    v[4] = l.be16(at + 13);
    v[5] = l.b(at + 15);
    v[6] = l.b(at + 16);
  }
  l.visibility();
  l.slot(part_slot_enable, 52);
  l.p.hold_time = 0;
}

void load_flow_block(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(41);
  l.p.cfg_byte[2] = l.b(49);
  l.p.cfg_byte[7] = l.b(42);
  l.p.cfg_byte[10] = l.b(50);
  l.visibility_bytes();
  l.p.cfg_int[0] = l.be24(32);
  l.p.cfg_int[1] = l.be24(35);
  l.p.cfg_int[2] = l.be24(38);
  l.p.cfg_int[3] = 1;
  l.p.cfg_byte[8] = 0;
  l.p.cfg_byte[9] = 0;
  l.slot(part_slot_monitor, 43);
  l.visibility();
}

void load_history_trend(const Loader& l) {
  l.p.cfg_byte[0] = l.b(31);
  l.p.cfg_byte[1] = l.b(32);
  l.bytes(11, 8, 41);
  l.bytes(20, 4, 49);
  l.bytes(7, 3, 203);
  l.visibility_bytes(206);
  l.curves();
  l.area(66, 246, 0, 0);  // the plot area stays as compiled, in a window too
  l.visibility(210);
}

// A coordinate moved by the window origin, kept in 0..65535.
uint16_t moved(uint16_t v, int32_t by) {
  const int64_t at = int64_t(v) + by;
  return uint16_t(at < 0 ? 0 : at > 0xFFFF ? 0xFFFF : at);
}

}  // namespace

void part_record_load(PartEntry& p, const uint8_t* record, int32_t dx, int32_t dy, int32_t index) {
  p.picture_offset = kv::ReadBe24(record + 8);
  p.picture_size = kv::ReadBe24(record + 11);
  p.x = moved(kv::ReadBe16(record + 16), dx);
  p.y = moved(kv::ReadBe16(record + 18), dy);
  p.width = kv::ReadBe16(record + 20);
  p.height = kv::ReadBe16(record + 22);
  p.kind = record[30];
  // Kinds without their own values are checked on the first refresh pass.
  p.enabled = 0;
  p.visible = 0;
  const Loader l{p, record};
  switch (p.kind) {
    case 1: load_bit_button(l); break;
    case 2: load_word_button(l); break;
    case 3: load_screen_button(l); break;
    case 4: load_function_button(l); break;
    case 6: load_multi_state_button(l); break;
    case 7: load_message_display(l); break;
    case 12: load_numeric_entry(l); break;
    case 13: load_ascii_entry(l); break;
    case 14: load_bit_lamp(l); break;
    case 15: load_multi_state_lamp(l); break;
    case 16: load_numeric_display(l); break;
    case 17: load_ascii_display(l); break;
    case 19: load_meter(l, dx, dy); break;
    case 20:
    case 21: load_clock_display(l); break;
    case 22: load_weekday_display(l); break;
    case 23:
    case 24: load_dynamic_shape(l); break;
    case 25: load_gif_display(l); break;
    case 26: load_picture_display(l); break;
    case 27: load_graphic_move(l); break;
    case 28: load_bar_graph(l); break;
    case 30:
    case 31: load_graph(l, dx, dy); break;
    case 32:
    case 33:
    case 34:
    case 77: load_alarm_table(l, dx, dy); break;
    case 78: load_multi_function_key(l); break;
    case 79: load_flow_block(l); break;
    case 80: load_history_trend(l); break;
    case 82: load_slider(l, dx, dy); break;
    default: break;  // the common head only
  }
  // Font codes become glyph heights.
  if (p.kind == 12 || p.kind == 16 || p.kind == 20 || p.kind == 21) {
    p.cfg_byte[2] = uint8_t(font_code_to_height(index, p.cfg_byte[2], p.cfg_byte[7]));
  }
}
