// The system-screen task and its request flags. Code that needs a built-in screen drawn,
// or the project's screen redrawn or refreshed, stores 1 into `sys_requests`[n]; the task
// serves flags 0..49 in index order every 15 ticks and then presents the back buffer when
// something was drawn. A flag is pending only when it holds exactly 1.
#pragma once
#include <cstdint>

enum {
  sys_request_room = 100,    // flags that may be written
  sys_request_served = 50,   // flags the task serves, 0..49
  sys_screen_period = 15,    // ticks between cycles
};

// Request numbers with an action here or a role in other modules.
enum {
  sys_request_calib_start = 0,
  sys_request_hook = 4,
  sys_request_pending_screen = 5,      // switch to the screen-saver screen
  sys_request_system_menu = 10,
  sys_request_time_screen = 11,
  sys_request_password_screen = 12,
  sys_request_saver_screen = 13,
  sys_request_hex_keypad = 14,         // the whole keypad; 15 a key pressed, 16 released
  sys_request_hex_key = 15,
  sys_request_hex_key_up = 16,
  sys_request_octal_keypad = 17,       // 18 pressed, 19 released
  sys_request_octal_key = 18,
  sys_request_octal_key_up = 19,
  sys_request_lower_keyboard = 20,     // 21 pressed, 22 released
  sys_request_lower_key = 21,
  sys_request_lower_key_up = 22,
  sys_request_redraw_screen = 30,      // redraw the base screen (raises 31, and 32 with a window)
  sys_request_refresh_screen = 31,     // state: refresh the base screen's parts every cycle
  sys_request_redraw_window = 32,      // redraw the open window (raises 33)
  sys_request_refresh_window = 33,     // state: refresh the window's parts every cycle
  sys_request_comm_error = 34,         // state: the communication-error box
  sys_request_decimal_keypad = 35,     // 36 pressed, 37 released
  sys_request_decimal_key = 36,
  sys_request_decimal_key_up = 37,
  sys_request_upper_keyboard = 40,     // 42 pressed, 43 released
  sys_request_symbol_keyboard = 41,    // 44 pressed, 45 released
  sys_request_upper_key = 42,
  sys_request_upper_key_up = 43,
  sys_request_symbol_key = 44,
  sys_request_symbol_key_up = 45,
  sys_request_system_keypad = 46,      // the decimal keypad of a password field
  sys_request_system_key = 47,         // a refused system entry shown on its pressed key
  sys_request_decimal_keypad_again = 48,
};

extern uint8_t sys_requests[sys_request_room];

// Flags 0..49 to 0, request 34 included.
void sys_requests_clear();
// Flags 0..49 to 0 except request 34, so that a communication-error box survives a
// screen change.
void sys_requests_clear_keep_comm_error();

// Shows what was drawn: under the scheduler lock the back buffer is presented (the black
// line at x 479, the copy to the front buffer), the touch cursor drawn over it when asked,
// the front buffer handed to the host and lcd_back_dirty cleared.
void screen_frame_complete(int with_cursor);

// The task body (priority 8); never returns.
void sys_screen_task(void* argument);
// One cycle without its wait: serve the flags, then present when the back buffer is dirty.
void sys_screen_cycle();
