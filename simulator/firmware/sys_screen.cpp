// The system-screen task (see sys_screen.h).
#include "simulator/firmware/sys_screen.h"

#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/keyboard.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/status_screens.h"
#include "simulator/firmware/system_params.h"

// Turns request flags raised by other code into calls of the drawing routines, then shows the
// result. Each cycle walks the flags once in ascending order, so a higher number raised by an
// action is still served in the same cycle, while a lower one waits for the next. Requests with an
// action here are one-shot and lowered through take(), except the two refresh flags and the
// communication-error flag, which act again each cycle until lowered. The drawing routines mark
// lcd_back_dirty, and only a cycle that finds it set presents a frame.
uint8_t sys_requests[sys_request_room];

// The served count doubles as a byte count because a flag is one byte; entries 50..99 keep their
// values.
void sys_requests_clear() { std::memset(sys_requests, 0, sys_request_served); }

void sys_requests_clear_keep_comm_error() {
  const uint8_t comm_error = sys_requests[sys_request_comm_error];
  sys_requests_clear();
  sys_requests[sys_request_comm_error] = comm_error;
}

// Takes a one-shot request: it is cleared before its action runs, so the same request
// raised again meanwhile (by the action or another task) survives for the next cycle.
static bool take(int n) {
  // serve_requests has already tested for 1 and ignores the result; there the call only lowers the
  // flag.
  if (sys_requests[n] != 1) return false;
  sys_requests[n] = 0;
  return true;
}

// A keypad or keyboard covers the screen: the refresh of its parts and of the window's
// stops until it closes.
static void parts_refresh_stop() {
  // Keypad requests 14, 17 and 20 precede 31 and 33 in the walk, so lowering these takes effect in
  // the same cycle. Requests 35, 40 and 41 follow them, so their keypad is drawn over one last
  // refresh.
  sys_requests[sys_request_refresh_screen] = 0;
  sys_requests[sys_request_refresh_window] = 0;
}

// The actions of the requests, in the order they are served. Requests without an action
// stay raised.
static void serve_requests() {
  for (int n = 0; n < sys_request_served; ++n) {
    if (sys_requests[n] != 1) continue;
    switch (n) {
      case sys_request_hook:
        take(n);
        hw_hook();
        break;
      case sys_request_pending_screen:
        take(n);
        screen_open_pending();
        break;
      case sys_request_hex_keypad:
        take(n);
        keypad_hex_draw(keypad_id);
        parts_refresh_stop();
        break;
      case sys_request_hex_key:
        take(n);
        keypad_hex_key_draw(keypad_key, 1);
        keypad_entry_line_draw_plain(keypad_entry_line);
        break;
      case sys_request_hex_key_up:
        take(n);
        keypad_state = 0;
        keypad_hex_key_draw(keypad_key, 2);
        break;
      case sys_request_octal_keypad:
        take(n);
        keypad_octal_draw(keypad_id);
        parts_refresh_stop();
        break;
      case sys_request_octal_key:
        take(n);
        keypad_octal_key_draw(keypad_key, 1);
        keypad_entry_line_draw_plain(keypad_entry_line);
        break;
      case sys_request_octal_key_up:
        take(n);
        keypad_state = 0;
        keypad_octal_key_draw(keypad_key, 2);
        break;
      case sys_request_decimal_keypad:
      case sys_request_system_keypad:
      case sys_request_decimal_keypad_again:
        take(n);
        keypad_decimal_draw(keypad_id);
        // Requests 46 and 48 share the drawing but leave the refresh flags as they are.
        if (n == sys_request_decimal_keypad) parts_refresh_stop();
        break;
      case sys_request_decimal_key:
      case sys_request_system_key:
        take(n);
        keypad_decimal_key_draw(keypad_key, 1);
        keypad_entry_line_draw(keypad_entry_line);
        break;
      case sys_request_decimal_key_up:
        take(n);
        keypad_decimal_key_draw(keypad_key, 0);
        keypad_state = 0;
        break;
      case sys_request_lower_keyboard:
        take(n);
        keyboard_lower_draw();
        parts_refresh_stop();
        break;
      case sys_request_upper_keyboard:
        take(n);
        keyboard_upper_draw();
        parts_refresh_stop();
        break;
      case sys_request_symbol_keyboard:
        take(n);
        keyboard_symbol_draw();
        parts_refresh_stop();
        break;
      case sys_request_lower_key:
        take(n);
        // The key is shown pressed only while keypad_state is still 1; the entry line is drawn
        // either way, so typed text appears even when the state has already changed.
        if (keypad_state == 1) keyboard_lower_key_draw(keypad_key, 1);
        ascii_entry_line_draw(keypad_entry_line);
        break;
      case sys_request_upper_key:
        take(n);
        if (keypad_state == 1) keyboard_upper_key_draw(keypad_key, 1);
        ascii_entry_line_draw(keypad_entry_line);
        break;
      case sys_request_symbol_key:
        take(n);
        if (keypad_state == 1) keyboard_symbol_key_draw(keypad_key, 1);
        ascii_entry_line_draw(keypad_entry_line);
        break;
      case sys_request_lower_key_up:
        take(n);
        keypad_state = 0;
        keyboard_lower_key_draw(keypad_key, 0);
        break;
      case sys_request_upper_key_up:
        take(n);
        keypad_state = 0;
        keyboard_upper_key_draw(keypad_key, 0);
        break;
      case sys_request_symbol_key_up:
        take(n);
        keypad_state = 0;
        keyboard_symbol_key_draw(keypad_key, 0);
        break;
      case sys_request_redraw_screen:
        take(n);
        screen_redraw_all();
        // 32 lies above 30, so the window is redrawn later in this same walk, on top of the fresh
        // base screen.
        if (window_open == 1) sys_requests[sys_request_redraw_window] = 1;
        break;
      case sys_request_refresh_screen:
        parts_refresh_screen();  // every cycle while raised
        break;
      case sys_request_redraw_window:
        take(n);
        window_redraw_all();
        // The base refresh (31) may already have run in this walk, before the window was drawn.
        // Lowering it here keeps base parts from being drawn over the window in later cycles.
        sys_requests[sys_request_refresh_screen] = 0;
        break;
      case sys_request_refresh_window:
        parts_refresh_window();
        break;
      case sys_request_comm_error:
        // A state: drawn every cycle over what the requests before it drew, unless LB4023
        // suppresses the box.
        if (local_memory.bits[local_bit_no_comm_error_box] != 1) comm_error_screen_draw();
        break;
      default:
        break;
    }
  }
}

void screen_frame_complete(int with_cursor) {
  // The lock must reach to the clearing of lcd_back_dirty: a task drawing after the present would
  // otherwise have its dirty mark wiped, and its change would stay hidden until the next drawing.
  OSSchedLock();
  lcd_present();
  if (with_cursor) draw_touch_cursor();
  lcd_flush_to_host();
  lcd_back_dirty = 0;
  OSSchedUnlock();
}

void sys_screen_cycle() {
  serve_requests();
  if (lcd_back_dirty == 1) screen_frame_complete(system_params.cursor_visible == 1);
}

void sys_screen_task(void* /*argument*/) {
  for (;;) {
    sys_screen_cycle();
    // The delay starts after the work, so a cycle lasts 15 ticks plus the drawing time.
    OSTimeDly(sys_screen_period);
  }
}
