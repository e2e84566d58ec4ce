// Screen buttons, function keys, multi-state buttons and multi-function keys, and the
// page-open procedure they share (see touch_actions.h).
#include "simulator/firmware/touch_actions.h"

#include <cmath>

#include "platform/rt_kernel.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/boot.h"
#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/calibration.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/recipe_helpers.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/retained_files.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/sys_menu.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/write_requests.h"


// ---- the page-open procedure ----

void window_place(int32_t n) {
  int32_t x = 0, y = 0;
  screen_origin(n, &x, &y);
  // A number outside the table borrows the size of entry 0, so the index stays in range.
  const ScreenRecord& r = screen_table[n < project_max_screens && n >= 0 ? n : 0];
  window_rect = {x, y, r.width, r.height};
}

// A window's entries follow those of the base screen in part_table, so its total includes them.
// The sum is limited as a 32-bit number before it is narrowed to a byte.
uint8_t window_part_total(int32_t n) {
  const int32_t total = int32_t(window_first_part()) + (n >= 0 && n < project_max_screens ? page_part_count[n] : 0);
  return uint8_t(total > page_max_parts ? page_max_parts : total);
}

// Kind 0 replaces the base screen and drops the window; kind 1 lays a window over the screen
// already loaded. For another kind only page_changed is raised. A number outside the table does
// nothing.
void page_open(int32_t n) {
  if (n < 0 || n >= project_max_screens) return;
  page_changed = 1;
  const uint8_t kind = screen_table[n].kind;
  if (kind == 0) {
    // The tasks are stopped before current_screen, part_count and the table change, and start
    // again only after the load, so they do not meet a half-filled page.
    app_tasks_stop();
    sys_requests_clear_keep_comm_error();
    current_screen = uint8_t(n);
    part_count = page_part_count[n];
    window_open = 0;
    window_rect = {0, 0, 0, 0};
    touch_hold_wait_end();
    screen_page_load(n, 0);
    app_tasks_start();
    screen_writeback_pending = 1;
    screen_writeback_delay = 0;
  } else if (kind == 1) {
    // Only this one task is held for a window: the base screen's entries stay in place and the
    // window's are loaded behind them.
    app_task_stop(task_sys_screen);
    window_open = 1;
    window_place(n);
    current_window = uint8_t(n);
    // screen_page_load sets part_count again from the entries it really loaded, which can be
    // fewer.
    part_count = window_part_total(n);
    sys_requests[sys_request_refresh_screen] = 0;
    screen_page_load(n, 1);
    app_task_start(task_sys_screen);
  }
}

static bool is_window(int32_t n) { return n >= 0 && n < project_max_screens && screen_table[n].kind == 1; }

// With 5 screens, 9 becomes 4 and -1 becomes 0. With none, 9 would become -1, so both callers
// return first when screen_count is 0.
static int32_t screen_limited(int32_t n) { return n < 0 ? 0 : n >= screen_count ? screen_count - 1 : n; }

// The base screen drawn again at once (straight onto the display when `direct`), under the
// window that goes.
static void base_screen_redraw_now(bool direct) {
  // The lock keeps other tasks from running between the background and the parts drawn over it.
  OSSchedLock();
  if (direct) lcd_direct_mode = 1;
  screen_draw_background(current_screen);
  // The background covers the parts, so the base entries are marked even where their values did
  // not change.
  for (int32_t i = 0; i < window_first_part() && i < page_max_parts; ++i) part_table[i].redraw = 1;
  parts_refresh_screen();
  lcd_direct_mode = 0;
  OSSchedUnlock();
}

// ---- screen buttons ----

void screen_button_action(int32_t part) {
  const PartEntry& p = part_table[part];
  // 0 opens the screen in cfg_byte[1], 1 goes back to previous_screen, 2 closes the window and
  // then opens the screen in cfg_byte[1], 3 only closes the window.
  const uint8_t mode = p.cfg_byte[0];
  if (mode > 3 || screen_count == 0) return;
  int32_t n = p.cfg_byte[1];
  if (mode == 0 || mode == 2) {
    if (window_open == 1 && is_window(n)) return;  // a window over a window: nothing at all
  }
  if (mode == 1) n = previous_screen;
  if (mode == 2) {
    window_close();
    base_screen_redraw_now(true);
  }
  if (mode == 3) window_close();
  // The record counts levels from 0 and current_level from 1: a 2 here gives level 3. It is set
  // before page_open, so the new page already loads under the new level.
  if (p.cfg_byte[2] == 1) system_params.current_level = uint8_t(p.cfg_byte[15] + 1);
  // The address written after the action is taken before the page is replaced.
  const int k = part_slot_notify;
  const bool notify = p.cfg_byte[13] == 1;
  const uint8_t link = p.slot_link[k], letter = p.slot_letter[k], station = p.slot_station[k];
  const uint32_t address = p.slot_address[k];
  const uint8_t v = p.cfg_byte[14] != 0 ? 1 : 0;
  n = screen_limited(n);
  // Mode 1 has read previous_screen by now, so it can be overwritten. Going back from screen 4 to
  // 2 leaves 4 here, and a second back returns to 4.
  previous_screen = current_screen;
  if (mode != 3) page_open(n);
  if (!notify) return;
  // A COM address becomes a write request, a local one is written directly, and an address on
  // another link is not written.
  if (link == link_com1 || link == link_com2) {
    write_request_append(link, letter, station, address, 1, v, nullptr);
  } else if (link == link_local) {
    local_memory_write(part, letter, int32_t(address), 1, v, 0, 0, 0);
  }
}

