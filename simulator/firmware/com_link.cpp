// The COM link tasks and their supervision (see com_link.h).
#include "simulator/firmware/com_link.h"

#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/clock_requests.h"
#include "simulator/firmware/com_answers.h"
#include "simulator/firmware/com_serial.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/data_transfer.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/link_requests.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_builder.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/recipe_helpers.h"
#include "simulator/firmware/station_poll.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/ui_task.h"

// Runs the two COM links as one state machine that works on a table of pointers for each link. A
// pass takes one step, tried in a fixed order: slave answer, relay, pause after a failure,
// time-out, complete answer, next frame, new request; it returns the ticks to sleep before the
// next pass. A new request fills the head of the link record, then the cycle hook is called and
// the frame is sent. When the answer is complete, the hook runs again to check it and
// com_answers.cpp distributes the data. The write, macro and transfer queues are taken from with
// the scheduler locked.
uint8_t com1_timeout_count = 0;
uint8_t com2_timeout_count = 0;
// Flips between 0 and 1 so that macro reads and page polling take turns.
uint8_t com1_macro_turn = 0;
uint8_t com2_macro_turn = 0;
// Passes a recipe write has waited so far; one counter serves both links.
uint32_t recipe_write_delay = 0;
uint8_t com1_comm_error = 0;
uint8_t com2_comm_error = 0;
uint8_t link_activity = 0;
uint8_t link_activity_countdown = 0;
// While a marker is 1, com_answers.cpp hands the link's answers to the transfer or macro store, so
// a marker left over from an earlier request would misdirect the next answer.
uint8_t com1_transfer_read_marker = 0;
uint8_t com1_macro_read_marker = 0;
uint8_t com2_transfer_read_marker = 0;
uint8_t com2_macro_read_marker = 0;

// Puts the variables above back to 0. It does not itself write the link records or the request
// queues.
void com_link_reset() {
  com1_timeout_count = com2_timeout_count = 0;
  com1_macro_turn = com2_macro_turn = 0;
  recipe_write_delay = 0;
  com1_comm_error = com2_comm_error = 0;
  link_activity = link_activity_countdown = 0;
  com1_transfer_read_marker = com1_macro_read_marker = 0;
  com2_transfer_read_marker = com2_macro_read_marker = 0;
  station_cycles_restart();
}

enum : uint8_t { family_null_plc = 24, subtype_null_plc = 0 };

// One link as its task sees it; the fields after `station_into_lw4091` are where the COM2
// task differs from the COM1 task.
struct LinkTask {
  uint8_t number;  // 1 or 2: the link number of parts, clock, recipe and history requests
  LinkRecord* link;
  uint8_t* transmit;
  uint8_t* receive;
  uint8_t* busy;
  const LinkParams* settings;
  // When this is 1 the link answers requests from outside and sends none of its own.
  const int* protocol_flag;
  WriteRequest* write_queue;
  int32_t* write_count;
  uint8_t* timeout_count;
  uint8_t* comm_error;
  uint8_t* macro_turn;
  uint8_t* transfer_marker;
  uint8_t* macro_marker;
  uint8_t* slave_request;
  int gap_link;
  void (*cycle_hook)();
  void (*send_request)();
  void (*send_write)();
  void (*send_slave_answer)();
  void (*poll_seek)(uint32_t, uint8_t);
  void (*next_poll_request)();
  int (*is_relay)();
  int (*other_is_relay)();
  // Each task moves its own relay state when an answer is ready, and the other link's state when a
  // block waits to go out to the PLC.
  uint8_t* own_relay_state;
  uint8_t* other_relay_state;
  uint8_t* other_relay_latch;  // this task's latch for the other link's relay request
  void (*relay_send)();        // the other link's bytes out on the PLC link / back
  bool station_into_lw4091;
  bool pending_adds_one;       // a frame out adds 1 tick and shortens the wait to 1
  // Length of the pause after a failure; failed_pass waits until more ticks than this have gone
  // by.
  uint16_t resume_ticks;
  bool busy_in_every_step;     // COM2 leaves it out of some idle tests
  // The macro-variable and data-transfer queues, and the station-mode polling step.
  uint8_t* macro_write_count;
  uint8_t* transfer_read_count;
  uint8_t* macro_read_count;
  void (*macro_write_next)();
  void (*transfer_read_next)();
  void (*macro_read_next)();
  void (*station_poll_next)();
};

