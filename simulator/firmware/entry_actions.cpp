// The numeric and ASCII entries: their touch opens the keypad or keyboard with the part's
// limits, and the keypad's ENTER hands the value back to be written (see touch_actions.h).
#include "simulator/firmware/touch_actions.h"

#include <cmath>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/boot.h"
#include "simulator/firmware/com_answers.h"
#include "simulator/firmware/keyboard.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/write_requests.h"

namespace {

// The three arguments are indexes into cfg_int, not values: they pick the magnitude, digits and
// sign that together form one setting.
double scaled_setting(const PartEntry& p, int magnitude, int digits, int sign) {
  return scaled_from_int(uint32_t(p.cfg_int[magnitude]), uint32_t(p.cfg_int[digits]), uint8_t(p.cfg_int[sign]));
}
double entry_gain(const PartEntry& p) { return scaled_setting(p, 9, 11, 15); }
double entry_offset(const PartEntry& p) { return scaled_setting(p, 10, 12, 16); }

// A limit of an integer type rounded up to a whole number; the unsigned types keep theirs
// within 0 .. 4294967295.
double whole_limit(double limit, int32_t t) {
  if (t >= data_type_float || !std::isfinite(limit)) return limit;
  // BCD types count as unsigned here, so a negative limit becomes 0.
  if (t != data_type_s16 && t != data_type_s32) {
    if (limit <= 0.0) return 0.0;
    if (limit >= 4294967295.0) return 4294967295.0;
  }
  // Rounding goes towards positive infinity for both ends of the range: 2.1 becomes 3 and, for a
  // signed type, -2.5 becomes -2.
  return std::ceil(limit);
}

bool is_bcd(int32_t t) { return t == data_type_bcd16 || t == data_type_bcd32; }

}  // namespace

// Needs keypad_id set beforehand, since the part it names decides the layout. Hex and octal are
// offered only to numeric entries of the unsigned 16 and 32 bit types; an id outside the part
// table gets the decimal keypad.
void keypad_open() {
  sys_requests_clear();
  uint8_t request = sys_request_decimal_keypad, kind = popup_decimal_keypad;
  if (keypad_id < page_max_parts) {
    const PartEntry& p = part_table[keypad_id];
    if (p.kind == part_kind_numeric_entry && (p.cfg_byte[0] == data_type_u16 || p.cfg_byte[0] == data_type_u32)) {
      if (p.cfg_byte[1] == 1) {
        request = sys_request_hex_keypad;
        kind = popup_hex_keypad;
      } else if (p.cfg_byte[1] == 2) {
        request = sys_request_octal_keypad;
        kind = popup_octal_keypad;
      }
    }
  }
  sys_requests[request] = 1;
  popup_kind = kind;
}

int32_t keypad_request_open() {
  const KeypadRequest& r = keypad_request;
  const bool system = r.popup == popup_system_keypad;
  if (system) {
    // A screen button names itself; the keypad is the password prompt of its owner id.
    keypad_pending_button = r.owner < page_max_parts ? r.owner : keypad_pending_button;
    keypad_id = uint16_t(r.owner < page_max_parts ? int32_t(keypad_id_level_login) : r.owner);
  } else {
    keypad_id = uint16_t(r.owner);
  }
  keypad_decimals = uint8_t(r.decimals);
  std::memset(keypad_text, 0, sizeof keypad_text);
  keypad_set_limits(uint8_t(r.limits_on == 0 ? 0 : 1), r.low, r.high, uint8_t(r.decimals), uint8_t(r.data_type),
                    r.owner);
  popup_tasks_stop();
  keypad_open();
  // Must follow keypad_open, which sets popup_kind to one of the ordinary keypads.
  if (system) popup_kind = popup_system_keypad;
  return 1;
}

// Prepares the limits in a fixed order: choose the source, round to the part's decimals, apply
// gain and offset, then make them whole for integer types. The keypad thus compares the typed
// number with limits on the displayed scale.
void numeric_entry_action(int32_t part) {
  if (part < 0 || part >= page_max_parts) return;
  const PartEntry& p = part_table[part];
  const int32_t t = p.cfg_byte[0], d = p.cfg_byte[16];
  double low = p.value[3], high = p.value[4];
  // With this byte at 0 the limits are the fixed settings; otherwise they come from the part's
  // current values 3 and 4.
  if (p.cfg_byte[21] == 0) {
    low = scaled_setting(p, 5, 7, 13);
    high = scaled_setting(p, 6, 8, 14);
  }
  low = round_decimals(low, d);
  high = round_decimals(high, d);
  if (p.cfg_byte[19] == 1 && p.cfg_byte[20] == 1) {
    // With gain 2 and offset 1, register limits 0 and 10 become 1 and 21 on the keypad.
    // numeric_entry_commit applies the inverse, so a typed 21 goes back to about 10.
    const double g = entry_gain(p), f = entry_offset(p);
    low = low * g + f;
    high = high * g + f;
  }
  low = whole_limit(low, t);
  high = whole_limit(high, t);
  keypad_id = uint16_t(part);
  keypad_count = 0;
  keypad_value = 0.0;
  std::memset(keypad_text, 0, sizeof keypad_text);
  keypad_set_limits(p.cfg_byte[20], low, high, uint8_t(d), uint8_t(t), part);
  popup_tasks_stop();
  keypad_open();
}