// ---- function keys ----

static int32_t part_of_kind(uint8_t kind) {
  // The first match wins: with two tables of a kind on the page, the keys move the one with the
  // lower index.
  for (int32_t i = 0; i < part_count && i < page_max_parts; ++i) {
    if (part_table[i].kind == kind) return i;
  }
  return -1;
}
int32_t alarm_control_find() { return part_of_kind(32); }
int32_t history_alarm_find() { return part_of_kind(34); }
int32_t history_data_find() { return part_of_kind(part_kind_history_data); }

void user_level_logout() {
  system_params.current_level = 1;
  plc_control_write_back(2);
}
// A value other than 1 counts as sound on, so the result is 0 or 1 whatever was stored: 1 gives 0,
// and both 0 and 7 give 1.
void touch_sound_toggle() { system_params.key_sound_off = uint8_t(1 - (system_params.key_sound_off == 1 ? 1 : 0)); }
void alarm_sound_toggle() { system_params.alarm_sound_off = uint8_t(1 - (system_params.alarm_sound_off == 1 ? 1 : 0)); }

// Codes 11..14: the alarm table over the active alarms, one line or one page.
static void alarm_table_scroll(int32_t code) {
  const int32_t i = alarm_control_find();
  if (i < 0) return;
  PartEntry& p = part_table[i];
  const double a = active_alarms.count, r = p.cfg_byte[7];
  double& s = p.value[1];
  // With 20 alarms and 8 rows the limit is 13: page down goes from 0 to 8, then to 13 and stays
  // there; page up goes from 13 to 5, then to 0.
  const double bottom = a - r + 1;
  switch (code) {
    case 11: s = s > 0 ? s - 1 : s; break;
    case 12:
      p.last[1] = s;
      s = std::fmin(std::trunc(s) + 1, bottom);
      break;
    case 13: s = std::fmin(std::trunc(s) + r, bottom); break;
    case 14: s = s - r >= 0 ? s - r : 0; break;
    default: break;
  }
  p.redraw = 1;
}

// Codes 26..33: the history alarm table (over the alarm history) and the history data
// table (over the history records), one line or R lines.
static void history_table_scroll(int32_t code) {
  const bool alarms = code <= 29;
  const int32_t i = alarms ? history_alarm_find() : history_data_find();
  if (i < 0) return;
  PartEntry& p = part_table[i];
  const double total = alarms ? double(alarm_history.count) : double(history_collector.record_count);
  const int32_t lines = p.cfg_byte[7];
  const double r = lines;
  // Unlike the active alarm table, this position counts from the end of the list: the top line is
  // total - r + s, so 0 stands for the last page and moving up makes it negative.
  double& s = p.value[1];
  // With 20 lines and 8 rows this stops at -12, where the top line is 0.
  auto up = [&] {
    if (total + s > r) s -= 1;
  };
  auto down = [&] {
    const double t = std::fmax(std::trunc(total - r + s), 0.0);
    if (alarms ? total - t > r - 1 : total - t > r) s += 1;
  };
  const int32_t step = alarms ? code - 26 : code - 30;  // 0 up, 1 down, 2 page down, 3 page up
  const bool data_down_blocked = !alarms && !(total > r);
  switch (step) {
    case 0: up(); break;
    case 1:
      if (!data_down_blocked) down();
      break;
    case 2:
      if (!data_down_blocked) {
        // A page is made of single steps, so the limit is tested at each one: in the data table, a
        // page of 8 down from -3 ends at 0, not at 5.
        for (int32_t n = 0; n < lines; ++n) down();
      }
      break;
    case 3:
      for (int32_t n = 0; n < lines; ++n) up();
      break;
    default: break;
  }
  p.redraw = 1;
}