// The relay entries are crossed: COM1's table names COM2's relay test, state and latch as the
// other link's, and COM2's table the reverse. That is how each task serves a relay on the other
// port.
static const LinkTask com1_task = {
    1, &com1_link, com1_transmit, com1_receive, &com1_busy, &com1_settings, &com1_protocol_flag,
    com1_write_queue, &com1_write_count, &com1_timeout_count, &com1_comm_error, &com1_macro_turn,
    &com1_transfer_read_marker, &com1_macro_read_marker, &com1_slave_request, gap_link_com1,
    com1_cycle_hook, com1_send_request, com1_send_write, com1_send_slave_answer, com1_poll_seek,
    com1_next_poll_request, com1_is_relay, com2_is_relay, &com1_relay_state, &com2_relay_state,
    &com2_relay_latch, relay_send_com2_bytes_on_com1, true, true, com1_resume_ticks, true,
    &com1_macro_write_count, &com1_transfer_read_count, &com1_macro_read_count, com1_macro_write_next,
    com1_transfer_read_next, com1_macro_read_next, com1_station_poll_next};
static const LinkTask com2_task = {
    2, &com2_link, com2_transmit, com2_receive, &com2_busy, &com2_settings, &com2_protocol_flag,
    com2_write_queue, &com2_write_count, &com2_timeout_count, &com2_comm_error, &com2_macro_turn,
    &com2_transfer_read_marker, &com2_macro_read_marker, &com2_slave_request, gap_link_com2,
    com2_cycle_hook, com2_send_request, com2_send_write, com2_send_slave_answer, com2_poll_seek,
    com2_next_poll_request, com2_is_relay, com1_is_relay, &com2_relay_state, &com1_relay_state,
    &com1_relay_latch, relay_send_com1_bytes_on_com2, false, false, com2_resume_ticks, false,
    &com2_macro_write_count, &com2_transfer_read_count, &com2_macro_read_count, com2_macro_write_next,
    com2_transfer_read_next, com2_macro_read_next, com2_station_poll_next};

void com1_cycle_hook() {
  // Without a driver the record stays as the caller filled it.
  if (com1_driver_present() != 1) return;
  if (link_driver_library_load() == 1) {
    host_plc_sim_call(com1_transmit, &com1_link, com1_receive, recipe_transfer_buffer);
    return;
  }
  // The simulator has no driver for the family (the host log named the missing module
  // once): a read goes out as an empty frame that awaits an answer no PLC gives, so the
  // link times out and fails as a panel without its PLC does while the rest of the panel
  // runs on; a write has no frame and is dropped. Frames the record already describes
  // (that empty frame of an earlier request) are kept.
  if (com1_link.request_kind != request_answer_check && com1_protocol_flag != 1 && com1_link.frame_count == 0) {
    // One frame of length 0: a frame count of 1 with the index at 0 makes the request look
    // unfinished, so after a time-out next_frame_pass sends it again until the link is marked as
    // failed.
    com1_link.frame_count = 1;
    com1_link.frame_offset[0] = 0;
    com1_link.frame_length[0] = 0;
    com1_link.answer_length[0] = 1;
  }
}

void com2_cycle_hook() {
  // No COM2 driver runs in the simulator.
  if (com2_settings.program_present == 1) hw_hook();
}

// The lower bound matters because the result goes to OSTimeDly: a delay of 0 ticks returns at
// once, and the task would not give way to those of lower priority.
static uint8_t cycle_ticks(const LinkParams& s) {
  return s.cycle_ticks < link_min_cycle_ticks ? uint8_t(link_min_cycle_ticks) : s.cycle_ticks;
}

static bool frame_out(const LinkRecord& l) { return l.read_pending == 1 || l.write_pending == 1; }

// With test_busy false only the pending flags count; COM2 uses this for the sources tested with
// idle_by_queue.
static bool idle(const LinkTask& t, bool test_busy = true) {
  return !frame_out(*t.link) && (!test_busy || *t.busy == 0);
}

// The station of a request: its own in station mode, else the link's default.
static uint8_t request_station(const LinkTask& t, uint8_t own) {
  return t.settings->multi_station == 1 ? own : t.settings->default_station;
}