// Turns keypad_value into the register's number by shifting the decimals, encoding BCD, undoing
// gain and offset and saturating, then writes it to the part's write slot.
void numeric_entry_commit(int32_t part) {
  if (part < 0 || part >= page_max_parts) return;
  PartEntry& p = part_table[part];
  const int32_t t = p.cfg_byte[0], d = p.cfg_byte[16];
  if (t > data_type_float) return;
  const double entered = keypad_value;
  // The small step away from zero protects against truncation: 1.15 * 100 comes out just below 115
  // in binary floating point and would be cut to 114.
  double x = entered > 0.0 ? entered + 0.000001 : entered < 0.0 ? entered - 0.000001 : entered;
  const double scale = std::pow(10.0, d);
  // Integer registers hold the number without its decimal point: with 2 decimals, 12.34 becomes
  // 1234. A float keeps its point.
  if (t != data_type_float) x *= scale;
  if (is_bcd(t)) x = bcd_from_value(x);
  if (p.cfg_byte[19] == 1) {
    const double g = entry_gain(p);
    if (g == 0.0) return;  // refused at the keypad already
    x = (x - entry_offset(p)) / g;
  }
  // The register takes the value saturated to its type; BCD words as unsigned numbers.
  double n = x;
  if (t == data_type_bcd16) {
    // fmax comes first, so a NaN also ends up as 0.
    n = std::trunc(std::fmin(std::fmax(x, 0.0), 65535.0));
  } else if (t == data_type_bcd32) {
    n = std::trunc(std::fmin(std::fmax(x, 0.0), 4294967295.0));
  } else if (t != data_type_float) {
    n = entry_in_range(t, x);
  }
  // For BCD the part keeps the plain decimal number, not the encoded word that goes to the
  // register.
  if (p.cfg_byte[8] == 1) p.value[2] = is_bcd(t) ? entered * scale : n;
  // Holding the scheduler keeps other tasks from running between the byte conversion, the slot
  // write and the notification.
  OSSchedLock();
  value_bytes_of(t, n);
  slot_write(part, part_slot_write, n, data_type_words(t), t);
  part_notification_write(part);
  OSSchedUnlock();
}

void ascii_keyboard_open() {
  sys_requests_clear();
  sys_requests[sys_request_upper_keyboard] = 1;
}

// Borrows the keypad's state for text: keypad_max carries the allowed number of characters, which
// ascii_entry_write reads back, so it must survive until the text is written.
void ascii_entry_action(int32_t part) {
  if (part < 0 || part >= page_max_parts) return;
  popup_tasks_stop();
  popup_kind = popup_upper_keyboard;
  keypad_id = uint16_t(part);
  keypad_max = part_table[part].cfg_byte[15];
  keypad_min = 0.0;
  std::memset(keypad_text, 0, sizeof keypad_text);
  keypad_count = 0;
  keypad_value = 0.0;
  ascii_keyboard_open();
}

// Sends the part's ascii_entry text to its write slot, as a queued request for a COM link or
// through local memory, and then raises the notification.
void ascii_entry_write(int32_t part) {
  if (part < 0 || part >= page_max_parts) return;
  PartEntry& p = part_table[part];
  // Clamped to 0 .. part_text_bytes, because the result sets the length of the copy below.
  const int32_t chars = keypad_max < 0 ? 0 : keypad_max > double(part_text_bytes) ? int32_t(part_text_bytes) : int32_t(keypad_max);
  // Rounds up to whole 16-bit words: 5 characters are sent as 6 bytes.
  const int32_t n = (chars + 1) / 2 * 2;
  if (p.cfg_byte[17] == 1) std::memcpy(p.ascii_data, p.ascii_entry, size_t(n));
  const int k = part_slot_write;
  const uint8_t link = p.slot_link[k];
  if (link == link_com1 || link == link_com2) {
    write_request_append_text(link, p.slot_letter[k], p.slot_station[k], p.slot_address[k], p.ascii_entry, n);
  } else if (link == link_local) {
    local_memory_write(part, p.slot_letter[k], int32_t(p.slot_address[k]), uint8_t(n), 0, 0, 0, 0);
  }
  part_notification_write(part);
}
