// The periodic service tasks (see service_tasks.h).
#include "simulator/firmware/service_tasks.h"

#include <cstdint>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/alarm_scan.h"
#include "simulator/firmware/boot.h"
#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/com_serial.h"
#include "simulator/firmware/data_transfer.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/retained_files.h"
#include "simulator/firmware/status_screens.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/system_registers.h"
#include "simulator/firmware/trend_file.h"
#include "simulator/firmware/ui_task.h"

// Runs the firmware's small periodic jobs, most of them as an endless task that calls a one-pass
// cycle function and then sleeps. The tasks talk through global state: outside code sets a
// download or transfer state, and a later cycle acts on it and moves it on. Housekeeping and the
// download-mode task both advance download_state, but lead to different running states. Since
// requests are polled, one waits up to a full period before it is noticed.
uint8_t download_state = 0;
int32_t transfer_state = 0;
uint8_t transfer_flag = 0;
uint8_t transfer_flag_2 = 0;
uint8_t alarm_startup_count_a = 0;
uint8_t alarm_startup_count_b = 0;
uint8_t status_key_first_cycle = 1;

enum {
  // Periods are in kernel ticks of 10 ms, as 20 alarm cycles of 80 ticks make 16 s. Housekeeping
  // thus sleeps 0.1 s between cycles and the transfer task 5 s.
  housekeeping_period = 10,
  sysreg_period = 60,
  transfer_state_period = 500,
  alarm_period = 80,
  status_key_period = 100,
  alarm_buzzer_period = 100,
  download_mode_period = 100,
  idle_period = 20,
  alarm_startup_cycles = 20,
};

// Download states.
enum : uint8_t {
  download_idle = 0,
  download_started = 1,
  download_shown = 2,
  download_begin = 3,
  download_saving = 4,
  download_ended = 5,
  download_loading = 10,
  download_loading_shown = 11,
  download_running = 100,
  download_mode_running = 255,
};

static int saver_last_second = 0;
static char download_progress_text[21];
static int housekeeping_blink = 0;

// Moves the download state on: 3 to 100, 1 to 2 and 10 to 11. The tests run in sequence on the
// live value, so a state set early in the cycle is seen by the later tests of the same cycle.
void housekeeping_cycle() {
  if (download_state == download_begin) {
    hw_hook();
    hw_hook();
    download_state = download_running;
  } else if (download_state != download_saving) {
    hw_hook();
  } else {
    buzzer_beep(1);
    // State 4 is not left here, so the beep and the three saves repeat every cycle until the state
    // is changed from outside.
    poweroff_save_local_memory();
    poweroff_save_alarms();
    poweroff_save_history();
    hw_hook();
  }
  if (download_state == download_started) {
    // The tasks are stopped before the drawing, so those that end cannot paint over the download
    // screen.
    all_tasks_stop();
    download_screen_draw();
    saver_idle_seconds = 0;
    download_state = download_shown;
    OSTimeDly(300);
  }
  if (download_state == download_loading) {
    hw_hook(1);
    saver_idle_seconds = 0;
    std::memset(download_progress_text, 0, sizeof download_progress_text);
    download_state = download_loading_shown;
    all_tasks_stop();
    loading_screen_draw();
  } else if (download_state == download_loading_shown) {
    // Reached from the cycle after the loading screen was drawn, since that cycle took the other
    // branch.
    download_progress_draw(download_progress_text);
  }
  if (download_state == download_shown || download_state == download_ended) {
    popup_kind = 0;
    if (download_state == download_ended) hw_hook();
  }
  // touch_seen is a latch that is consumed here. The reset comes before the count below, so a
  // press in a cycle where the second changes leaves 1, not 0.
  if (touch_seen == 1) {
    saver_idle_seconds = 0;
    touch_seen = 0;
  }
  // The saver counts seconds of the panel clock without a press; it starts once more
  // than the set minutes have passed.
  const int second = rtc_get(6);
  // Counts changes of the second, not elapsed time: the 300-tick wait above adds at most one.
  // Comparing for inequality also handles the step from 59 to 0.
  if (second != saver_last_second) {
    saver_last_second = second;
    ++saver_idle_seconds;
  }
  const bool downloading = download_state == download_shown || download_state == download_loading_shown ||
                           download_state == download_ended;
  // With saver_minutes 5 the limit is 300, so the saver starts when the count reaches 301. A
  // setting of 0 turns it off, and saver_active keeps it from starting twice.
  if (system_params.saver_minutes != 0 && saver_idle_seconds > int32_t(system_params.saver_minutes) * 60 &&
      saver_active == 0 && !downloading) {
    if (system_params.saver_mode == 1) {
      // Mode 1 only posts a request for a screen change; the drawing is left to whoever serves
      // sys_requests.
      sys_requests[sys_request_pending_screen] = 1;
    } else {
      hw_hook(0);  // back-light off
    }
    saver_idle_seconds = 0;
    saver_active = 1;
  }
  hw_hook();
  hw_hook(housekeeping_blink);
  housekeeping_blink ^= 1;
}

void housekeeping_task(void* /*argument*/) {
  // The saver counts from the next change of the second on.
  saver_last_second = rtc_get(6);
  OSTimeDly(3);
  for (;;) {
    housekeeping_cycle();
    OSTimeDly(housekeeping_period);
  }
}

void sysreg_cycle() {
  system_bits_service();
  system_words_update();
  if (data_transfer_count > 0) data_transfer_run();
}

void sysreg_task(void* /*argument*/) {
  for (;;) {
    sysreg_cycle();
    OSTimeDly(sysreg_period);
  }
}