// Called before a request that belongs neither to the macros nor to the data transfer, so that its
// answer goes to its own store.
static void markers_clear(const LinkTask& t) {
  *t.transfer_marker = 0;
  *t.macro_marker = 0;
}

// Step 3: the pause of a failed link, then its return with every queue emptied.
static void failed_pass(const LinkTask& t, uint32_t cycle) {
  LinkRecord& l = *t.link;
  // timeout_pass left the count at 0, so it measures the pause from the failure. With a cycle of 5
  // ticks and a pause of 500, pass 101 is the first to get beyond this.
  l.wait_ticks = uint16_t(l.wait_ticks + cycle);
  if (l.wait_ticks <= t.resume_ticks) return;
  gap_timer_control(t.gap_link, gap_stop);
  l.link_failed = 0;
  link_request_end(&l);
  history_collector.sample_pending = 0;
  // Other tasks add to the write queue, so its count and the other requests of this link are
  // emptied with no task switch in between.
  OSSchedLock();
  *t.write_count = 0;
  link_requests_clear(t.number);
  OSSchedUnlock();
  *t.busy = 0;
}

// Step 5: the frame out had no answer.
static void timeout_pass(const LinkTask& t) {
  LinkRecord& l = *t.link;
  const LinkParams& s = *t.settings;
  gap_timer_control(t.gap_link, gap_stop);
  l.wait_ticks = 0;
  // The frame count normally stays as it is, so with the index at 0 next_frame_pass repeats the
  // whole request from its first frame.
  l.frame_index = 0;
  l.answer_complete = 0;
  l.read_pending = l.write_pending = 0;
  l.first_chunk = 0;
  ++l.retries;
  *t.busy = 0;
  // The init request is taken by new_request_pass, and therefore only after the repeated frames
  // are done or have been dropped.
  l.init_request = 1;
  // Without frames there is nothing to repeat, so the next pass goes to new_request_pass and
  // initialises the link first.
  if (s.protocol_type == 4 && s.protocol_subtype == 1) l.frame_count = 0;
  if (s.protocol_type == 0 && s.protocol_subtype == 4) {
    l.frame_count = 0;
    hw_hook(9600);  // the port returns to 9600 baud
  }
  // Failure needs both counts: retries at the limit and the time-out count already at
  // com_failure_timeouts. From zero, with a limit of 3 and a threshold of 5, time-outs 1 to 5 only
  // count and the sixth fails the link.
  if (l.retries < s.fail_limit) {
    ++*t.timeout_count;
  } else if (*t.timeout_count < com_failure_timeouts) {
    ++*t.timeout_count;
  } else {
    *t.timeout_count = 0;
    l.link_failed = 1;
    // The link fails in any case, but the message is asked for only when no popup is open and no
    // communication error is already showing, so the second link to fail does not raise it again.
    if (popup_kind == 0 && comm_error_active == 0) {
      sys_requests[sys_request_comm_error] = 1;
      comm_error_active = 1;
      link_ok_any = 0;
      *t.comm_error = 1;
    }
    // Only COM1 has this set, so a failure on COM2 leaves the word alone.
    if (t.station_into_lw4091) local_memory.words[local_word_failed_station] = l.station;
  }
}

// Step 6: the answer of the frame out is complete.
static void answer_pass(const LinkTask& t) {
  LinkRecord& l = *t.link;
  const LinkParams& s = *t.settings;
  *t.timeout_count = 0;
  *t.comm_error = 0;
  link_ok_any = 1;
  link_activity = 1;
  link_activity_countdown = com_activity_countdown;
  // Saved because the hook is called with request_answer_check in its place. It must be restored
  // before the answer store runs, which chooses the destination by it.
  const uint8_t kind = l.request_kind;
  // For this family the answer to the first init frame has to begin with 0x10; with any other byte
  // the answer check is skipped.
  const bool refused_init = kind == request_link_init && s.protocol_type == 4 && s.protocol_subtype == 1 &&
                            l.frame_index == 1 && t.receive[0] != 0x10;
  if (refused_init) {
    l.frame_index = 0;  // the link init starts again
  } else {
    l.request_kind = request_answer_check;
    t.cycle_hook();
  }
  l.request_kind = kind;
  // Only a good answer to a read carries data to store; a confirmed write just ends the frame.
  if (l.answer_status == answer_good && l.read_pending == 1) {
    if (t.number == 1) {
      com1_answer_store();
    } else {
      com2_answer_store();
    }
  }
  l.wait_ticks = 0;
  l.retries = 0;
  l.first_chunk = 0;
  l.answer_complete = 0;
  // With both flags cleared the next pass can send the following frame or take a new request.
  l.read_pending = l.write_pending = 0;
  if (s.protocol_type == 4 && s.protocol_subtype == 1 && l.answer_status == answer_refused) {
    // Repeated as a pending read without a frame out: the next time-out fails the link
    // unless the retry limit is above 5.
    l.retries = 4;
    *t.timeout_count = com_failure_timeouts;
    l.read_pending = 1;
    link_activity_countdown = 0;
  }
  // Cleared last, because the store and the refusal test above still read it.
  l.answer_status = 0;
}

