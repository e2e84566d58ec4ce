// The COM link tasks (priority 3 for COM1, 4 for COM2) and the supervision of their links:
// each pass waits for the answer of the frame that is out, declares a time-out, finishes an
// answered request, sends the next frame of the current request, or picks a new request
// from the sources in a fixed order: link init, the write queue, macro-variable writes,
// data-transfer reads, clock write, clock read, recipe write, recipe read, history read,
// then the polling step (macro-variable reads on every other pass, else the poll list, or
// in station mode the station cycle of station_poll.h). The task then waits its link's cycle, or 1 tick while a COM1
// frame is out.
//
// Time-outs: a frame without an answer after 801 ticks. The k-th time-out in a row, k the
// larger of the retry limit and 4, fails the link: LW4091 gets the station (COM1) and,
// unless a built-in screen owns the touch or the box is already up, the communication-
// error box is requested (request 34) and the link's error flag set. A failed link pauses
// above 1200 ticks (COM2 1000), then resumes with its queues emptied. Every complete answer
// clears the error flag.
//
// The COM2 task is COM1's twin; in the simulator its sends end at hw_hook, so it never
// receives, never times out and finds its link busy after its first send.
#pragma once
#include <cstdint>

enum {
  com_timeout_ticks = 800,        // a frame out longer than this has timed out
  com1_resume_ticks = 1200,       // failure pause
  com2_resume_ticks = 1000,
  com_recipe_write_passes = 5,    // idle passes before a recipe write goes out
  com_activity_countdown = 20,
  com_failure_timeouts = 3,       // time-outs counted beyond the retry limit, less one
  local_word_failed_station = 4091,
};

// Time-outs counted towards the failure; cleared by every complete answer.
extern uint8_t com1_timeout_count;
extern uint8_t com2_timeout_count;
// Toggled on every pass that reaches the polling step: macro-variable reads and polling
// take turns.
extern uint8_t com1_macro_turn;
extern uint8_t com2_macro_turn;
// Idle passes counted before a recipe write is sent (both links).
extern uint32_t recipe_write_delay;
// 1 from a failure that raised the communication-error box until the next answer.
extern uint8_t com1_comm_error;
extern uint8_t com2_comm_error;
// Every complete answer sets the activity flag and its countdown of 20.
extern uint8_t link_activity;
extern uint8_t link_activity_countdown;
// The request out is a data-transfer read, or a macro-variable read: the answer goes to
// their stores instead of the parts.
extern uint8_t com1_transfer_read_marker;
extern uint8_t com1_macro_read_marker;
extern uint8_t com2_transfer_read_marker;
extern uint8_t com2_macro_read_marker;

// The task bodies; the argument is not used. They end themselves on a link without a PLC
// (family 24 sub-type 0; COM2 also on panel types 7 and 8).
void com1_link_task(void* argument);
void com2_link_task(void* argument);
// One pass of a task without its wait; returns the ticks to wait (tests drive it).
uint32_t com1_link_pass();
uint32_t com2_link_pass();
// The task's start: 1 when it runs, 0 when it is to end itself.
int com1_link_runs();
int com2_link_runs();

// The link driver call with the link's four buffers: COM1's goes to the host's driver
// library when COM1 has a driver; COM2's reaches only hw_hook.
void com1_cycle_hook();
void com2_cycle_hook();

// The next block read of poll_list for the link, sent; nothing when the list holds none.
void com1_next_poll_request();
void com2_next_poll_request();

// Station mode: the request head for slot `slot` (0..9) of part `part`.
void com1_slot_read_request(int32_t part, int32_t slot);
void com2_slot_read_request(int32_t part, int32_t slot);

// Back to the start of both links' supervision (boot): counters, flags, delay.
void com_link_reset();