static void recipe_group_step(int32_t by) {
  uint16_t& group = local_memory.recipe_words[0];
  if (by < 0 && group == 0) return;
  // Groups count from 0, so with 5 of them the last is 4. The signed compare also refuses the step
  // when there are none, as 0 >= -1. A refused step loads and writes back nothing.
  if (by > 0 && int32_t(group) >= int32_t(recipe_settings.group_count) - 1) return;
  group = uint16_t(group + by);
  recipe_load_group();
  plc_control_write_back(1);
}

// The notification after the switch is written for every code, also when the code has no function
// or its table is not on the page.
void function_key_action(int32_t part) {
  const uint8_t code = part_table[part].cfg_byte[0];
  switch (code) {
    case 0:
      hw_hook(0);  // the back-light
      backlight_off = 1;
      break;
    case 2:
      // Local memory, alarms and history are saved before the restart line is used, since a
      // restart would lose what is only in memory.
      poweroff_save_local_memory();
      poweroff_save_alarms();
      poweroff_save_history();
      buzzer_beep();
      hw_hook();  // the restart line: nothing on the PC
      break;
    case 3: saver_setting_open(); break;
    case 4: recipe_transfer_request(); break;
    case 5: recipe_read_from_words(); break;
    case 6: time_setting_open(); break;
    case 8: recipe_group_step(-1); break;
    case 9: recipe_group_step(1); break;
    case 10: recipe_store_group(); break;
    case 11:
    case 12:
    case 13:
    case 14: alarm_table_scroll(code); break;
    case 15: calibration_open(); break;
    case 16: system_menu_open(); break;
    case 17:
      // The owner is a fixed code here, where the keys that enter a value of their own pass their
      // part index.
      keypad_request = KeypadRequest{keypad_owner_level_change, 0.0, 99999999.0, 0, data_type_u32, 1, 11};
      keypad_request_open();
      break;
    case 18: user_level_logout(); break;
    case 19: touch_sound_toggle(); break;
    case 20: alarm_sound_toggle(); break;
    case 21:
      history_collector.record_count = 0;
      history_parts_invalidate();
      break;
    case 22: {
      alarm_history.count = 0;
      const int32_t i = history_alarm_find();
      if (i >= 0) part_table[i].redraw = 1;
      break;
    }
    case 24:
      // This is the read of code 5 with a store to follow, so the flag has to be up before the
      // read is asked for.
      recipe_settings.store_after_read = 1;
      recipe_read_from_words();
      break;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33: history_table_scroll(code); break;
    case 34: recipe_load_group(); break;
    // 1 and 7 do nothing; other codes have no function.
    default: break;
  }
  part_notification_write(part);
}

// ---- multi-state buttons ----

void multistate_step(int32_t part) {
  PartEntry& p = part_table[part];
  double v = p.value[1] + 1;
  // With 4 states the value runs 0, 1, 2, 3, 0. A value beyond the states also restarts at 0, and
  // so does a NaN, since the test is written as a negation.
  if (!(v < p.cfg_byte[1])) v = 0;
  p.value[1] = v;
  // Types other than u32 are written as u16.
  const int32_t t = p.cfg_byte[0] == data_type_u32 ? data_type_u32 : data_type_u16;
  value_bytes_of(t, v);
  slot_write(part, part_slot_write, v, data_type_words(t), t);
  part_notification_write(part);
}

void multistate_button_action(int32_t part) {
  PartEntry& p = part_table[part];
  // The loader keeps the switch mode in label[0]: above 0 a press steps, otherwise it opens the
  // keypad. The cast fixes the sign where plain char is unsigned, so 0xFF counts as -1.
  if (int8_t(p.label[0]) > 0) {
    multistate_step(part);
    return;
  }
  // The entry is a state number: 4 states allow 0 to 3.
  keypad_request = KeypadRequest{part, 0.0, double(int32_t(p.cfg_byte[1]) - 1), 0, p.cfg_byte[0], 1, 2};
  keypad_request_open();
}

// ---- multi-function keys ----

enum { action_fields = 7 };
// These are the kinds as stored in the compiled record; the loader copies them unchanged, so the
// numbers cannot be moved.
enum : int32_t {
  action_set = 0,
  action_reset = 1,
  action_toggle = 2,
  action_jump = 3,
  action_set_data = 4,
  action_input = 5,
  action_momentary = 6,
};

// Seven integers per action, as the part loader lays them out: kind, data type, value, sign,
// decimals, screen, screen mode. Action 2 starts at integer 14.
static const int32_t* action_of(const PartEntry& p, int32_t a) { return p.cfg_int + action_fields * a; }
// Action a uses address slot a, so 8 actions fill slots 0 to 7; a ninth would run into slot 8, the
// visibility bit.
static int32_t action_count(const PartEntry& p) { return p.cfg_byte[13] > 8 ? 8 : p.cfg_byte[13]; }