// Step 7: the next frame of the current request.
static void next_frame_pass(const LinkTask& t) {
  LinkRecord& l = *t.link;
  // Set to 0 before the frame goes out, so that bytes of the previous answer are not counted with
  // the new one.
  l.rx_count = 0;
  switch (l.request_kind) {
    case request_read:
    case request_clock_read:
    case request_recipe_read:
    case request_bit_alarms:
    case request_trend_group:
    case request_analog_alarms:
    // Every kind of read goes out through send_request, while writes and the link init use
    // send_write. A new kind must be added to one of the two groups, or its later frames are never
    // sent.
    case request_control_input: t.send_request(); break;
    case request_write:
    case request_clock_write:
    case request_recipe_write:
    case request_link_init: t.send_write(); break;
    default: break;
  }
}

// The driver call for a new request, which starts at its frame 0 (the frame index of the
// request before points past its last frame).
static void request_begin(const LinkTask& t) {
  t.link->frame_index = 0;
  t.cycle_hook();
}

// For a family that is not named here, new_request_pass just clears the init request.
static bool needs_link_init(const LinkParams& s) {
  return (s.protocol_type == 4 && s.protocol_subtype == 1) || s.protocol_type == 14 || s.protocol_type == 2 ||
         (s.protocol_type == 0 && s.protocol_subtype == 4);
}

// Fills the head from a clock request and clears the request.
static void clock_request_take(const LinkTask& t, ClockRequest& r, ClockExchange& settings, uint8_t kind) {
  LinkRecord& l = *t.link;
  markers_clear(t);
  l.register_letter = r.letter;
  l.station = request_station(t, r.station);
  l.address = r.address;
  l.count = r.count;
  // Only a write brings data; for a read the bytes in the mailbox mean nothing.
  if (kind == request_clock_write) std::memcpy(l.write_bytes, r.bytes, sizeof r.bytes);
  l.request_kind = kind;
  // The head now holds a copy, so the mailbox is free for the next request while this one is still
  // on the line.
  r.requested = 0;
  r.pending = 0;
  settings.pass_counter = 0;
  request_begin(t);
}

