// The history control task (see history_control.h).
#include "simulator/firmware/history_control.h"

#include "platform/rt_kernel.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_builder.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/trend_file.h"
#include "simulator/firmware/write_requests.h"

enum { history_control_period = 30, history_control_cycle_ms = 300 };

uint8_t blink_phase = 0;
static uint8_t blink_counter = 0;

void blink_clock_step() {
  if (blink_counter < system_params.blink_period) {
    ++blink_counter;
  } else {
    blink_counter = 0;
    blink_phase ^= 1;
  }
}

void blink_clock_reset() {
  blink_counter = 0;
  blink_phase = 0;
}

void trend_buffers_shift() {
  for (TrendGroup& g : trend_groups) {
    g.elapsed_ms += history_control_cycle_ms;
    if (g.elapsed_ms < g.period_ms) continue;
    // The remainder carries over; a period shorter than the cycle shifts once a cycle.
    g.elapsed_ms = g.period_ms > 0 ? (g.elapsed_ms - g.period_ms) % g.period_ms : 0;
    for (auto& channel : g.samples) {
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
  switch (popup_kind) {
    case 2: case 3: case 4: case 11: sys_requests[sys_request_decimal_keypad] = 1; break;
    case 5: sys_requests[sys_request_upper_keyboard] = 1; break;
    case 6: sys_requests[sys_request_symbol_keyboard] = 1; break;
    default: break;
  }
  comm_error_active = 0;
  link_ok_any = 0;
}

void history_control_task(void* /*argument*/) {
  for (;;) {
    comm_error_recovery_step();
    blink_clock_step();
    screen_writeback_step();
    trend_buffers_shift();
    OSTimeDly(history_control_period);
  }
}