void transfer_state_cycle() {
  if (transfer_state == 1) {
    // Cleared before the wait, so a state set by other code during those 300 ticks is kept and
    // tested further down in this same cycle.
    transfer_state = 0;
    OSTimeDly(300);
    hw_status_hook();
  }
  if (transfer_state == 2) {
    // 2000 matches no test in this function, so it parks the state until other code sets a new
    // one.
    transfer_state = 2000;
    hw_hook();
    if (transfer_flag == 0) {
      hw_hook(1);
      // State 4 is picked up a few lines below in the same cycle, after the wait, and stops all
      // tasks.
      transfer_state = 4;
      OSTimeDly(100);
    } else {
      hw_hook(0);
    }
  }
  if (transfer_state == 4 || transfer_state == 5) all_tasks_stop();  // ends this task too
  if (transfer_state == 6) {
    hw_hook(0);
    transfer_state = 2000;
  }
  if (transfer_state == 7) {
    transfer_state = 0;
    OSTimeDly(300);
    hw_hook();
  }
  if (transfer_flag_2 == 1) {
    transfer_flag_2 = 0;
    OSTimeDly(300);
    hw_status_hook();
  }
}

void transfer_state_task(void* /*argument*/) {
  for (;;) {
    transfer_state_cycle();
    OSTimeDly(transfer_state_period);
  }
}

static uint8_t alarm_count_step(uint8_t count) {
  // Goes 19, 20, 21, 20, 21 and so on, so the value 20 comes back every second cycle, 1.6 s apart.
  return count > alarm_startup_cycles ? uint8_t(alarm_startup_cycles) : uint8_t(count + 1);
}

void alarm_cycle() {
  // The counters step even with alarms off, so alarms enabled later are scanned within two cycles
  // instead of waiting for the start-up count again.
  alarm_startup_count_a = alarm_count_step(alarm_startup_count_a);
  alarm_startup_count_b = alarm_count_step(alarm_startup_count_b);
  // The first scan in the 20th cycle (16 s), then every second cycle.
  if ((bit_alarms.enabled == 1 || analog_alarms.enabled == 1) && alarm_startup_count_a == alarm_startup_cycles) {
    alarm_scan();
  }
}

void alarm_task(void* /*argument*/) {
  for (;;) {
    alarm_cycle();
    OSTimeDly(alarm_period);
  }
}

static int status_key_held = 0;
static int alarm_buzzer_blink = 0;

void status_key_cycle() {
  if (status_key_first_cycle == 1) {
    status_key_first_cycle = 0;
    if (hw_status_hook() == 1 || calibration_required == 1) {
      hw_hook();
      calibration_required = 0;
    }
  }
  // A key held for three cycles in a row clicks once.
  status_key_held = hw_status_hook() == 1 ? status_key_held + 1 : 0;
  // Tests for exactly 3, so a key held for five cycles still gives one click; releasing it
  // restarts the count.
  if (status_key_held == 3) {
    buzzer_beep(1);
    hw_hook();
  }
  hw_hook();
}

void status_key_task(void* /*argument*/) {
  // The counter is static and would otherwise carry over if the task were started again.
  // status_key_first_cycle is not reset, so the start-up check does not repeat.
  status_key_held = 0;
  for (;;) {
    status_key_cycle();
    OSTimeDly(status_key_period);
  }
}

void alarm_buzzer_cycle() {
  // The local bit is tested apart from the sound setting, so it beeps even when the alarm sound is
  // off. The beep is renewed every cycle while the condition lasts.
  if ((system_params.alarm_sound_off == 0 && active_alarms.count > 0) ||
      local_memory.bits[local_bit_alarm_buzzer] == 1) {
    buzzer_beep(2);
  }
  hw_hook(alarm_buzzer_blink);
  alarm_buzzer_blink ^= 1;
}

void alarm_buzzer_task(void* /*argument*/) {
  for (;;) {
    alarm_buzzer_cycle();
    OSTimeDly(alarm_buzzer_period);
  }
}

// A reduced form of the housekeeping cycle: state 3 leads to 255 instead of 100, state 4 saves no
// files, and the loading states and the saver are not handled.
void download_mode_task(void* /*argument*/) {
  int blink = 0;
  for (;;) {
    if (download_state == download_begin) {
      hw_hook();
      hw_hook();
      download_state = download_mode_running;
    } else if (download_state != download_saving) {
      hw_hook();
    } else {
      buzzer_beep(1);
      hw_hook();
    }
    if (download_state == download_started) {
      hw_hook(1);
      saver_idle_seconds = 0;
      OSTimeDly(80);
      download_state = download_shown;
      all_tasks_stop();
      download_screen_draw();
    }
    if (download_state == download_shown || download_state == download_ended) {
      popup_kind = 0;
      if (download_state == download_ended) hw_hook();
    }
    hw_hook(blink);
    blink ^= 1;
    OSTimeDly(download_mode_period);
  }
}

void idle_task_a(void* /*argument*/) {
  for (;;) OSTimeDly(idle_period);
}

void idle_task_b(void* /*argument*/) {
  for (;;) OSTimeDly(idle_period);
}

void link_tasks_prepare() {
  com_serial_reset();
  com_link_reset();
  // Bound after both resets, so no received chunk reaches the framing through this binding while
  // it still holds old state.
  host_serial_bind(serial_send_done, com1_receive_chunk);
}

void link_task(void* argument) {
  // The argument carries a number in the pointer itself and is never dereferenced. Any value other
  // than 2, null included, runs COM1.
  if (reinterpret_cast<uintptr_t>(argument) == 2) {
    com2_link_task(nullptr);
  } else {
    com1_link_task(nullptr);
  }
}