// Step 8: a new request from the first source that has one.
static void new_request_pass(const LinkTask& t) {
  // The order of the branches below is the priority: link init, queued writes, macro writes,
  // transfer reads, clock write, clock read, recipe write, recipe read, history sample, and last
  // macro reads in turn with polling. One pass starts one request at most, so a source that always
  // has work holds back those after it.
  LinkRecord& l = *t.link;
  const LinkParams& s = *t.settings;
  const bool link_idle = idle(t);
  const bool idle_by_queue = idle(t, t.busy_in_every_step);
  if (t.other_is_relay() == 1 && *t.other_relay_state == relay_block_ready && *t.other_relay_latch == 0 &&
      link_idle) {
    *t.other_relay_latch = 1;
    *t.other_relay_state = relay_block_sending;
    t.relay_send();
    // Returning here leaves the latch at 1. The next pass that runs to the end of the function
    // clears it, and only then can another relay block go out.
    return;
  }
  RecipeSettings& recipe = recipe_settings;
  HistoryCollector& history = history_collector;
  if (l.init_request == 1 && link_idle) {
    markers_clear(t);
    if (needs_link_init(s)) {
      l.request_kind = request_link_init;
      l.station = s.default_station;
      request_begin(t);
      t.send_write();
    }
    // Cleared whether or not the family needs an init; otherwise this branch would be taken on
    // every idle pass and nothing below it would run.
    l.init_request = 0;
  } else if (*t.write_count > 0 && idle_by_queue) {
    markers_clear(t);
    OSSchedLock();
    // Copied first, because the move below overwrites entry 0.
    const WriteRequest w = t.write_queue[0];
    // The limit keeps the move inside the queue. With 3 entries waiting, 2 move down and the count
    // becomes 2.
    const int32_t count = *t.write_count > write_queue_max ? write_queue_max : *t.write_count;
    std::memmove(&t.write_queue[0], &t.write_queue[1], sizeof(WriteRequest) * size_t(count - 1));
    l.register_letter = w.letter;
    l.station = request_station(t, w.station);
    l.address = w.address;
    l.count = w.count;
    l.write_value = w.value;
    std::memcpy(l.write_bytes, w.bytes, sizeof l.write_bytes);
    l.request_kind = request_write;
    *t.write_count = count - 1;
    // The head now holds the whole request, so the driver call and the sending run unlocked and
    // other tasks can queue writes again.
    OSSchedUnlock();
    request_begin(t);
    t.send_write();
    t.poll_seek(w.address, w.letter);
  } else if (*t.macro_write_count > 0 && idle_by_queue) {
    markers_clear(t);
    OSSchedLock();
    t.macro_write_next();
    OSSchedUnlock();
    request_begin(t);
    t.send_write();
  } else if (*t.transfer_read_count > 0 && idle_by_queue) {
    *t.macro_marker = 0;
    OSSchedLock();
    // Only the macro marker is cleared in this branch; the transfer marker decides where the
    // answer to this read goes.
    t.transfer_read_next();
    OSSchedUnlock();
    request_begin(t);
    t.send_request();
  } else if (clock_write_request.requested == 1 && clock_write_request.pending != 0 &&
             clock_write_request.link == t.number && idle_by_queue) {
    clock_request_take(t, clock_write_request, clock_settings.write, request_clock_write);
    t.send_write();
  } else if (clock_read_request.requested == 1 && clock_read_request.pending != 0 &&
             clock_read_request.link == t.number && idle_by_queue) {
    clock_request_take(t, clock_read_request, clock_settings.sync, request_clock_read);
    t.send_request();
  } else if (recipe.transfer_state == 1 && recipe.transfer_link == t.number && idle_by_queue) {
    markers_clear(t);
    // Until the limit is reached the pass ends here without sending, and sources of lower priority
    // wait as well. Sources of higher priority can still go out in between, which does not reset
    // the count.
    if (++recipe_write_delay >= com_recipe_write_passes) {
      recipe_write_delay = 0;
      recipe.transfer_state = 0;
      l.request_kind = request_recipe_write;  // the head's data wait in the transfer buffer
      request_begin(t);
      t.send_write();
    }
  } else if (recipe.transfer_state == 2 && recipe_read_address().link == t.number && idle_by_queue) {
    // A read goes to the link and address it is read from, which may differ from where
    // the group is written.
    const RegisterAddress from = recipe_read_address();
    markers_clear(t);
    recipe.transfer_state = 0;
    l.register_letter = from.letter;
    l.station = request_station(t, from.station);
    l.address = from.address;
    if (recipe.data_type == 0 || recipe.data_type == 2) {
      l.count = recipe.items;
    } else if (recipe.data_type == 1 || recipe.data_type == 3 || recipe.data_type == 4) {
      // These types take two registers an item: 20 items ask for 40.
      l.count = uint16_t(recipe.items * 2);
    }
    l.request_kind = request_recipe_read;
    request_begin(t);
    t.send_request();
  } else if (history.sample_pending == 1 && history.data_address.link == t.number && link_idle) {
    l.register_letter = history.data_address.letter;
    l.station = request_station(t, history.data_address.station);
    l.address = history.data_address.address;
    l.count = history.words_per_record;
    l.request_kind = request_read;
    request_begin(t);
    t.send_request();
    // From now on routed_elsewhere gives the answer on this link to the history sample. Left at 1,
    // the same sample would be requested again.
    history.sample_pending = 2;
  } else if (*t.write_count == 0 && link_idle) {
    *t.macro_turn ^= 1;
    // With macro reads waiting, every second pass that gets here goes to them and the others go to
    // polling. Without any, polling gets every such pass.
    if (*t.macro_read_count > 0 && *t.macro_turn == 1) {
      *t.transfer_marker = 0;
      OSSchedLock();
      t.macro_read_next();
      OSSchedUnlock();
      request_begin(t);
      t.send_request();
    } else {
      markers_clear(t);
      // Station mode reads slot by slot, since parts may name different stations; otherwise the
      // prepared blocks of the poll list are read from the default station.
      if (s.multi_station == 1) {
        t.station_poll_next();
      } else {
        t.next_poll_request();
      }
    }
  }
  *t.other_relay_latch = 0;
}

