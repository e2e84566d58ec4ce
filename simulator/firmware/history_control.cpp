// The history control task (see history_control.h).
#include "simulator/firmware/history_control.h"

#include "platform/rt_kernel.h"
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

void history_control_task(void* /*argument*/) {
  for (;;) {
    blink_clock_step();
    screen_writeback_step();
    trend_buffers_shift();
    OSTimeDly(history_control_period);
  }
}
