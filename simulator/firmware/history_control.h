// The history control task (priority 6): every 300 ms it runs the periodic duties that act
// on the running project: the withdrawal of the communication-error box, the blink clock that blinking parts follow, the write-back of
// the screen number after a screen change (write_requests.h) and the ageing of the trend
// groups' samples.
#pragma once
#include <cstdint>

// 0 or 1; toggled by the blink clock, read by blinking lamps and weekday displays.
extern uint8_t blink_phase;

// One step of the blink clock: the counter advances while it is below the project's blink
// period, else it restarts and blink_phase toggles (so each phase lasts period + 1 steps).
void blink_clock_step();
// Back to phase 0 at the start of the count (start and test support).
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

// The task body: the box's withdrawal and the steps above, then 30 ticks of waiting; never returns.
void history_control_task(void* argument);