static uint32_t link_pass(const LinkTask& t) {
  LinkRecord& l = *t.link;
  const LinkParams& s = *t.settings;
  const uint32_t cycle = cycle_ticks(s);
  uint32_t delay = cycle;
  if (*t.protocol_flag == 1) {
    if (*t.slave_request == 1) {
      l.request_kind = s.slave_request_kind;
      t.cycle_hook();
      // A request that the driver does not answer as good gets no reply, but it is cleared all the
      // same.
      if (l.answer_status == answer_good) {
        t.send_slave_answer();
        l.answer_status = 0;
      }
      *t.slave_request = 0;
      l.rx_count = 0;
    }
    return delay;
  }
  if (t.is_relay() == 1) {
    // The state moves on before the bytes go out, so the next pass does not send the same answer
    // twice.
    if (*t.own_relay_state == relay_answer_ready) {
      *t.own_relay_state = relay_answer_sending;
      if (t.number == 1) {
        relay_send_com2_bytes_on_com1();
      } else {
        relay_send_com1_bytes_on_com2();
      }
    }
    return delay;
  }
  if (l.link_failed == 1) {
    failed_pass(t, cycle);
    return delay;
  }
  if (frame_out(l)) {
    if (t.pending_adds_one) {
      // COM1 wakes on every tick while a frame is out and so counts by 1. COM2 keeps its normal
      // cycle and adds that instead, so both counts are in ticks and share one limit.
      l.wait_ticks = uint16_t(l.wait_ticks + 1);
      delay = 1;
    } else {
      l.wait_ticks = uint16_t(l.wait_ticks + cycle);
    }
  }
  // Tested before the complete answer: an answer that is found only after the limit has passed is
  // dropped as a time-out.
  if (l.wait_ticks > com_timeout_ticks && frame_out(l)) {
    timeout_pass(t);
  } else if (l.answer_complete == 1) {
    answer_pass(t);
  } else if (l.frame_index < l.frame_count && idle(t, t.busy_in_every_step)) {
    next_frame_pass(t);
  } else {
    // Also reached while a frame is still out; the idle tests inside then hold back every source.
    new_request_pass(t);
  }
  return delay;
}

uint32_t com1_link_pass() { return link_pass(com1_task); }
uint32_t com2_link_pass() { return link_pass(com2_task); }

// Returns 0 for the family that stands for no PLC, and the task then ends itself.
int com1_link_runs() {
  return com1_settings.protocol_type == family_null_plc && com1_settings.protocol_subtype == subtype_null_plc ? 0 : 1;
}

int com2_link_runs() {
  if (com2_settings.protocol_type == family_null_plc && com2_settings.protocol_subtype == subtype_null_plc) return 0;
  // On panel types 7 and 8 the COM2 task does not run, whatever family is set.
  return system_params.panel_type == 7 || system_params.panel_type == 8 ? 0 : 1;
}

void com1_link_task(void* /*argument*/) {
  // A task that deletes itself does not come back from this call, so the loop below is not
  // entered.
  if (com1_link_runs() == 0) OSTaskDel(OS_PRIO_SELF);
  for (;;) OSTimeDly(com1_link_pass());
}

void com2_link_task(void* /*argument*/) {
  if (com2_link_runs() == 0) OSTaskDel(OS_PRIO_SELF);
  for (;;) OSTimeDly(com2_link_pass());
}

