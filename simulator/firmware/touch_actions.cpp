// The hit test, the dispatch and the bit and word buttons (see touch_actions.h).
#include "simulator/firmware/touch_actions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rt_kernel.h"
#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/write_requests.h"

// Turns a reported press into part actions. The hit test scans the parts of the open window or the
// base screen, and dispatches those whose hold time has passed by their kind. Parts still waiting
// are kept in a list, and touch_request is set to -1 so that the press is tested again. Bit and
// word buttons either write their slot and then the notification, or fill keypad_request and open
// the keypad, whose value comes back through word_switch_input_write.
uint8_t page_changed = 0;
KeypadRequest keypad_request = {};

// The parts of the press that wait for their hold time; while any do, only they are
// tested again on the following passes.
static uint8_t hold_waiting[page_max_parts];
// Only the first hold_waiting_count entries of hold_waiting are valid; setting this to 0 is enough
// to empty the list.
static int32_t hold_waiting_count = 0;

// Takes back the retest request only if parts were waiting and the request is still -1, so other
// request values are left alone.
void touch_hold_wait_end() {
  if (hold_waiting_count > 0 && touch_request == -1) touch_request = 0;
  hold_waiting_count = 0;
}

int32_t touch_hold_waiting() { return hold_waiting_count > 0 ? 1 : 0; }

// These kinds must match the switch in part_action_dispatch: a kind added only here would sound
// the click and do nothing.
static bool touchable(uint8_t kind) {
  switch (kind) {
    case part_kind_bit_button:
    case part_kind_word_button:
    case part_kind_screen_button:
    case part_kind_function_button:
    case part_kind_multi_state_button:
    case part_kind_numeric_entry:
    case part_kind_ascii_entry:
    case part_kind_multi_function_key:
    case part_kind_slider: return true;
    default: return false;
  }
}

// Both edges count: a press at x + width, y + height is inside.
static bool inside(int64_t x, int64_t y, int64_t w, int64_t h) {
  // With x = 10 and w = 5 the presses 10 to 15 are inside, so two parts that share an edge are
  // both hit there. The 64-bit sums keep x + w from overflowing.
  return x <= touch_point.x && touch_point.x <= x + w && y <= touch_point.y && touch_point.y <= y + h;
}

static bool was_waiting(int32_t i) {
  for (int32_t k = 0; k < hold_waiting_count; ++k) {
    if (hold_waiting[k] == i) return true;
  }
  return false;
}

void touch_hit_test() {
  // A negative coordinate is no usable press; the waiting list stays as it is.
  if (touch_point.x < 0 || touch_point.y < 0) return;
  int32_t first = 0;
  if (window_open == 1) {
    const CloseBoxRect& box = close_box_rect;
    // The window number is checked before it indexes the table. The close box is tested ahead of
    // the parts, so it wins over one lying under it, and it needs no hold time.
    if (current_window < project_max_screens && screen_table[current_window].close_box == 1 &&
        inside(box.x, box.y, box.width, box.height)) {
      buzzer_beep();
      window_close();
      touch_hold_wait_end();
      return;
    }
    first = window_first_part();
  }
  const bool retest = hold_waiting_count > 0;
  // The new list is built apart because was_waiting still reads the old one during the scan.
  uint8_t waiting[page_max_parts];
  int32_t still_waiting = 0;
  // The count is read on every step: an action that closes the window ends the scan of
  // its parts.
  for (int32_t i = first; i < part_count && i < page_max_parts; ++i) {
    if (retest && !was_waiting(i)) continue;
    const PartEntry& p = part_table[i];
    if (!touchable(p.kind) || !inside(p.x, p.y, p.width, p.height)) continue;
    // A hold time of 5 needs 50 passes; 0 acts on the first test. The product is formed in 64 bits
    // so that a long hold time cannot wrap to a short one.
    if (uint64_t(press_cycles) >= uint64_t(touch_hold_unit) * uint32_t(p.hold_time)) {
      local_memory.words[local_word_hold_time] = uint16_t(p.hold_time);
      part_action_dispatch(i);
    } else {
      waiting[still_waiting++] = uint8_t(i);
    }
    // After a pop-up or a page load the remaining entries are not tested, so where parts overlap,
    // the one with the lower index acts first and may be the only one. Clearing page_changed here
    // readies it for the next press.
    if (popup_kind != 0 || page_changed == 1) {
      if (page_changed == 1) still_waiting = 0;  // the parts waiting were on the old page
      page_changed = 0;
      break;
    }
  }
  for (int32_t k = 0; k < still_waiting; ++k) hold_waiting[k] = waiting[k];
  hold_waiting_count = still_waiting;
  if (still_waiting > 0) touch_request = -1;  // the UI task tests the press again
}