static void multikey_toggle(int32_t part, int32_t a) {
  PartEntry& p = part_table[part];
  // The old state is the last value read, which is why the loader leaves a toggle's slot in the
  // polling and marks the slots of other kinds as written only.
  const uint8_t old = p.value[a] == 1.0 ? 1 : 0;
  const uint8_t v = uint8_t(1 - old);
  slot_write(part, a, v, 1, data_type_bit);
  // Storing the new state at once lets a second press before the next read toggle back instead of
  // writing the same bit again.
  p.value[a] = v;
  p.last[a] = old;
}

static void multikey_set_data(int32_t part, int32_t a) {
  const int32_t* act = action_of(part_table[part], a);
  const int32_t t = act[1];
  if (t < 0 || t > data_type_float) return;
  // The action keeps the sign before the decimals, but the call takes them the other way round. A
  // value of 1234 with 2 decimals stands for 12.34.
  double v = scaled_from_int(uint32_t(act[2]), uint32_t(act[4]), uint8_t(act[3]));
  if (t == data_type_bcd16 || t == data_type_bcd32) v = bcd_from_value(v);
  value_bytes_of(t, v);
  slot_write(part, a, v, data_type_words(t), t);
}

static void multikey_input_open(int32_t part, int32_t a) {
  // The request names only the part; the caller has left the action's number in cfg_byte[14],
  // where multikey_action_write_value finds it.
  keypad_request = KeypadRequest{part, 0.0, 0.0, 0, action_of(part_table[part], a)[1], 0, 2};
  keypad_request_open();
}

static void multikey_screen_jump(int32_t part) {
  const PartEntry& p = part_table[part];
  const int32_t* act = action_of(p, p.cfg_byte[16]);
  int32_t n = 0;
  switch (act[6]) {
    case 0: n = system_params.start_screen; break;
    case 1: n = previous_screen; break;
    case 2: n = act[5]; break;
    default: return;
  }
  // Going back is exempt from this test, as it is for screen buttons.
  if (act[6] != 1 && window_open == 1 && is_window(n)) return;
  if (screen_count == 0) return;
  n = screen_limited(n);
  previous_screen = current_screen;
  page_open(n);
}

// Runs the actions of the key in order but the input ones (and, after a keypad entry, the
// momentary ones); returns 1 when a jump was found, left in cfg_byte[16].
static int32_t multikey_run(int32_t part, bool momentary_too) {
  PartEntry& p = part_table[part];
  int32_t jump = 0;
  for (int32_t a = 0; a < action_count(p); ++a) {
    p.cfg_byte[14] = uint8_t(a);
    switch (action_of(p, a)[0]) {
      case action_set: slot_write(part, a, 1.0, 1, data_type_bit); break;
      case action_reset: slot_write(part, a, 0.0, 1, data_type_bit); break;
      case action_toggle: multikey_toggle(part, a); break;
      case action_jump:
        // The jump is only noted, because page_open refills the table that p points into while
        // later actions still need it. Of several jumps the last one counts.
        p.cfg_byte[16] = uint8_t(a);
        jump = 1;
        break;
      case action_set_data: multikey_set_data(part, a); break;
      case action_momentary:
        if (momentary_too) momentary_press(part, a);
        break;
      default: break;
    }
  }
  return jump;
}

void multikey_action(int32_t part) {
  PartEntry& p = part_table[part];
  bool input = false;
  // An input action holds back all the others until its value arrives in
  // multikey_action_write_value. With several inputs, the request and cfg_byte[14] are left by the
  // last.
  for (int32_t a = 0; a < action_count(p); ++a) {
    if (action_of(p, a)[0] != action_input) continue;
    p.cfg_byte[14] = uint8_t(a);
    multikey_input_open(part, a);
    input = true;
  }
  if (action_count(p) == 0 || input) return;
  if (multikey_run(part, true) == 1) multikey_screen_jump(part);
}

void multikey_action_write_value(int32_t part, double entered) {
  if (part < 0 || part >= page_max_parts) return;
  PartEntry& p = part_table[part];
  // Copied before multikey_run, which moves cfg_byte[14] through all the actions.
  const int32_t a = p.cfg_byte[14];
  if (a >= action_count(p)) return;
  const int32_t t = action_of(p, a)[1];
  if (t < 0 || t > data_type_float) return;
  double x = entered;
  if (t == data_type_bcd16 || t == data_type_bcd32) x = bcd_from_value(x);
  // No other task runs between making the value's bytes and writing the slot.
  OSSchedLock();
  value_bytes_of(t, t == data_type_float ? x : entry_in_range(t, x));
  slot_write(part, a, x, data_type_words(t), t);
  OSSchedUnlock();
  // The run passes over input actions, so the keypad does not open again.
  if (multikey_run(part, false) == 1) {
    base_screen_redraw_now(false);
    multikey_screen_jump(part);
  }
}