static void next_poll_request(const LinkTask& t) {
  LinkRecord& l = *t.link;
  if (poll_list_count <= 0) {
    // With nothing to poll the link has no request that could fail, so it does not stay marked as
    // failed.
    l.link_failed = 0;
    return;
  }
  const int32_t count = poll_list_count > poll_list_max ? int32_t(poll_list_max) : poll_list_count;
  // A page change can leave the index past the end of a shorter list; the search then starts at
  // the top.
  const int32_t start = l.poll_index < count ? l.poll_index : 0;
  int32_t found = -1;
  for (int32_t n = 0; n < count && found < 0; ++n) {
    // Goes once round the list from the start: with 4 entries and start 3 it looks at 3, 0, 1 and
    // 2. Entries of the other link are passed over.
    const int32_t i = (start + n) % count;
    if (poll_list[i].link == t.number) found = i;
  }
  if (found < 0) return;
  const PollRequest& r = poll_list[found];
  l.register_letter = r.kind;
  l.address = r.start;
  l.count = r.count;
  l.station = t.settings->default_station;
  l.request_kind = r.request_kind;
  // The next search begins after this entry, so the blocks of the link are read in turn. After the
  // last entry the index equals the count and start falls back to 0.
  l.poll_index = uint16_t(found + 1);
  l.part_index = 0;
  l.slot_index = 0;
  request_begin(t);
  t.send_request();
}

void com1_next_poll_request() { next_poll_request(com1_task); }
void com2_next_poll_request() { next_poll_request(com2_task); }

// Must name the same letters as the test in com_answers.cpp, because the address rounded here is
// taken apart there.
static bool bit_letter(uint8_t letter) { return letter != 0 && std::strchr("XYMHKLTC", letter) != nullptr; }

// Registers one slot read of a part asks for, by its kind and data type (cfg_byte[0], the
// byte its values are decoded by); 1 for a kind or type the table leaves out.
static uint16_t slot_read_count(const PartEntry& p) {
  const uint8_t type = p.cfg_byte[0];
  switch (p.kind) {
    case part_kind_word_button:
    case part_kind_numeric_entry:
    case part_kind_numeric_display:
    case part_kind_meter:
    case part_kind_bar_graph: return type == 1 || type == 3 || type == 5 || type == 6 ? 2 : 1;
    case part_kind_multi_state_button:
    case part_kind_message_display:
    case part_kind_multi_state_lamp:
    case part_kind_picture_display: return type == 1 ? 2 : 1;
    case part_kind_ascii_entry:
    case part_kind_ascii_display: {
      const uint16_t bytes = part_text_bytes_of(p);
      // Two characters fit in a register and an odd one needs its own: 5 characters give 2 + 1 = 3
      // registers.
      return uint16_t(bytes / 2 + bytes % 2);
    }
    case part_kind_bit_lamp: return type == 2 ? 2 : 1;
    case part_kind_dynamic_circle:
    // Four values of one or two registers each, while a moving graphic below has three.
    case part_kind_dynamic_rectangle: return type == 0 ? 4 : type == 1 ? 8 : 1;
    case part_kind_graphic_move: return type == 0 ? 3 : type == 1 ? 6 : 1;
    default: return 1;
  }
}

static void slot_read_request(const LinkTask& t, int32_t part, int32_t slot) {
  // An index out of range leaves the head as it was.
  if (part < 0 || part >= page_max_parts || slot < 0 || slot >= part_slot_count) return;
  LinkRecord& l = *t.link;
  const PartEntry& p = part_table[part];
  l.register_letter = p.slot_letter[slot];
  l.station = p.slot_station[slot];
  l.address = p.slot_address[slot];
  l.poll_index = uint16_t(part);
  l.part_index = uint8_t(part);
  l.slot_index = uint8_t(slot);
  // This function only fills the head; it neither calls the driver hook nor sends anything.
  l.request_kind = request_read;
  const bool bits_as_typed = t.settings->protocol_type == 14 && t.settings->protocol_subtype == 2;
  // Bits are read in whole bytes, so register 21 is read from 16, and slot_store later takes bit 5
  // of the first byte. The family excepted above gets the address as it was entered.
  if (bit_letter(l.register_letter) && !bits_as_typed) l.address &= ~7u;
  l.count = slot_read_count(p);
}

void com1_slot_read_request(int32_t part, int32_t slot) { slot_read_request(com1_task, part, slot); }
void com2_slot_read_request(int32_t part, int32_t slot) { slot_read_request(com2_task, part, slot); }
