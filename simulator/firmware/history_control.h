// The history control task (priority 6): every 300 ms it runs the periodic duties that act
// on the running project, and keeps running while a keypad or built-in screen is open.
// One pass, in this order:
//   1 the screen number written back on the second pass after a screen change;
//   2 every control item written back on the third pass after the start;
//   3 the control inputs obeyed: 0 a screen number (after holding 5 passes), 1 a recipe
//     group, 2 a recipe transfer (on 1), 3 a password level (below 8);
//   4, 5 the clock written to the PLC words, and taken from them, periodically (every
//     period x 10 passes) or on a rising trigger bit;
//   6 the history collector's sample, once the alarm task's 16 s have passed;
//   7 the communication-error box withdrawn when a link answers again;
//   8 the communication indicator, which also withdraws a box while links answer;
//   9 the blink clock; 10 the ageing of the trend groups' samples.
#pragma once
#include <cstdint>

// 0 or 1; toggled by the blink clock, read by blinking lamps and weekday displays.
extern uint8_t blink_phase;
// Set at the start: every control item is written back on the third pass.
extern uint8_t control_writeback_all_pending;

// One step of the blink clock: the counter advances while it is below the project's blink
// period, else it restarts and blink_phase toggles (so each phase lasts period + 1 steps).
void blink_clock_step();
// Back to phase 0 at the start of the count, the control inputs' and sampling counts and
// the indicator with it (start and test support).
void blink_clock_reset();

// One cycle of the trend groups: each counts the 300 ms of the task's cycle and, once its
// sampling period has passed (the remainder carried), moves every channel's samples one
// place older (the oldest dropped, the newest kept until the next sample) and counts the
// shift, at most 254.
void trend_buffers_shift();

// The link back in service: while the communication-error box is up (comm_error_active)
// and a link has answered (link_ok_any), the box's request is withdrawn, the screen (and
// an open window) redrawn, an open keypad or keyboard drawn again, and both flags cleared.
void comm_error_recovery_step();

// Step 6: with the collector on, past the alarm task's start delay and with room (or
// without stop-when-full): mode 0 samples once per period in seconds of the task's
// 300 ms passes (the remainder carried), mode 1 on a rising trigger bit, mode 2 when the
// clock's minute becomes the set minute. Local data is recorded at once
// (history_record_local); data on a PLC link is asked of its COM task.
void history_sampling_step();

// One pass of the task without its wait.
void history_control_pass();
// The task body: a pass, then 30 ticks of waiting; never returns.
void history_control_task(void* argument);
