// The history control task (see history_control.h).
#include "simulator/firmware/history_control.h"

#include <cmath>

#include "platform/rt_kernel.h"
#include "simulator/firmware/clock_requests.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_builder.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/recipe_helpers.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/trend_file.h"
#include "simulator/firmware/write_requests.h"

// Runs one pass of periodic duties after another, each a short step that keeps its progress in
// file-level counters or in the shared settings structures, so no step waits. Time is counted in
// passes of 300 ms, not read from a timer. Values taken from the controller are compared with the
// previous ones, and a change leads to a screen, recipe or level request. The order in
// history_control_pass matters, because the recovery step and the indicator step both act on the
// communication-error request and on popup_kind.
enum { history_control_period = 30, history_control_cycle_ms = 300 };

uint8_t blink_phase = 0;
uint8_t control_writeback_all_pending = 0;
// Steps since the last toggle, from 0 up to the blink period.
static uint8_t blink_counter = 0;
static uint8_t writeback_all_delay = 0;
static uint8_t screen_input_stable = 0;  // passes a new screen number has held
static uint32_t history_elapsed_ms = 0;  // periodic sampling: time since the last sample
static uint8_t indicator_phase = 0;

void blink_clock_step() {
  if (blink_counter < system_params.blink_period) {
    // With a blink period of 2 the counter goes 0, 1, 2 and the third step toggles; with 0 every
    // step toggles.
    ++blink_counter;
  } else {
    blink_counter = 0;
    blink_phase ^= 1;
  }
}

// Leaves control_writeback_all_pending as it is, so a write-back still due begins its two-pass
// wait again.
void blink_clock_reset() {
  blink_counter = 0;
  blink_phase = 0;
  writeback_all_delay = 0;
  screen_input_stable = 0;
  history_elapsed_ms = 0;
  indicator_phase = 0;
}

static void writeback_all_step() {
  if (control_writeback_all_pending != 1) return;
  // Two passes only count and the third writes. The flag and the delay are cleared together, so a
  // later request waits just as long.
  if (writeback_all_delay < 2) {
    ++writeback_all_delay;
    return;
  }
  for (int32_t item = 0; item < plc_control_item_count; ++item) plc_control_write_back(item);
  control_writeback_all_pending = 0;
  writeback_all_delay = 0;
}

// A control value as a whole number when it is one of 0 .. limit - 1 (a value that is no
// number, negative or past the limit is none).
static bool control_value_below(double value, int32_t limit, int32_t* whole) {
  // The comparisons are negated so that a NaN fails them too. A fraction is cut off: 2.9 with
  // limit 3 gives 2. A limit of 0 accepts nothing.
  if (!(value >= 0) || !(value < limit)) return false;
  *whole = int32_t(value);
  return true;
}

static void control_inputs_step() {
  ControlInput& screen = control_inputs[0];
  int32_t whole = 0;
  if (screen.enabled == 1) {
    if (screen.value == screen.previous) {
      screen_input_stable = 0;
    } else if (screen_writeback_pending == 1) {
      // Taking the value over as already seen keeps the panel's own screen change from being
      // obeyed as a request from the controller.
      screen.previous = screen.value;  // the panel changed the screen itself
    } else if (screen_input_stable < 4) {
      // Four passes with a differing value are counted and the fifth acts; a pass where the value
      // equals the previous one starts the count again.
      ++screen_input_stable;
    } else {
      screen.previous = screen.value;
      screen_input_stable = 0;
      if (control_value_below(screen.value, screen_count, &whole)) screen_change_request(whole);
    }
  }
  ControlInput& group = control_inputs[1];
  if (group.enabled == 1 && group.value != group.previous) {
    // Stored before the range check, so a refused group number is not tried again on every pass
    // until it changes.
    group.previous = group.value;
    if (control_value_below(group.value, recipe_settings.group_count, &whole)) {
      local_memory.recipe_words[0] = uint16_t(whole);
      recipe_load_group();
      plc_control_write_back(1);
    }
  }
  ControlInput& transfer = control_inputs[2];
  if (transfer.enabled == 1 && transfer.value != transfer.previous) {
    transfer.previous = transfer.value;
    // Only the change to 1 requests a transfer; the value has to leave 1 before it can request
    // another.
    if (transfer.value == 1) recipe_transfer_request();
  }
  ControlInput& level = control_inputs[3];
  if (level.enabled == 1 && level.value != level.previous) {
    level.previous = level.value;
    if (control_value_below(level.value, level_count, &whole)) {
      system_params.current_level = uint8_t(whole);
      plc_control_write_back(2);
    }
  }
}

// Steps 4 and 5: the clock exchange `e` runs `exchange` every period x 10 passes or on
// a rising trigger bit, never while its PLC request waits for the link.
static void clock_exchange_step(ClockExchange& e, const ClockRequest& request, void (*exchange)()) {
  // Returning here also leaves previous_trigger_state alone, so a bit that rises during the wait
  // and is still 1 afterwards counts as a rising edge then.
  if (e.enabled != 1 || request.pending != 0) return;
  if (e.mode == 0) {
    ++e.pass_counter;
    // A period of 2 runs the exchange on the 20th counted pass, about 6 s; passes spent waiting
    // for the request are not counted.
    if (uint32_t(e.period) * 10 <= e.pass_counter) {
      exchange();
      e.pass_counter = 0;
    }
  } else if (e.mode == 1) {
    if (e.trigger_state == 1 && e.trigger_state != e.previous_trigger_state) exchange();
    e.previous_trigger_state = e.trigger_state;
  }
}