static void key_click() {
  if (system_params.key_sound_off != 1) buzzer_beep();
}

// Hidden parts do nothing, and disabled ones stay silent except for the password case below. The
// click comes before the action, so it sounds even if the action then refuses or has no valid
// mode.
void part_action_dispatch(int32_t index) {
  if (index < 0 || index >= page_max_parts) return;
  const PartEntry& p = part_table[index];
  if (p.visible == 0) return;
  if (part_is_enabled(index) == 1) {
    key_click();
    switch (p.kind) {
      case part_kind_bit_button: bit_button_action(index); break;
      case part_kind_word_button: word_button_action(index); break;
      case part_kind_screen_button: screen_button_action(index); break;
      case part_kind_function_button: function_key_action(index); break;
      case part_kind_multi_state_button: multistate_button_action(index); break;
      case part_kind_multi_function_key: multikey_action(index); break;
      case part_kind_numeric_entry: numeric_entry_action(index); break;
      case part_kind_ascii_entry: ascii_entry_action(index); break;
      case part_kind_slider: slider_action(index); break;
      default: break;
    }
    return;
  }
  // A screen button refused for its level may ask for the password instead.
  if (p.kind == part_kind_screen_button && p.cfg_byte[16] == 1 && p.cfg_byte[11] == 1 &&
      int32_t(p.cfg_byte[12]) + 1 > int32_t(system_params.current_level)) {
    // The stored level counts from 0: with cfg_byte[12] = 2 the button needs level 3, so a current
    // level of 2 brings up the system keypad. The request takes a whole number of up to eight
    // digits.
    key_click();
    keypad_request = KeypadRequest{index, 0.0, 99999999.0, 0, data_type_u32, 1, 11};
    keypad_request_open();
  }
}

double bcd_from_value(double value) {
  // Written as a negated test so that NaN gives 0 as well as zero and negative values.
  if (!(value > 0.0)) return 0.0;
  const double whole = std::trunc(value);
  // Limited before the cast, since converting a double beyond the int32_t range is undefined. The
  // result can have ten hexadecimal digits, which is why it is read back in 64 bits.
  const int32_t n = whole >= 2147483647.0 ? 2147483647 : int32_t(whole);
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return double(std::strtoull(text, nullptr, 16));
}

// The low 32 bits of value truncated toward zero (0 for a value that is no number).
static uint32_t low_bits(double value) {
  if (!std::isfinite(value)) return 0;
  const double t = std::trunc(value);
  // Keeps the cast below within int64_t. Going through the signed type gives negative values their
  // two's complement bits: -1 becomes 0xFFFFFFFF.
  if (t >= 9.2e18 || t <= -9.2e18) return 0;
  return uint32_t(uint64_t(int64_t(t)));
}

void value_bytes_of(int32_t t, double value) {
  if (t == data_type_float) {
    value_bytes_from_float(value);
  } else {
    value_bytes_from_int(low_bits(value));
  }
}

// ---- bit buttons ----

static bool shows_write_address(const PartEntry& p) { return p.cfg_byte[1] == 1 && p.cfg_byte[2] == 1; }

// Sets last to the opposite of the written state, so value and last differ even when the bit
// already had that state.
static void bit_button_write(int32_t part, uint8_t v) {
  PartEntry& p = part_table[part];
  slot_write(part, part_slot_write, v, 1, data_type_bit);
  part_notification_write(part);
  if (shows_write_address(p)) {
    p.value[1] = p.value[2] = v;
    p.last[1] = p.last[2] = 1.0 - v;
  }
}

