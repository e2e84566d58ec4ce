// The UI task (priority 2, every 10 ticks): takes touches from the host latches, releases
// momentary buttons when the finger leaves the panel, tells the keypads that a key was
// released, ends the screen saver and carries out screen and window changes.
#pragma once
#include <cstdint>

#include "simulator/firmware/host_touch.h"

enum { ui_period = 10, momentary_release_max = 19 };

// A held momentary bit switch whose bit goes back to 0 when the touch ends.
struct MomentaryRelease {
  uint8_t letter;
  uint8_t station;
  uint32_t address;
  uint8_t part;
  uint8_t pending;  // only the first entry's flag is used: 1 while the list holds entries
  uint8_t link;     // 0 local memory, 1 COM1, 2 COM2
};
extern MomentaryRelease momentary_releases[momentary_release_max];
extern uint8_t momentary_release_count;

// The built-in screen that owns the touch: 0 the project's parts, 1 calibration, 2..4 and
// 11 numeric keypads, 5, 6 and 12 keyboard pages, 7..10 the system menu and its screens.
extern uint8_t popup_kind;
// The press handed to the touch handlers.
extern TouchPoint touch_point;
// UI cycles the current press has lasted, 0 while not pressed.
extern uint32_t press_cycles;
// Set when a press is taken; the housekeeping task clears it and restarts the saver count.
extern uint8_t touch_seen;
// The raw controller reading of the last press, and whether it had one.
extern uint16_t touch_raw_sample[2];
extern uint8_t touch_raw_valid;
// Screen saver: seconds without a press, and 1 while the saver runs.
extern int32_t saver_idle_seconds;
extern int32_t saver_active;

// Clears what a page load must not inherit: the communication-error mark, the raw touch
// reading, popup_kind and a pending screen change.
void ui_requests_reset();

// Takes a press: keeps the raw reading when there is one, reads the controller and clamps
// touch_press_point to 0..480 x 0..320. Returns 1 (a press is always taken).
int32_t touch_point_read();

// Value of a hexadecimal text; 0 for the empty text and for any other character in it.
int64_t hex_to_int(const char* text);

// Sets every finished macro (state 4) back to idle.
void macro_clear_finished();

// The task body; never returns.
void ui_task(void* argument);
// One cycle without its wait.
void ui_cycle();
