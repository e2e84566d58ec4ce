// The history control task (see history_control.h).
#include "simulator/firmware/history_control.h"

#include "platform/rt_kernel.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/write_requests.h"

enum { history_control_period = 30 };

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

void history_control_task(void* /*argument*/) {
  for (;;) {
    blink_clock_step();
    screen_writeback_step();
    OSTimeDly(history_control_period);
  }
}