// Only local, COM1 and COM2 slots are listed for release; on other links the 1 is written, nothing
// is listed, and the result is still 1.
int32_t momentary_press(int32_t part, int32_t slot) {
  const PartEntry& p = part_table[part];
  const uint8_t link = p.slot_link[slot];
  const bool released = link == link_local || link == link_com1 || link == link_com2;
  // A press whose release could not be listed is refused: its bit would stay on.
  if (released && momentary_release_count >= momentary_release_max) return 0;
  // With the scheduler locked no other task runs between the write and its list entry, so none can
  // see the bit set without its release.
  OSSchedLock();
  slot_write(part, slot, 1.0, 1, data_type_bit);
  if (released) {
    momentary_releases[momentary_release_count++] =
        MomentaryRelease{p.slot_letter[slot], p.slot_station[slot], p.slot_address[slot], uint8_t(part), 0, link};
    // The mark goes on entry 0, whichever entry was just added.
    momentary_releases[0].pending = 1;
  }
  OSSchedUnlock();
  return 1;
}

// A refused press also skips the notification and leaves the shown state unchanged.
static void bit_button_momentary(int32_t part) {
  PartEntry& p = part_table[part];
  if (momentary_press(part, part_slot_write) == 0) return;
  part_notification_write(part);
  if (shows_write_address(p)) {
    p.value[1] = p.value[2] = 1.0;
    p.last[1] = p.last[2] = 0.0;
  }
}

static void bit_button_toggle(int32_t part) {
  PartEntry& p = part_table[part];
  const uint8_t old = p.value[1] == 1.0 ? 1 : 0;
  const uint8_t v = uint8_t(1 - old);
  slot_write(part, part_slot_write, v, 1, data_type_bit);
  part_notification_write(part);
  p.value[1] = v;
  p.last[1] = old;
  if (shows_write_address(p)) {
    p.value[2] = v;
    p.last[2] = old;
  }
}

void bit_button_action(int32_t part) {
  switch (part_table[part].cfg_byte[0]) {
    case 0: bit_button_write(part, 1); break;
    case 1: bit_button_write(part, 0); break;
    case 2: bit_button_momentary(part); break;
    case 3: bit_button_toggle(part); break;
    default: break;
  }
}

// ---- word buttons ----

static double scaled(const PartEntry& p, int at) {
  // The three settings lie as magnitude, sign, digits, while scaled_from_int takes the digits
  // before the sign.
  return scaled_from_int(uint32_t(p.cfg_int[at]), uint32_t(p.cfg_int[at + 2]), uint8_t(p.cfg_int[at + 1]));
}
// Offsets into cfg_int, three entries apart because each setting takes three.
enum { word_constant = 0, word_minimum = 3, word_maximum = 6 };

static bool is_bcd(int32_t t) { return t == data_type_bcd16 || t == data_type_bcd32; }

// Writes number v of the part's data type to slot 1, then the notification.
static void word_button_write(int32_t part, double v) {
  const int32_t t = part_table[part].cfg_byte[0];
  // The bytes are prepared for type t before the slot is written; both steps must use the same t.
  value_bytes_of(t, v);
  slot_write(part, part_slot_write, v, data_type_words(t), t);
  part_notification_write(part);
}

static void word_button_set_constant(int32_t part) {
  const PartEntry& p = part_table[part];
  double v = scaled(p, word_constant);
  if (is_bcd(p.cfg_byte[0])) v = bcd_from_value(v);
  word_button_write(part, v);
}

static void word_button_step(int32_t part, bool add) {
  PartEntry& p = part_table[part];
  const bool bcd = is_bcd(p.cfg_byte[0]);
  double v = add ? p.value[1] + scaled(p, word_constant) : p.value[1] - scaled(p, word_constant);
  // Only the limit in the direction of the step applies: adding checks the maximum, subtracting
  // the minimum. With a value of 95, a step of 10 and a maximum of 100, the result is 100.
  double limit = scaled(p, add ? word_maximum : word_minimum);
  if (bcd) {
    v = bcd_from_value(v);
    // The limit must be converted as well, or the comparison would mix forms: 50 becomes 0x50,
    // which is 80 as a plain number.
    limit = bcd_from_value(limit);
  }
  if (add && v > limit) v = limit;
  if (!add && v < limit) v = limit;
  p.value[1] = v;
  word_button_write(part, v);
}

