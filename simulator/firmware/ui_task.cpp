// The UI task (see ui_task.h).
#include "simulator/firmware/ui_task.h"

#include "platform/rt_kernel.h"
#include "simulator/firmware/boot.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/sys_menu.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/macro_files.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/retained_files.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/touch_actions.h"
#include "simulator/firmware/write_requests.h"

MomentaryRelease momentary_releases[momentary_release_max];
uint8_t momentary_release_count = 0;
uint8_t popup_kind = 0;
TouchPoint touch_point = {0, 0};
uint32_t press_cycles = 0;
uint8_t touch_seen = 0;
uint16_t touch_raw_sample[2] = {0, 0};
uint8_t touch_raw_valid = 0;
int32_t saver_idle_seconds = 0;
int32_t saver_active = 0;

void ui_requests_reset() {
  comm_error_active = 0;
  touch_raw_valid = 0;
  popup_kind = 0;
  screen_change_pending = 0;
}

int32_t touch_point_read() {
  if (touch_calibration.raw[0] > 0 && touch_calibration.raw[1] > 0) {
    touch_raw_valid = 1;
    touch_raw_sample[0] = touch_calibration.raw[1];
    touch_raw_sample[1] = touch_calibration.raw[0];
  }
  host_touch_sample();
  int32_t x = touch_press_point.x, y = touch_press_point.y;
  touch_press_point.x = x < 0 ? 0 : x > lcd_columns ? int32_t(lcd_columns) : x;
  touch_press_point.y = y < 0 ? 0 : y > lcd_rows ? int32_t(lcd_rows) : y;
  return 1;
}

int64_t hex_to_int(const char* text) {
  if (text == nullptr) return 0;
  uint64_t value = 0;
  for (const char* p = text; *p != 0; ++p) {
    const char c = *p;
    uint64_t digit;
    if (c >= '0' && c <= '9') digit = uint64_t(c - '0');
    else if (c >= 'a' && c <= 'f') digit = uint64_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = uint64_t(c - 'A' + 10);
    else return 0;
    value = value * 16 + digit;
  }
  return int64_t(value);
}

void macro_clear_finished() {
  for (int i = 0; i < macro_max && runtime_macros[i] != macro_end_mark; ++i) {
    if (runtime_macros[i] == macro_finished) runtime_macros[i] = macro_idle;
  }
}

// Step 3: the touch ended while momentary bits are held: write them back to 0, and show
// the parts that display the press as released on the next refresh. A release that its
// full queue cannot take stays listed and is tried on the next cycle, so no momentary
// output stays on.
static void momentary_release() {
  if (touch_pressed != 0 || momentary_releases[0].pending != 1) return;
  OSSchedLock();
  int kept = 0;
  for (int i = 0; i < momentary_release_count && i < momentary_release_max; ++i) {
    const MomentaryRelease m = momentary_releases[i];
    if (m.link == link_local) {
      local_memory_write(m.part, m.letter, int32_t(m.address), 1, 0, 0, 0, 0);
    } else if (write_request_append(m.link, m.letter, m.station, m.address, 1, 0.0, nullptr) == 0) {
      momentary_releases[kept++] = m;
      continue;
    }
    if (m.part < page_max_parts) {
      PartEntry& p = part_table[m.part];
      if (p.cfg_byte[1] == 1 && p.cfg_byte[2] == 1) {
        p.value[1] = 0.0;
        p.last[1] = 1.0;
      }
    }
  }
  momentary_release_count = uint8_t(kept);
  momentary_releases[0].pending = kept > 0 ? 1 : 0;
  OSSchedUnlock();
}

// Step 4: a key of a keypad or keyboard was released: its request draws it released, or
// when the keypad itself still waits to be drawn the key requests are dropped.
static void key_release() {
  if (touch_pressed != 0 || keypad_state != 2) return;
  struct KeyRequests {
    uint8_t kind, open, pressed, released;
  };
  static const KeyRequests keys[] = {
      {2, 35, 36, 37}, {11, 35, 36, 37}, {3, 17, 18, 19}, {4, 14, 15, 16},
      {5, 40, 42, 43}, {6, 41, 44, 45}, {12, 20, 21, 22},
  };
  for (const KeyRequests& k : keys) {
    if (popup_kind != k.kind) continue;
    if (sys_requests[k.open] == 0) {
      sys_requests[k.released] = 1;
    } else {
      sys_requests[k.pressed] = 0;
      sys_requests[k.released] = 0;
    }
  }
}

// Step 5, the press that ends the screen saver: the saver screen gives way to what was
// shown before it.
static void saver_end() {
  saver_active = 0;
  if (system_params.saver_mode == 1) {
    app_tasks_stop();
    current_screen = saver_return_screen < project_max_screens ? saver_return_screen : 0;
    part_count = page_part_count[current_screen];
    screen_page_load(current_screen, 0);
    if (saver_return_window_open == 1 && saver_return_window < project_max_screens) {
      window_open = 1;
      current_window = saver_return_window;
      part_count = window_part_total(current_window);
      window_place(current_window);
      screen_page_load(current_window, 1);
    } else {
      window_open = 0;
      current_window = 0;
    }
    app_tasks_start();
  }
  hw_hook(1);  // back-light on
  saver_idle_seconds = 0;
}

static void new_press() {
  if (touch_request != -1) return;
  if (touch_point_read() == 0) {
    touch_request = 0;
    return;
  }
  touch_request = 0;
  touch_seen = 1;
  touch_point.x = touch_press_point.x;
  touch_point.y = touch_press_point.y;
  backlight_off = 0;
  if (saver_active == 1) {
    saver_end();
    return;
  }
  // A key still shown pressed drops the press.
  if (keypad_state != 0) return;
  if (portrait_mode == 1) touch_point_turn_portrait();
  if (popup_kind == 0) {
    touch_hit_test();
  } else {
    popup_touch();
  }
}

// Step 6: the screen or window asked for by screen_change_request.
static void screen_change() {
  if (screen_change_pending != 1) return;
  screen_change_pending = 0;
  const int32_t t = screen_change_target;
  if (t >= screen_count || t >= project_max_screens) return;
  touch_hold_wait_end();
  if (screen_table[t].kind == 0) {
    macro_clear_finished();
    app_tasks_stop();
    sys_requests_clear_keep_comm_error();
    current_screen = uint8_t(t);
    part_count = page_part_count[t];
    window_rect = {0, 0, 0, 0};
    window_open = 0;
    screen_page_load(t, 0);
    app_tasks_start();
  } else if (screen_table[t].kind == 1 && window_open == 0) {
    macro_clear_finished();
    app_tasks_stop();
    current_window = uint8_t(t);
    window_open = 1;
    window_place(t);
    part_count = window_part_total(t);
    sys_requests[sys_request_refresh_screen] = 0;
    screen_page_load(t, 1);
    app_tasks_start();
  }
  plc_control_write_back(0);
}

void ui_cycle() {
  touch_poll();
  hw_hook();
  press_cycles = touch_pressed == 1 ? press_cycles + 1 : 0;
  if (touch_pressed == 0) touch_hold_wait_end();  // a hold-time wait ends with the finger
  momentary_release();
  key_release();
  new_press();
  slider_drag();
  screen_change();
}

void ui_task(void* /*argument*/) {
  for (;;) {
    ui_cycle();
    OSTimeDly(ui_period);
  }
}