static void history_sample_take() {
  HistoryCollector& h = history_collector;
  // A COM link only gets the pending mark here, while local data is recorded within this call. Any
  // other link takes no sample.
  if (h.data_address.link == link_com1 || h.data_address.link == link_com2) {
    h.sample_pending = 1;
  } else if (h.data_address.link == link_local) {
    history_record_local();
  }
  h.pass_counter = 0;
}

void history_sampling_step() {
  HistoryCollector& h = history_collector;
  if (h.enabled != 1 || alarm_startup_count_b <= 19) return;
  if (h.record_count >= h.capacity && h.stop_when_full == 1) return;
  switch (h.sampling_mode) {
    case 0: {
      // No time is added while the last sample is still pending, so requests cannot pile up.
      if (h.sample_pending != 0) return;
      history_elapsed_ms += history_control_cycle_ms;
      ++h.pass_counter;
      const uint32_t period_ms = uint32_t(h.period) * 1000;
      if (history_elapsed_ms < period_ms) return;
      // With a period of 1 s the sum reaches 1200 on the fourth pass, which samples and keeps 200;
      // the next sample then comes after three passes. Ten passes give three samples, so the
      // average rate holds.
      history_elapsed_ms = period_ms > 0 ? history_elapsed_ms - period_ms : 0;
      if (history_elapsed_ms >= period_ms) history_elapsed_ms = 0;  // a late pass takes one sample
      history_sample_take();
      break;
    }
    case 1:
      if (h.trigger_state == 1 && h.previous_trigger_state == 0) history_sample_take();
      h.previous_trigger_state = h.trigger_state;
      break;
    case 2: {
      const uint8_t minute = uint8_t(rtc_get(5));
      // In this mode trigger_state holds the minute seen on the last pass, so the set minute gives
      // one sample although many passes fall within it.
      if (minute != h.trigger_state && minute == h.minute) history_sample_take();
      h.trigger_state = minute;
      break;
    }
    default:
      break;
  }
}

// Step 8: while links answer (or nothing is polled) the indicator blinks and a raised
// box is withdrawn; once the answers stop it stays on.
static void link_indicator_step() {
  // An empty poll list counts as healthy, since no answers can be expected then.
  if (link_activity == 1 || poll_list_count == 0) {
    indicator_phase ^= 1;
    hw_hook(indicator_phase);
    if (sys_requests[sys_request_comm_error] == 1) {
      popup_kind = 0;
      sys_requests[sys_request_comm_error] = 0;
      sys_requests[sys_request_redraw_screen] = 1;
      if (window_open == 1) sys_requests[sys_request_redraw_window] = 1;
    }
  }
  if (link_activity_countdown > 0) --link_activity_countdown;
  // The countdown has to be refilled elsewhere while answers arrive. When it runs out,
  // link_activity drops and the indicator is held on from this pass.
  if (link_activity_countdown == 0 && poll_list_count != 0) {
    link_activity = 0;
    hw_hook(1);
  }
}

void trend_buffers_shift() {
  for (TrendGroup& g : trend_groups) {
    g.elapsed_ms += history_control_cycle_ms;
    if (g.elapsed_ms < g.period_ms) continue;
    // The remainder carries over; a period shorter than the cycle shifts once a cycle.
    g.elapsed_ms = g.period_ms > 0 ? (g.elapsed_ms - g.period_ms) % g.period_ms : 0;
    for (auto& channel : g.samples) {
      // Runs from the oldest place down, so each sample is copied before it is overwritten. Place
      // 0 keeps its value.
      for (int k = trend_samples - 1; k > 0; --k) channel[k] = channel[k - 1];
    }
    if (g.valid_count < trend_valid_max) ++g.valid_count;
  }
}

void comm_error_recovery_step() {
  if (comm_error_active != 1 || link_ok_any != 1) return;
  sys_requests[sys_request_comm_error] = 0;
  sys_requests[sys_request_redraw_screen] = 1;
  if (window_open == 1) sys_requests[sys_request_redraw_window] = 1;
  // popup_kind tells which input box was open beneath the error box; kinds without a case need no
  // keypad request.
  switch (popup_kind) {
    case 2: case 3: case 4: case 11: sys_requests[sys_request_decimal_keypad] = 1; break;
    case 5: sys_requests[sys_request_upper_keyboard] = 1; break;
    case 6: sys_requests[sys_request_symbol_keyboard] = 1; break;
    default: break;
  }
  // Clearing both flags makes the recovery run once for each error.
  comm_error_active = 0;
  link_ok_any = 0;
}

void history_control_pass() {
  screen_writeback_step();
  writeback_all_step();
  control_inputs_step();
  clock_exchange_step(clock_settings.write, clock_write_request, clock_write_to_words);
  clock_exchange_step(clock_settings.sync, clock_read_request, clock_sync_from_words);
  history_sampling_step();
  // Must come before the indicator step, which sets popup_kind to 0 if it still finds the error
  // request; the recovery could then no longer tell which keypad to draw again.
  comm_error_recovery_step();
  link_indicator_step();
  blink_clock_step();
  trend_buffers_shift();
}

void history_control_task(void* /*argument*/) {
  for (;;) {
    history_control_pass();
    // The sampling and trend steps add history_control_cycle_ms for each pass, so this wait and
    // that constant have to change together.
    OSTimeDly(history_control_period);
  }
}