// x cut to n decimals towards zero.
static double cut_decimals(double x, int32_t n) {
  // For n = 2, 2.567 becomes 2.56 and -2.567 becomes -2.56.
  const double f = std::pow(10.0, n);
  return std::trunc(x * f) / f;
}

// An ordinary input cuts both limits to the part's decimals. A password keeps them uncut and
// allows no decimals, except for floats, which take the larger digit count of the two limits: 1
// and 3 give 3.
static void word_button_input(int32_t part, bool password) {
  const PartEntry& p = part_table[part];
  const int32_t t = p.cfg_byte[0];
  double low = scaled(p, word_minimum), high = scaled(p, word_maximum);
  int32_t decimals = p.cfg_byte[2];
  if (password) {
    decimals = 0;
    if (t == data_type_float) {
      decimals = p.cfg_int[word_minimum + 2] > p.cfg_int[word_maximum + 2] ? p.cfg_int[word_minimum + 2]
                                                                           : p.cfg_int[word_maximum + 2];
      if (decimals < 0) decimals = 0;
    }
  } else {
    low = cut_decimals(low, decimals);
    high = cut_decimals(high, decimals);
  }
  keypad_request = KeypadRequest{part, low, high, decimals, t, 1, 2};
  keypad_request_open();
}

void word_button_action(int32_t part) {
  // Rejects unknown data types before any mode uses them; word_switch_input_write repeats the
  // check for the value coming back.
  if (part_table[part].cfg_byte[0] > data_type_float) return;
  switch (part_table[part].cfg_byte[15]) {
    case 0: word_button_set_constant(part); break;
    case 1: word_button_input(part, false); break;
    case 2: word_button_input(part, true); break;
    case 3: word_button_step(part, true); break;
    case 4: word_button_step(part, false); break;
    default: break;
  }
}

double entry_in_range(int32_t t, double x) {
  // NaN fails both comparisons in within and would pass through it unchanged.
  if (std::isnan(x)) return 0.0;
  const double n = std::trunc(x);
  // For u16, 70000 gives 65535 and -1 gives 0; infinities end at the limits too.
  auto within = [n](double low, double high) { return n < low ? low : n > high ? high : n; };
  switch (t) {
    case data_type_u16: return within(0.0, 65535.0);
    case data_type_u32: return within(0.0, 4294967295.0);
    case data_type_s16: return within(-32768.0, 32767.0);
    case data_type_s32: return within(-2147483648.0, 2147483647.0);
    default: return n;
  }
}

void word_switch_input_write(int32_t part, double entered) {
  if (part < 0 || part >= page_max_parts) return;
  const PartEntry& p = part_table[part];
  const int32_t t = p.cfg_byte[0];
  if (t > data_type_float) return;
  // The nudge away from zero makes up for binary rounding before the later truncation: 0.29 * 100
  // falls just short of 29 and would be cut to 28.
  double x = entered > 0.0 ? entered + 0.000001 : entered < 0.0 ? entered - 0.000001 : entered;
  // Mode 2 is the password, which is not scaled. Otherwise an entry of 1.5 with one decimal is
  // written as 15 for the integer types.
  const int32_t d = p.cfg_byte[15] == 2 ? 0 : p.cfg_byte[2];
  if (t != data_type_float) x *= std::pow(10.0, d);
  if (is_bcd(t)) x = bcd_from_value(x);
  // Keeps other tasks from running between preparing the bytes, writing the slot and sending the
  // notification.
  OSSchedLock();
  value_bytes_of(t, t == data_type_float ? x : entry_in_range(t, x));
  slot_write(part, part_slot_write, x, data_type_words(t), t);
  part_notification_write(part);
  OSSchedUnlock();
}
